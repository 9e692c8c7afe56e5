#include "platform/fd_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>

namespace {

// A reader that went away mid-text: the first failed write's reason is kept, the
// stream goes bad, and nothing after the gap is written.
TEST(FdStreamBuf, KeepsTheReasonOfTheFirstFailedWrite) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    {
        os::FdStreamBuf buffer(fds[1]);
        std::ostream out(&buffer);
        out << std::string(200000, 'x') << std::flush;
        EXPECT_FALSE(out);
        EXPECT_EQ(buffer.error(), EPIPE);
        EXPECT_EQ(os::StreamError(out), EPIPE);
    }
    ::sigaction(SIGPIPE, &before, nullptr);
    ::close(fds[1]);
    std::ostringstream other;
    EXPECT_EQ(os::StreamError(other), 0);
}

// Text that fits the buffer reaches the descriptor whole at a flush.
TEST(FdStreamBuf, WritesEveryByteAtTheFlush) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    os::FdStreamBuf buffer(fds[1]);
    std::ostream out(&buffer);
    out << "object A end;\n" << 'x' << std::flush;
    EXPECT_TRUE(out);
    char got[64] = {};
    EXPECT_EQ(::read(fds[0], got, sizeof got), 15);
    EXPECT_STREQ(got, "object A end;\nx");
    EXPECT_EQ(buffer.error(), 0);
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
