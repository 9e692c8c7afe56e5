#pragma once
// A tmpfs of a few kilobytes mounted in a temporary folder, for runs that fill a disk.

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "tests/platform/support/temp_dir.h"

class SmallDisk {
public:
    /// `size` as mount takes it ("64k"); Mounted() tells whether the system allowed it.
    explicit SmallDisk(const char* size) : root_(dir_ / "disk") {
        std::filesystem::create_directories(root_);
        mounted_ =
            ::mount("tmpfs", root_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(root_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Root() const { return root_; }

private:
    TempDir dir_;
    std::string root_;
    bool mounted_ = false;
};
