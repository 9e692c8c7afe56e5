#include "platform/ui/file_replace.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/os_file.h"

namespace ui {

bool ReplaceFileBytes(const std::string& path, std::string_view bytes) {
    std::string temp;
    errno = 0;
    bool existed = os::Exists(path);
    std::FILE* f = os::CreateTempBeside(path, temp);
    if (!f) return false;
    if (!existed) {
        // A new file gets the usual permissions, not the private ones of a temporary.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(::fileno(f), 0666 & ~mask);
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = os::Rename(temp, path);
    if (!ok) {
        int error = errno;
        os::Unlink(temp);
        errno = error;
    }
    return ok;
}

}  // namespace ui
