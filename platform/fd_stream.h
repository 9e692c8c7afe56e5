#pragma once
// A stream buffer that writes to an open file descriptor, such as standard
// output, and keeps the system's reason when a write fails.

#include <ostream>
#include <streambuf>

namespace os {

class FdStreamBuf : public std::streambuf {
public:
    /// Writes to `fd`, which stays open.
    explicit FdStreamBuf(int fd);
    ~FdStreamBuf() override;

    /// The error number of the first write that failed; 0 while none has.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize length) override;
    int sync() override;

private:
    bool Drain();
    bool PutAll(const char* data, std::streamsize length);

    int fd_;
    int error_ = 0;
    char buffer_[1 << 16];
};

/// The error number that the stream's FdStreamBuf kept; 0 for any other stream
/// buffer, or when no write failed.
int StreamError(const std::ostream& out);

}  // namespace os
