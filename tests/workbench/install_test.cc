// An installation below a fresh prefix: the programs run from there, the
// installed workbench finds its help pages, icons and desktop entry, and man
// shows the manual pages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform/support/temp_dir.h"
#include "workbench/app_icons.h"
#include "workbench/frame_logic.h"

namespace {

namespace fs = std::filesystem;

// Wraps a string in single quotes so that paths with spaces pass to the shell as one word.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the command through the shell with stdout and stderr both redirected into the log file. It
// returns the exit code, or -1 when the shell did not exit normally, for example when it was
// killed by a signal.
int RunShell(const std::string& command, const std::string& log) {
    int status = std::system((command + " >" + Quote(log) + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a whole file as bytes; a file that cannot be opened reads as an empty string.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Installs the build into a fresh prefix, then checks the installed files, that bin holds only the
// four programs, that installed and built vexob generate the same output, that man renders each
// manual page with its usual sections, and that help topics resolve under share/doc/vexo.
TEST(InstallTest, InstalledProgramsRunAndFindTheirFiles) {
    TempDir tmp;
    std::string prefix = tmp / "prefix";
    // The install log is printed only when the install fails.
    ASSERT_EQ(RunShell(Quote(VEXO_CMAKE) + " --install " + Quote(VEXO_BUILD_DIR) + " --prefix " +
                           Quote(prefix),
                       tmp / "install.log"),
              0)
        << Read(tmp / "install.log");

    for (const char* file :
         {"bin/vexob", "bin/vexo", "bin/XmiConvert", "bin/XmlConvert", "lib/libVexoGenServer.so",
          "share/applications/vexo.desktop", "share/icons/hicolor/scalable/apps/vexo.svg",
          "share/doc/vexo/vexo.css"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(prefix) / file)) << file;
    // One PNG is expected per size in kAppIconSizes, under hicolor's NxN directory; for example,
    // 48 gives 48x48/apps/vexo.png.
    for (int size : workbench::kAppIconSizes) {
        std::string png = "share/icons/hicolor/" + std::to_string(size) + "x" +
                          std::to_string(size) + "/apps/vexo.png";
        EXPECT_TRUE(fs::is_regular_file(fs::path(prefix) / png)) << png;
    }
    // Build helpers and tests stay out of the installation.
    for (const auto& entry : fs::directory_iterator(fs::path(prefix) / "bin"))
        EXPECT_TRUE(entry.path().filename() == "vexob" || entry.path().filename() == "vexo" ||
                    entry.path().filename() == "XmiConvert" ||
                    entry.path().filename() == "XmlConvert")
            << entry.path();

    // The installed vexob generates the example as the built one does.
    const std::string example = VEXO_SOURCE_DIR "/examples/";
    // Both runs get the same arguments and a HOME and XDG_CONFIG_HOME inside the temporary
    // directory, so the user's own settings reach neither run; only the directory of the binary
    // differs.
    for (const char* run : {"installed", "built"}) {
        std::string bin = std::string(run) == "installed" ? prefix + "/bin" : VEXO_BIN_DIR;
        std::string out = tmp / run;
        fs::create_directories(out);
        EXPECT_EQ(RunShell("cd " + Quote(tmp.path()) + " && HOME=" + Quote(tmp.path()) +
                               " XDG_CONFIG_HOME=" + Quote(tmp / ".config") + " " +
                               Quote(bin + "/vexob") + " " + Quote(example + "shop.dsm") + " " +
                               Quote(example + "shop.tem") + " " + Quote(out + "/") + " /rstrip",
                           tmp / (std::string(run) + ".log")),
                  0)
            << Read(tmp / (std::string(run) + ".log"));
    }
    // Each file from the built run is compared with its namesake from the installed run; a
    // namesake that is missing reads as empty and fails the comparison. At least six files are
    // required, Order.cpp among them, so two empty outputs cannot pass.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(tmp / "built")) {
        fs::path twin = fs::path(tmp / "installed") / entry.path().filename();
        EXPECT_EQ(Read(twin), Read(entry.path())) << twin;
        ++files;
    }
    EXPECT_GE(files, 6u);
    EXPECT_TRUE(fs::is_regular_file(tmp / "installed/Order.cpp"));

    // Each program's manual page, as man shows it.
    for (const char* program : {"vexob", "XmiConvert", "XmlConvert", "vexo"}) {
        const fs::path page = fs::path(prefix) / "share/man/man1" / (std::string(program) + ".1");
        ASSERT_TRUE(fs::is_regular_file(page)) << page;
        const std::string shown = tmp / (std::string(program) + ".man");
        // MANWIDTH fixes the line width, MANPAGER=cat writes the page out without a pager, and -l
        // makes man read the given file instead of searching the manual path.
        EXPECT_EQ(RunShell("MANWIDTH=100 MANPAGER=cat man -l " + Quote(page.string()), shown), 0)
            << Read(shown);
        const std::string text = Read(shown);
        for (const std::string& part :
             {std::string(program) + " - ", std::string("SYNOPSIS"), std::string("DESCRIPTION"),
              std::string("OPTIONS"), std::string("EXIT STATUS"), std::string("SEE ALSO")})
            EXPECT_NE(text.find(part), std::string::npos) << program << ": no '" << part << "' in\n"
                                                          << text;
        // A leftover "\f" is a troff font escape that man left uninterpreted.
        EXPECT_EQ(text.find("\\f"), std::string::npos) << program << ": unformatted\n" << text;
    }

    // The installed vexo has no doc/ beside it: its pages come from share/doc/vexo.
    for (const workbench::HelpTopic& topic : workbench::kHelpTopics) {
        // Each topic's path must equal the share/doc/vexo file exactly, and that file must exist.
        std::string page = workbench::HelpTopicPath(prefix + "/bin/vexo", topic.file);
        EXPECT_EQ(page, prefix + "/share/doc/vexo/" + topic.file);
        EXPECT_TRUE(fs::is_regular_file(page)) << page;
    }
}

}  // namespace
