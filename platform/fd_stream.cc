/*
 * Buffers output in a fixed array and writes it to a descriptor, retrying interrupted and short
 * writes. overflow, xsputn, sync and the destructor all empty the buffer through Drain before
 * anything else reaches the descriptor, so bytes keep their order. The first failure's errno is
 * kept, and StreamError reads it back.
 */
#include "platform/fd_stream.h"

#include <unistd.h>

#include <cerrno>

namespace os {

FdStreamBuf::FdStreamBuf(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof(buffer_)); }

FdStreamBuf::~FdStreamBuf() { Drain(); }

bool FdStreamBuf::PutAll(const char* data, std::streamsize length) {
    // After one failure nothing more is written: a later byte would land after a gap.
    if (error_) return false;
    while (length > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(length));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0, or fails without errno, is kept as EIO, so error() never
            // stays 0 after a failure.
            error_ = n < 0 && errno ? errno : EIO;
            return false;
        }
        data += n;
        length -= n;
    }
    return true;
}

bool FdStreamBuf::Drain() {
    const std::streamsize length = pptr() - pbase();
    // The buffer is reset before writing, so bytes that failed are dropped, not retried.
    setp(buffer_, buffer_ + sizeof(buffer_));
    return PutAll(buffer_, length);
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FdStreamBuf::xsputn(const char* data, std::streamsize length) {
    if (length <= epptr() - pptr()) {
        traits_type::copy(pptr(), data, static_cast<size_t>(length));
        pbump(static_cast<int>(length));
        return length;
    }
    // A piece larger than the room left goes straight to the descriptor, after what was buffered.
    if (!Drain() || !PutAll(data, length)) return 0;
    return length;
}

int FdStreamBuf::sync() { return Drain() ? 0 : -1; }

int StreamError(const std::ostream& out) {
    const auto* buffer = dynamic_cast<const FdStreamBuf*>(out.rdbuf());
    return buffer ? buffer->error() : 0;
}

}  // namespace os
