/*
 * Tests the FileSystem interface on the disk and on MemoryFileSystem, running each TEST_P case
 * once per backend and expecting both to agree. The shared cases cover whole-file writes that
 * replace in one step, output and input streams, and text reads that drop a leading byte order
 * mark and turn CR LF into LF. They also cover input lookup that ignores case, directories,
 * copies, rewrites with backups, and FsResult errors. The DiskFileSystem tests then check rules
 * only the disk has: permission bits and the umask, symbolic and hard links, temporary file names,
 * and refusal of FIFOs, sockets and devices. The last tests cover switching the current file
 * system, and the double's size limit and injected write failures.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/memory_file_system.h"
#include "platform/os_file.h"
#include "tests/platform/support/temp_dir.h"

namespace {

// What a read in pieces handed over.
struct Pieces : os::PieceSink {
    // Expect must come before any Take and receives the length the reader found; the check fails
    // if bytes arrived first.
    void Expect(size_t length) override {
        EXPECT_TRUE(bytes.empty());
        expected = length;
    }
    // Pieces are appended in the order they arrive, so bytes ends up as the whole file.
    void Take(std::string_view piece) override { bytes.append(piece); }
    size_t expected = 0;
    std::string bytes;
};

// Every case runs against the disk (below a temporary directory) and against
// the double (below a root that does not exist on the disk): both must agree.
class FileSystemTest : public ::testing::TestWithParam<bool> {
protected:
    // True selects the double. Its root is checked to be absent on the disk, so any write that
    // leaks to the disk shows up in TearDown.
    void SetUp() override {
        if (GetParam()) {
            memory_ = std::make_unique<os::MemoryFileSystem>();
            fs_ = memory_.get();
            root_ = "/vexo-memory-file-system";
            ASSERT_FALSE(std::filesystem::exists(root_));
            ASSERT_TRUE(fs_->MakeDirs(root_));
        } else {
            fs_ = &os::RealFileSystem();
            root_ = disk_.path();
        }
    }
    // If the memory run's root now exists on the disk, something wrote through the wrong file
    // system.
    void TearDown() override {
        if (GetParam()) {
            EXPECT_FALSE(std::filesystem::exists(root_));
        }
    }

    // Joins a path relative to the root with one slash.
    std::string P(const std::string& rel) const { return root_ + "/" + rel; }
    std::string Read(const std::string& rel) {
        std::string bytes;
        // <unreadable> tells a failed read apart from any content, empty included.
        return fs_->ReadFile(P(rel), bytes) ? bytes : "<unreadable>";
    }
    /// Writes the file, parents made first.
    void Put(const std::string& rel, const std::string& bytes) {
        // Only the part before the last slash is made; a bare name needs no parent.
        const size_t slash = rel.rfind('/');
        if (slash != std::string::npos) {
            ASSERT_TRUE(fs_->MakeDirs(P(rel.substr(0, slash))));
        }
        ASSERT_TRUE(fs_->WriteFile(P(rel), bytes, os::ReadOnlyTarget::kRefuse)) << rel;
    }

    TempDir disk_;
    std::unique_ptr<os::MemoryFileSystem> memory_;
    os::FileSystem* fs_ = nullptr;
    std::string root_;
};

// A reader opened before a replace goes on reading the old bytes, because the name is pointed at a
// new file while the opened one stays.
TEST_P(FileSystemTest, WriteFileReplacesInOneStepAndFailsWithoutAPlaceToWrite) {
    Put("a.txt", "old\nbytes\n");
    std::unique_ptr<os::InputStream> reader = fs_->OpenRead(P("a.txt"));
    ASSERT_NE(reader, nullptr);
    Put("a.txt", std::string("new\0", 4));
    EXPECT_EQ(Read("a.txt"), std::string("new\0", 4));
    std::string line;
    ASSERT_TRUE(reader->ReadRawLine(line));  // the reader keeps the replaced file
    EXPECT_EQ(line, "old\n");

    // A missing parent is not made for the write; the write fails instead.
    EXPECT_FALSE(fs_->WriteFile(P("none/a.txt"), "x", os::ReadOnlyTarget::kReplace));
    ASSERT_TRUE(fs_->MakeDir(P("dir")));
    // A directory is never replaced by a file.
    EXPECT_FALSE(fs_->WriteFile(P("dir"), "x", os::ReadOnlyTarget::kReplace));
    EXPECT_TRUE(fs_->IsDirectory(P("dir")));
    std::vector<os::DirEntry> entries;
    ASSERT_TRUE(fs_->ListDirectory(root_, entries));
    // Only a.txt and dir remain, so the failed writes removed their temporaries.
    ASSERT_EQ(entries.size(), 2u);  // no temporary file left behind
}

// ReadTextLine strips the LF and one CR right before it, and newline reports whether the line
// ended with an LF. So two\r\r\n gives two\r, and three, at the end of the file without a newline,
// has no mark.
TEST_P(FileSystemTest, StreamsTruncateOrAppendAndReadLinesInTextMode) {
    std::unique_ptr<os::OutputStream> out = fs_->OpenWrite(P("s.txt"), false);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Write("one\r\n", 5));
    // A zero-length write succeeds.
    EXPECT_TRUE(out->Write("", 0));
    EXPECT_TRUE(out->Flush());
    EXPECT_TRUE(out->Close());
    EXPECT_TRUE(fs_->AppendFile(P("s.txt"), "two\r\r\nthree"));
    // AppendFile makes a file that is not there.
    EXPECT_TRUE(fs_->AppendFile(P("fresh.txt"), "made"));
    EXPECT_EQ(Read("fresh.txt"), "made");

    std::unique_ptr<os::InputStream> in = fs_->OpenRead(P("s.txt"));
    ASSERT_NE(in, nullptr);
    std::string line;
    bool newline = false;
    std::vector<std::string> lines;
    while (in->ReadTextLine(line, &newline)) lines.push_back(line + (newline ? "|" : ""));
    EXPECT_EQ(lines, (std::vector<std::string>{"one|", "two\r|", "three"}));
    EXPECT_FALSE(in->Failed());

    out = fs_->OpenWrite(P("s.txt"), false);
    ASSERT_NE(out, nullptr);
    // Opening without append empties the file even when nothing is written.
    out.reset();  // closing is implied
    EXPECT_EQ(Read("s.txt"), "");
    // A missing parent gives null, for appending too.
    EXPECT_EQ(fs_->OpenWrite(P("none/s.txt"), true), nullptr);
    EXPECT_EQ(fs_->OpenRead(P("none.txt")), nullptr);
}

// An editor's "UTF-8 with BOM" puts the mark before the first line only; the text
// readers drop it there and nowhere else, and a plain read keeps every byte.
TEST_P(FileSystemTest, TextReadsDropAByteOrderMarkAtTheStartOnly) {
    const std::string bom = "\xEF\xBB\xBF";
    ASSERT_TRUE(
        fs_->WriteFile(P("bom.txt"), bom + "one\r\n" + bom + "two\n", os::ReadOnlyTarget::kRefuse));
    std::unique_ptr<os::InputStream> in = fs_->OpenInput(P("bom.txt"));
    ASSERT_NE(in, nullptr);
    std::string line;
    std::vector<std::string> lines;
    while (in->ReadTextLine(line)) lines.push_back(line);
    // The mark before two is inside the file, so it is kept.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", bom + "two"}));

    std::string text;
    EXPECT_TRUE(fs_->ReadTextFile(P("bom.txt"), text));
    // ReadTextFile also turns CR LF into LF, while the plain read keeps every byte.
    EXPECT_EQ(text, "one\n" + bom + "two\n");
    EXPECT_EQ(Read("bom.txt"), bom + "one\r\n" + bom + "two\n");

    // A mark alone is an empty file; a part of one is text.
    ASSERT_TRUE(fs_->WriteFile(P("mark.txt"), bom, os::ReadOnlyTarget::kRefuse));
    EXPECT_TRUE(fs_->ReadTextFile(P("mark.txt"), text));
    // The full three-byte mark alone gives empty text; a two-byte start of one is kept as text.
    EXPECT_EQ(text, "");
    ASSERT_TRUE(fs_->WriteFile(P("part.txt"), "\xEF\xBBx", os::ReadOnlyTarget::kRefuse));
    EXPECT_TRUE(fs_->ReadTextFile(P("part.txt"), text));
    EXPECT_EQ(text, "\xEF\xBBx");
}

// The input readers ReadInputFile, ReadTextFile and OpenInput match each path part ignoring case
// and take backslashes as separators.
TEST_P(FileSystemTest, InputsAreFoundIgnoringCaseAndThroughBackslashes) {
    Put("Models/Shop.DSM", "a\r\nb\n");
    std::string bytes;
    EXPECT_TRUE(fs_->ReadInputFile(root_ + "\\models\\shop.dsm", bytes));
    EXPECT_EQ(bytes, "a\r\nb\n");
    EXPECT_TRUE(fs_->ReadTextFile(P("MODELS/shop.dsm"), bytes));
    EXPECT_EQ(bytes, "a\nb\n");
    EXPECT_NE(fs_->OpenInput(P("models/SHOP.dsm")), nullptr);
    // ResolveCase returns the spelling stored on the disk and keeps the trailing slash.
    EXPECT_EQ(fs_->ResolveCase(P("models/shop.dsm/")), P("Models/Shop.DSM/"));

    EXPECT_FALSE(fs_->ReadInputFile(P("models"), bytes));  // a directory is no input
    // The failed read leaves bytes empty, not holding the earlier a\nb\n.
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(fs_->ReadInputFile(P("models/other.dsm"), bytes));
    EXPECT_EQ(fs_->OpenRead(P("models/shop.dsm")), nullptr);  // as spelled only

    Put("twice/a.txt", "1");
    Put("twice/A.txt", "2");
    // Two names differ only in case, so no match is chosen and the read fails.
    EXPECT_FALSE(fs_->ReadInputFile(P("twice/a.TXT"), bytes));  // ambiguous
}

TEST_P(FileSystemTest, DirectoriesListMoveAndRemoveAsOnTheDisk) {
    Put("b.txt", "b");
    ASSERT_TRUE(fs_->MakeDirs(P("d/e/f")));
    // MakeDirs on an existing path succeeds, while MakeDir on one fails.
    EXPECT_TRUE(fs_->MakeDirs(P("d/e/f")));
    EXPECT_FALSE(fs_->MakeDir(P("d/e")));
    EXPECT_FALSE(fs_->MakeDirs(P("b.txt/sub")));  // a file is in the way
    Put("d/e/f/x.h", "x");
    Put("d-e", "sibling");
    Put("A.txt", "a");
    std::vector<os::DirEntry> entries;
    ASSERT_TRUE(fs_->ListDirectory(root_, entries));
    std::vector<std::string> names;
    for (const os::DirEntry& e : entries) names.push_back(e.name + (e.isDir ? "/" : ""));
    // Names come in byte order, so A.txt comes before b.txt and d before d-e, and directories are
    // flagged.
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "d/", "d-e"}));

    EXPECT_FALSE(fs_->RemoveDir(P("d/e")));  // not empty
    // Rename moves the whole tree, and d-e, though it starts with d, is left alone.
    ASSERT_TRUE(fs_->Rename(P("d"), P("moved")));
    EXPECT_EQ(Read("moved/e/f/x.h"), "x");
    EXPECT_FALSE(fs_->Exists(P("d/e")));
    EXPECT_EQ(Read("d-e"), "sibling");
    EXPECT_TRUE(fs_->Unlink(P("moved/e/f/x.h")));
    // Unlinking a file that is already gone fails.
    EXPECT_FALSE(fs_->Unlink(P("moved/e/f/x.h")));
    EXPECT_TRUE(fs_->RemoveDir(P("moved/e/f")));

    // GetDirId identifies a directory however its path is spelled; a file has no id.
    os::DirId a, b;
    ASSERT_TRUE(fs_->GetDirId(P("moved/e"), a));
    ASSERT_TRUE(fs_->GetDirId(P("moved/./e/"), b));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(fs_->GetDirId(P("b.txt"), a));
}

TEST_P(FileSystemTest, CopiesKeepBytesAndACopyOntoItselfLeavesTheFile) {
    // CR LF and a NUL byte come first, so a copy that translated or stopped at a NUL would show.
    const std::string bytes = std::string("a\r\nb\0c", 6) + std::string(20000, 'z');
    Put("src.bin", bytes);
    EXPECT_TRUE(fs_->CopyFile(P("src.bin"), P("dst.bin"), os::ReadOnlyTarget::kRefuse));
    EXPECT_EQ(Read("dst.bin"), bytes);
    // A copy onto the file itself under another spelling succeeds and keeps its bytes. A copy that
    // truncated the target first would lose the source.
    EXPECT_TRUE(fs_->CopyFile(P("src.bin"), P("./src.bin"), os::ReadOnlyTarget::kRefuse));
    EXPECT_EQ(Read("src.bin"), bytes);
    // When the source is missing, nothing is made at the target.
    EXPECT_FALSE(fs_->CopyFile(P("none"), P("x"), os::ReadOnlyTarget::kRefuse));
    EXPECT_FALSE(fs_->Exists(P("x")));

    // Seconds and nanoseconds are set apart and read back apart.
    ASSERT_TRUE(fs_->SetFileTime(P("dst.bin"), 1000000000, 5));
    os::FileInfo info;
    ASSERT_TRUE(fs_->Stat(P("dst.bin"), info));
    EXPECT_EQ(info.mtime, 1000000000);
    EXPECT_EQ(info.mtimeNsec, 5);
    EXPECT_EQ(info.size, bytes.size());
    EXPECT_TRUE(info.isRegular);
    // SameFile compares files, not spellings, so backslashes and a . still name dst.bin.
    EXPECT_TRUE(fs_->SameFile(P("dst.bin"), root_ + "\\.\\dst.bin"));
    EXPECT_FALSE(fs_->SameFile(P("dst.bin"), P("src.bin")));
}

// OpenRewrite reads the old bytes at once, and the file changes only once the stream from Rewrite
// is written.
TEST_P(FileSystemTest, RewriteReadsTheOldBytesThenReplacesThemInPlace) {
    const std::string old = std::string("old\r\nbytes\0", 12) + std::string(70000, 'o');
    Put("a.txt", old);
    std::unique_ptr<os::RewriteFile> file = fs_->OpenRewrite(P("a.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->OldBytes(), old);
    file.reset();  // dropped before Rewrite: left as it was
    EXPECT_EQ(Read("a.txt"), old);

    // The copy: a new file, over an earlier one, never onto the file itself.
    Put("b.bak", "previous");
    file = fs_->OpenRewrite(P("a.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->SaveCopy(P("a.bak")));
    EXPECT_TRUE(file->SaveCopy(P("b.bak")));
    // A copy onto the file itself returns true and leaves a.txt as it was.
    EXPECT_TRUE(file->SaveCopy(P("./a.txt")));
    // A copy to a missing directory fails.
    EXPECT_FALSE(file->SaveCopy(P("none/a.bak")));
    EXPECT_EQ(Read("a.bak"), old);
    EXPECT_EQ(Read("b.bak"), old);
    EXPECT_EQ(Read("a.txt"), old);

    // New bytes shorter than the old: the rest is cut when flushed, and
    // writes across the stream's buffer arrive whole and in order.
    std::unique_ptr<os::OutputStream> out = file->Rewrite();
    // The stream outlives the RewriteFile it came from.
    file.reset();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Write("new", 3));
    EXPECT_TRUE(out->Flush());
    // After the flush the file holds only new: the 70012 old bytes past it have been cut.
    EXPECT_EQ(Read("a.txt"), "new");
    // The 3 bytes of new plus 65533 make 65536 bytes before the 70001-byte write, and both writes
    // must arrive whole and in order.
    const std::string big = std::string(65533, 'x') + std::string(70001, 'y');
    EXPECT_TRUE(out->Write(big.data(), 65533));
    EXPECT_TRUE(out->Write(big.data() + 65533, 70001));
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(Read("a.txt"), "new" + big);

    // Missing, it is made; a directory or a missing parent is no file to rewrite.
    file = fs_->OpenRewrite(P("fresh.txt"));
    ASSERT_NE(file, nullptr);
    // A file not there yet has empty old bytes.
    EXPECT_EQ(file->OldBytes(), "");
    out = file->Rewrite();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Write("made", 4));
    out.reset();
    EXPECT_EQ(Read("fresh.txt"), "made");
    ASSERT_TRUE(fs_->MakeDir(P("dir")));
    EXPECT_EQ(fs_->OpenRewrite(P("dir")), nullptr);
    EXPECT_EQ(fs_->OpenRewrite(P("none/a.txt")), nullptr);
    std::vector<os::DirEntry> entries;
    ASSERT_TRUE(fs_->ListDirectory(root_, entries));
    EXPECT_EQ(entries.size(), 5u);  // a.txt a.bak b.bak fresh.txt dir: no temporary left
}

// OpenRewrite has made the file, so it is empty: a copy onto its own name succeeds without
// writing, and a copy elsewhere is empty.
TEST_P(FileSystemTest, AFileJustMadeCopiesAsEmptyAndNeverOntoItself) {
    std::unique_ptr<os::RewriteFile> file = fs_->OpenRewrite(P("made.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->SaveCopy(P("./made.txt")));
    EXPECT_TRUE(file->SaveCopy(P("made.bak")));
    EXPECT_EQ(Read("made.bak"), "");
    std::unique_ptr<os::OutputStream> out = file->Rewrite();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Write("x", 1));
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(Read("made.txt"), "x");
}

// A copy is written over what stands at its place, in place, once the caller has seen
// it; a new copy has the file's permission bits.
TEST_P(FileSystemTest, ACopyShowsTheCallerWhatItReplacesFirst) {
    Put("a.txt", "source");
    Put("a.bak", "previous");
    std::unique_ptr<os::RewriteFile> file = fs_->OpenRewrite(P("a.txt"));
    ASSERT_NE(file, nullptr);
    std::string seen;
    bool stood = false;
    // The callback gets the FileInfo of what stands at the target, or null when nothing does,
    // along with its bytes. Returning false cancels the copy with ECANCELED and leaves the target
    // as it was.
    const auto refuse = [&](const os::FileInfo* there, std::string_view bytes) {
        stood = there != nullptr;
        seen.assign(bytes);
        return false;
    };
    const os::FsResult refused = file->SaveCopyOver(P("a.bak"), refuse);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), ECANCELED);
    EXPECT_TRUE(stood);
    EXPECT_EQ(seen, "previous");
    EXPECT_EQ(Read("a.bak"), "previous");
    os::FileInfo before;
    ASSERT_TRUE(fs_->Stat(P("a.bak"), before));
    const auto accept = [&](const os::FileInfo* there, std::string_view) {
        stood = there != nullptr;
        return true;
    };
    EXPECT_TRUE(file->SaveCopyOver(P("a.bak"), accept));
    EXPECT_EQ(Read("a.bak"), "source");
    os::FileInfo after;
    ASSERT_TRUE(fs_->Stat(P("a.bak"), after));
    EXPECT_EQ(after.inode, before.inode);  // written in place
    EXPECT_TRUE(file->SaveCopyOver(P("new.bak"), accept));
    // Nothing stood at new.bak, so the callback saw null.
    EXPECT_FALSE(stood);
    EXPECT_EQ(Read("new.bak"), "source");
    std::vector<os::DirEntry> entries;
    ASSERT_TRUE(fs_->ListDirectory(root_, entries));
    EXPECT_EQ(entries.size(), 3u);  // a.txt a.bak new.bak
}

// ReadRawLine keeps the newline and any NUL bytes, and reads a 100000-byte line whole. At the end
// of the file it fails and clears line.
TEST_P(FileSystemTest, LinesReadWholeKeepNulBytesAndLongRuns) {
    const std::string longLine(100000, 'l');
    Put("n.txt", std::string("a\0b\n", 4) + longLine + "\nend");
    std::unique_ptr<os::InputStream> in = fs_->OpenRead(P("n.txt"));
    ASSERT_NE(in, nullptr);
    std::string line;
    ASSERT_TRUE(in->ReadRawLine(line));
    EXPECT_EQ(line, std::string("a\0b\n", 4));
    ASSERT_TRUE(in->ReadRawLine(line));
    EXPECT_EQ(line, longLine + "\n");
    ASSERT_TRUE(in->ReadRawLine(line));
    EXPECT_EQ(line, "end");
    EXPECT_FALSE(in->ReadRawLine(line));
    EXPECT_EQ(line, "");
}

// Reads, statuses and writes say how they failed, the same on the disk as in memory.
TEST_P(FileSystemTest, FailuresTellNotFoundFromOtherErrorsWithTheErrorNumber) {
    Put("a.txt", "bytes");
    ASSERT_TRUE(fs_->MakeDir(P("dir")));
    using Kind = os::FsResult::Kind;
    struct Case {
        const char* what;
        os::FsResult result;
        Kind kind;
        int error;
    };
    std::string bytes = "stale";
    os::FileInfo info;
    Pieces pieces;
    // Each call runs once, while the array is built, and its FsResult is kept as a value. ENOTDIR
    // counts as not found, since nothing can exist below a file.
    const Case cases[] = {
        {"read a missing file in pieces", fs_->ReadFilePieces(P("none.txt"), pieces),
         Kind::kNotFound, ENOENT},
        {"read a folder in pieces", fs_->ReadFilePieces(P("dir"), pieces), Kind::kOther, EISDIR},
        {"read a missing file", fs_->ReadFile(P("none.txt"), bytes), Kind::kNotFound, ENOENT},
        {"read below a missing folder", fs_->ReadFile(P("none/a.txt"), bytes), Kind::kNotFound,
         ENOENT},
        {"read below a file", fs_->ReadFile(P("a.txt/b"), bytes), Kind::kNotFound, ENOTDIR},
        {"read a folder", fs_->ReadFile(P("dir"), bytes), Kind::kOther, EISDIR},
        {"read an input folder", fs_->ReadInputFile(P("dir"), bytes), Kind::kOther, EISDIR},
        {"stat a missing file", fs_->Stat(P("none.txt"), info), Kind::kNotFound, ENOENT},
        {"write below a missing folder",
         fs_->WriteFile(P("none/a.txt"), "x", os::ReadOnlyTarget::kReplace), Kind::kNotFound,
         ENOENT},
        {"write over a folder", fs_->WriteFile(P("dir"), "x", os::ReadOnlyTarget::kReplace),
         Kind::kOther, EISDIR},
        {"copy a missing file",
         fs_->CopyFile(P("none.txt"), P("b.txt"), os::ReadOnlyTarget::kReplace), Kind::kNotFound,
         ENOENT},
        {"read a file", fs_->ReadFile(P("a.txt"), bytes), Kind::kOk, 0},
        {"stat a file", fs_->Stat(P("a.txt"), info), Kind::kOk, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.kind(), c.kind) << c.what;
        EXPECT_EQ(c.result.Ok(), c.kind == Kind::kOk) << c.what;
        EXPECT_EQ(c.result.NotFound(), c.kind == Kind::kNotFound) << c.what;
        // The double has no ENOTDIR: a path below a file is missing there.
        if (!GetParam() || c.error != ENOTDIR) {
            EXPECT_EQ(c.result.error(), c.error) << c.what;
        }
    }
    EXPECT_EQ(bytes, "bytes");
    // The failed pieces reads handed nothing to the sink.
    EXPECT_EQ(pieces.bytes, "");
    // The failed copy made no target.
    EXPECT_FALSE(fs_->Exists(P("b.txt")));
}

// The NUL at 65535 and the CR at 65536 sit on either side of the 64 KiB mark and must come back
// unchanged. An empty file gives no bytes.
TEST_P(FileSystemTest, ReadFilePiecesGivesTheWholeFileAfterItsLength) {
    std::string big(200000, 'x');
    big[65535] = '\0';
    big[65536] = '\r';
    Put("big.bin", big);
    Pieces pieces;
    ASSERT_TRUE(fs_->ReadFilePieces(P("big.bin"), pieces));
    EXPECT_EQ(pieces.expected, big.size());
    EXPECT_TRUE(pieces.bytes == big);
    Put("empty.txt", "");
    Pieces none;
    ASSERT_TRUE(fs_->ReadFilePieces(P("empty.txt"), none));
    EXPECT_EQ(none.bytes, "");
}

// A large file lands in huge pages, a small one on the heap; both read whole, NUL bytes
// included, found under another spelling too, and a second read replaces the first.
TEST_P(FileSystemTest, PageTextHoldsLargeAndSmallFilesWhole) {
    // 3 MiB of a, with every 4093rd byte set to i % 251; for example, i = 4093 gives 77. A piece
    // put at the wrong offset would therefore show.
    std::string big(3 << 20, 'a');
    for (size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>(i % 251);
    Put("Big.dsm", big);
    Put("small.dsm", std::string("x\0y\r\n", 5));
    os::PageText text;
    // Written as Big.dsm and read as big.dsm, so the lookup ignores case.
    ASSERT_TRUE(fs_->ReadAnyCasePieces(P("big.dsm"), text));
    ASSERT_EQ(text.size(), big.size());
    EXPECT_TRUE(std::string_view(text.data(), text.size()) == big);
    // The same PageText is read into again, and the big file's bytes are replaced.
    ASSERT_TRUE(fs_->ReadAnyCasePieces(P("small.dsm"), text));
    EXPECT_EQ(std::string_view(text.data(), text.size()), std::string_view("x\0y\r\n", 5));
    EXPECT_FALSE(fs_->ReadAnyCasePieces(P("none.dsm"), text));

    // Pieces past the length announced (a file that grew while it was read) are kept.
    os::PageText grown;
    // Announces 1 MiB, then delivers 1 MiB less one byte and 2 more. The total passes the
    // announced length by one byte, and all of it is kept.
    grown.Expect(size_t{1} << 20);
    const std::string piece((size_t{1} << 20) - 1, 'p');
    grown.Take(piece);
    grown.Take("qr");
    ASSERT_EQ(grown.size(), piece.size() + 2);
    EXPECT_EQ(std::string_view(grown.data() + piece.size(), 2), "qr");
    EXPECT_EQ(grown.data()[0], 'p');
}

// Runs each TEST_P twice, naming the runs Disk and Memory.
INSTANTIATE_TEST_SUITE_P(DiskAndMemory, FileSystemTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Memory" : "Disk";
                         });

TEST(DiskFileSystem, WriteFileKeepsPermissionsFollowsLinksAndWritesDevicesInPlace) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    std::string target = t.Write("kept.h", "old");
    ::chmod(target.c_str(), 0640);
    // Replacing a file keeps its 0640 mode.
    ASSERT_TRUE(fs.WriteFile(target, "new", os::ReadOnlyTarget::kRefuse));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    const mode_t mask = ::umask(022);
    // A new file gets 0666 less umask 022, which is 0644.
    ASSERT_TRUE(fs.WriteFile(t / "fresh.h", "x", os::ReadOnlyTarget::kRefuse));
    ::umask(mask);
    ASSERT_EQ(::stat((t / "fresh.h").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // as any new file, not a private temporary

    std::filesystem::create_symlink(target, t / "link.h");
    // Writing through a symbolic link replaces the file it points to and keeps the link itself.
    ASSERT_TRUE(fs.WriteFile(t / "link.h", "through", os::ReadOnlyTarget::kRefuse));
    EXPECT_TRUE(std::filesystem::is_symlink(t / "link.h"));
    EXPECT_EQ(TempDir::Read(target), "through");

    // A device is written in place, not replaced, so /dev/null stays a character device.
    EXPECT_TRUE(fs.WriteFile("/dev/null", "gone", os::ReadOnlyTarget::kRefuse));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // Writes to /dev/full fail, and WriteFile reports the failure.
    EXPECT_FALSE(fs.WriteFile("/dev/full", std::string(70000, 'x'), os::ReadOnlyTarget::kRefuse));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// The umask is the process's: a new file gets 0666 less it, and writing one never sets
// it, not even for a moment another thread could see.
TEST(DiskFileSystem, NewFilesFollowTheUmaskWhichNoWriteChanges) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const mode_t mask = ::umask(077);
    std::atomic<bool> done{false};
    std::atomic<int> otherSeen{0};
    // Reads the umask from /proc/self/status in a loop. Any value but 0077 means some write
    // changed it, if only for a moment.
    std::thread watcher([&] {
        while (!done) {
            std::string status = TempDir::Read("/proc/self/status");
            if (status.find("\nUmask:\t0077\n") == std::string::npos) ++otherSeen;
        }
    });
    bool allPrivate = false;
    // Stops after 2000 files, at the first umask change the watcher sees, or at the first file
    // that is not 0600, which is 0666 less 077.
    for (int i = 0; i < 2000 && otherSeen == 0; ++i) {
        const std::string path = t / ("f" + std::to_string(i));
        struct stat st;
        allPrivate = fs.WriteFile(path, "x", os::ReadOnlyTarget::kRefuse) &&
                     ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0600u;
        if (!allPrivate) break;
    }
    done = true;
    watcher.join();
    ::umask(027);
    ASSERT_TRUE(fs.WriteFile(t / "shared.h", "x", os::ReadOnlyTarget::kRefuse));
    ::umask(mask);
    EXPECT_EQ(otherSeen, 0);
    EXPECT_TRUE(allPrivate);
    struct stat st;
    ASSERT_EQ(::stat((t / "shared.h").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Options set the mode whatever the old file or the umask; a failure says why in errno.
TEST(DiskFileSystem, WriteFileOptionsSetTheModeAndFailuresTellTheError) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    os::WriteOptions options;
    // The permissions option overrides both the old file's 0666 and umask 0.
    options.permissions = 0644;
    options.sync = true;
    const std::string old = t.Write("old.reg", "a");
    ::chmod(old.c_str(), 0666);
    const mode_t mask = ::umask(0);
    EXPECT_TRUE(fs.WriteFile(old, "b", os::ReadOnlyTarget::kReplace, options));
    EXPECT_TRUE(fs.WriteFile(t / "new.reg", "c", os::ReadOnlyTarget::kReplace, options));
    ::umask(mask);
    for (const char* name : {"old.reg", "new.reg"}) {
        struct stat st;
        ASSERT_EQ(::stat((t / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
    }
    EXPECT_EQ(TempDir::Read(old), "b");

    std::filesystem::create_directory(t / "dir");
    const std::pair<std::string, int> failures[] = {{t / "dir", EISDIR}, {t / "none/a", ENOENT}};
    for (const auto& [path, error] : failures) {
        // A failed write returns the errno that tells why: EISDIR for a directory, ENOENT for a
        // missing parent.
        const os::FsResult written = fs.WriteFile(path, "x", os::ReadOnlyTarget::kReplace);
        EXPECT_FALSE(written) << path;
        EXPECT_EQ(written.error(), error) << path;
    }
}

// A temporary is named after its target and this process. A file named like one (a
// stopped writer's, whatever its process, or a user's own) may be anyone's: a later write
// of that target removes none of them.
TEST(DiskFileSystem, AWriteRemovesNoTemporaryItDidNotMake) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    // A temporary's name is a dot, the target's name, .vexo-tmp-, the process id and a dash,
    // followed by six more characters.
    const std::string own = t / (".reg.json.vexo-tmp-" + std::to_string(::getpid()) + "-");
    const std::string name = os::TempPathBeside(t / "reg.json");
    EXPECT_EQ(name.substr(0, own.size()), own);
    EXPECT_EQ(name.size(), own.size() + 6);

    const std::string pid = std::to_string(::getpid());
    const std::string longName(240, 'n');
    // stem200 is a temporary stem cut to the first 200 bytes of the long name. A file with that
    // stem must survive the write of longName.
    const std::string stem200 = "." + longName.substr(0, 200) + ".vexo-tmp-";
    // The left files carry another process's id, this process's id, another target's name, and the
    // long stem. None may be removed, not even the one with this process's id.
    std::vector<std::string> kept = {".reg.json.vexo-tmp-12345-abc123",
                                     ".reg.json.vexo-tmp-" + pid + "-abc123",
                                     ".other.json.vexo-tmp-12345-abc123", stem200 + "12345-abc123"};
    for (const std::string& left : kept) t.Write(left, "half");
    ASSERT_TRUE(fs.WriteFile(t / "reg.json", "new", os::ReadOnlyTarget::kReplace));
    ASSERT_TRUE(fs.WriteFile(t / longName, "long", os::ReadOnlyTarget::kReplace));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(t.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    kept.push_back(longName);
    kept.push_back("reg.json");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names, kept);
    EXPECT_EQ(TempDir::Read(t / "reg.json"), "new");
}

// A temporary has the permission bits of the file it replaces from its first byte.
TEST(DiskFileSystem, ATemporaryIsBornWithTheFilesBits) {
    TempDir t;
    const std::string target = t.Write("secret.txt", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    std::string temp;
    // The file is created with the mode passed in, so fstat shows 0600 before any later chmod
    // could run.
    const int fd = os::CreateTempFdBeside(target, temp, 0600);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::close(fd);
    ::unlink(temp.c_str());
    // Replacing the file keeps its 0600 mode.
    ASSERT_TRUE(os::RealFileSystem().WriteFile(target, "new", os::ReadOnlyTarget::kReplace));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A rewrite that failed is undone in place: the file, its links and mode stay.
TEST(DiskFileSystem, PutBackWritesTheOldBytesOverTheFileInPlace) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const std::string target = t.Write("a.h", "new text that is longer than the old");
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_hard_link(target, t / "hard.h");
    std::filesystem::create_symlink(target, t / "soft.h");
    // Writing through the symbolic link puts the bytes into the file itself, so the hard link sees
    // them and the link stays. The shorter text fully replaces the longer one.
    EXPECT_TRUE(fs.PutBack(t / "soft.h", "old text"));
    EXPECT_EQ(TempDir::Read(target), "old text");
    EXPECT_EQ(TempDir::Read(t / "hard.h"), "old text");
    EXPECT_TRUE(std::filesystem::is_symlink(t / "soft.h"));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A missing file gives ENOENT.
    EXPECT_EQ(fs.PutBack(t / "none.h", "x").error(), ENOENT);
}

TEST(DiskFileSystem, RewriteKeepsLinksAndModeAndCopiesTakeTheFilesMode) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const std::string target = t.Write("a.h", "old text");
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_hard_link(target, t / "hard.h");
    std::filesystem::create_symlink(target, t / "soft.h");
    const std::string previous = t.Write("a.bkh", "previous");
    ::chmod(previous.c_str(), 0600);

    std::unique_ptr<os::RewriteFile> file = fs.OpenRewrite(t / "soft.h");
    ASSERT_NE(file, nullptr);
    // a.bkh was 0600 and held other bytes; the copy overwrites it.
    EXPECT_TRUE(file->SaveCopy(t / "a.bkh"));
    EXPECT_TRUE(file->SaveCopy(t / "hard.h"));  // the file itself under another name
    std::unique_ptr<os::OutputStream> out = file->Rewrite();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Write("new", 3));
    EXPECT_TRUE(out->Close());

    EXPECT_EQ(TempDir::Read(target), "new");
    EXPECT_EQ(TempDir::Read(t / "hard.h"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(t / "soft.h"));
    EXPECT_EQ(TempDir::Read(previous), "old text");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Two names remain, a.h and hard.h, so the rewrite wrote into the same file.
    EXPECT_EQ(st.st_nlink, 2u);
    // A copy has the file's bits, whatever stood at its place.
    ASSERT_EQ(::stat(previous.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.path()),
                            std::filesystem::directory_iterator()),
              4);  // no temporary left

    // Right after a file that was there: a link to a missing file makes that file.
    std::filesystem::create_symlink(t / "made.h", t / "dangling.h");
    file = fs.OpenRewrite(t / "dangling.h");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->OldBytes(), "");
    out = file->Rewrite();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Write("via link", 8));
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(TempDir::Read(t / "made.h"), "via link");

    // A device is no file to rewrite; a stream on it reports the failed write.
    EXPECT_EQ(fs.OpenRewrite("/dev/null"), nullptr);
    out = fs.OpenWrite("/dev/full", false);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Write("buffered", 8));
    // The buffered write succeeds. The flush then reports the device's failure, and every later
    // write and Close fails too.
    EXPECT_FALSE(out->Flush());
    EXPECT_FALSE(out->Write("x", 1));
    EXPECT_FALSE(out->Close());
}

// A FIFO, a socket or a device is refused at once, whatever opens it, with an error
// that says what it is: as an input always, as an output unless it is a device,
// which is written in place (above).
TEST(DiskFileSystem, SpecialFilesAreRefusedBeforeAnythingWaitsOnThem) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const HangLimit limit(20);
    struct Case {
        std::string path;
        os::SpecialFile kind;
        const char* reason;
    };
    const Case cases[] = {
        {t.MakeFifo("pipe.dsm"), os::SpecialFile::kFifo, "it is a FIFO, not a file"},
        {t.MakeSocket("sock.dsm"), os::SpecialFile::kSocket, "it is a socket, not a file"},
        {"/dev/zero", os::SpecialFile::kDevice, "it is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each kind has its own error number, and ErrorText gives its message.
        const int refused = os::SpecialFileError(c.kind);
        os::FileInfo info;
        ASSERT_TRUE(fs.Stat(c.path, info));
        EXPECT_EQ(info.special, c.kind);
        EXPECT_EQ(fs.SpecialInput(c.path), c.kind);
        EXPECT_STREQ(os::ErrorText(refused), c.reason);

        std::string bytes;
        EXPECT_EQ(fs.ReadFile(c.path, bytes).error(), refused);
        EXPECT_EQ(fs.ReadTextFile(c.path, bytes).error(), refused);
        EXPECT_EQ(fs.ReadInputFile(c.path, bytes).error(), refused);
        Pieces pieces;
        EXPECT_EQ(fs.ReadFilePieces(c.path, pieces).error(), refused);
        os::FsResult opened;
        EXPECT_EQ(fs.TryOpenRead(c.path, opened), nullptr);
        EXPECT_EQ(opened.error(), refused);
        EXPECT_EQ(fs.OpenInput(c.path), nullptr);
        // A device is written in place, so only the input refusals apply to it.
        if (c.kind == os::SpecialFile::kDevice) continue;

        // errno is cleared so the check sees only what OpenWrite set.
        errno = 0;
        EXPECT_EQ(fs.OpenWrite(c.path, false), nullptr);
        EXPECT_EQ(errno, refused);
        EXPECT_EQ(fs.OpenWrite(c.path, true), nullptr);
        EXPECT_EQ(fs.AppendFile(c.path, "x").error(), refused);
        EXPECT_EQ(fs.WriteFile(c.path, "x", os::ReadOnlyTarget::kReplace).error(), refused);
        EXPECT_EQ(fs.OpenRewrite(c.path), nullptr);
        EXPECT_EQ(
            fs.CopyFile(t.Write("src.txt", "x"), c.path, os::ReadOnlyTarget::kReplace).error(),
            refused);
        // A backup that would go there.
        std::unique_ptr<os::RewriteFile> old = fs.OpenRewrite(t.Write("kept.h", "old"));
        ASSERT_NE(old, nullptr);
        EXPECT_FALSE(old->SaveCopy(c.path));
        EXPECT_EQ(errno, refused);
    }
    // Found by the case fallback of inputs too; a regular file or a folder is no special file.
    EXPECT_EQ(fs.SpecialInput(t / "PIPE.dsm"), os::SpecialFile::kFifo);
    EXPECT_EQ(fs.SpecialInput(t.Write("m.dsm", "")), os::SpecialFile::kNone);
    EXPECT_EQ(fs.SpecialInput(t.path()), os::SpecialFile::kNone);
    EXPECT_EQ(fs.SpecialInput(t / "missing.dsm"), os::SpecialFile::kNone);
    // Error numbers that are not special fall back to strerror's text.
    EXPECT_STREQ(os::ErrorText(ENOENT), std::strerror(ENOENT));

    // A listing tells them apart from files without opening them.
    std::vector<os::DirEntry> entries;
    ASSERT_TRUE(fs.ListDirectory(t.path(), entries));
    std::vector<std::string> special;
    for (const os::DirEntry& e : entries)
        if (e.special) special.push_back(e.name);
    // The FIFO and the socket are flagged in the listing, and the regular file m.dsm is not.
    EXPECT_EQ(special, (std::vector<std::string>{"pipe.dsm", "sock.dsm"}));
}

TEST(CurrentFileSystem, IsTheDiskUnlessAnotherIsInstalled) {
    EXPECT_EQ(&os::CurrentFileSystem(), &os::RealFileSystem());
    os::MemoryFileSystem memory;
    // SetCurrentFileSystem returns the file system it replaces.
    EXPECT_EQ(os::SetCurrentFileSystem(&memory), &os::RealFileSystem());
    EXPECT_EQ(&os::CurrentFileSystem(), &memory);
    os::MemoryFileSystem inner;
    EXPECT_EQ(os::SetCurrentFileSystem(&inner), &memory);
    EXPECT_EQ(&os::CurrentFileSystem(), &inner);
    // Null goes back to the disk, not to the one installed before.
    EXPECT_EQ(os::SetCurrentFileSystem(nullptr), &inner);
    EXPECT_EQ(&os::CurrentFileSystem(), &os::RealFileSystem());
}

}  // namespace

namespace {

TEST(MemoryFileSystem, AFileSizeLimitFailsWritesAsAFullDiskWould) {
    os::MemoryFileSystem memory;
    // With the limit at 8, an 8-byte file fits and a 9-byte one fails. Appending to the full file
    // fails, and a stream fails at the write that would pass 8 while keeping the bytes that fit.
    memory.SetFileSizeLimit(8);
    ASSERT_TRUE(memory.MakeDirs("/m"));
    EXPECT_TRUE(memory.WriteFile("/m/a", "12345678", os::ReadOnlyTarget::kRefuse));
    EXPECT_FALSE(memory.WriteFile("/m/b", "123456789", os::ReadOnlyTarget::kRefuse));
    std::unique_ptr<os::OutputStream> out = memory.OpenWrite("/m/a", true);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->Write("9", 1));
    out = memory.OpenWrite("/m/c", false);
    EXPECT_TRUE(out->Write("1234", 4));
    EXPECT_TRUE(out->Write("5678", 4));
    EXPECT_FALSE(out->Write("9", 1));
    out->Close();
    EXPECT_EQ(*memory.FileBytes("/m/c"), "12345678");

    // A disk that fills up after two writes: each later write fails with its reason.
    memory.SetFileSizeLimit(static_cast<size_t>(-1));
    // Writes are counted across streams and WriteFile alike: the stream write and the first
    // WriteFile use up the two, and every write after them fails with ENOSPC.
    memory.FailWritesAfter(2);
    out = memory.OpenWrite("/m/d", false);
    EXPECT_TRUE(out->Write("1", 1));
    EXPECT_TRUE(memory.WriteFile("/m/e", "2", os::ReadOnlyTarget::kRefuse));
    EXPECT_FALSE(out->Write("3", 1));
    EXPECT_EQ(out->Error(), ENOSPC);
    EXPECT_EQ(memory.WriteFile("/m/e", "4", os::ReadOnlyTarget::kRefuse).error(), ENOSPC);
    // PutBack still writes after the failures start.
    EXPECT_TRUE(memory.PutBack("/m/e", "put back"));
    EXPECT_EQ(*memory.FileBytes("/m/e"), "put back");
    // -1 turns the injected failures off.
    memory.FailWritesAfter(-1);
    memory.SetFileSizeLimit(8);

    // A copy that does not fit leaves the earlier one.
    memory.AddFile("/m/big", "123456789");
    memory.AddFile("/m/big.bak", "earlier");
    std::unique_ptr<os::RewriteFile> file = memory.OpenRewrite("/m/big");
    ASSERT_TRUE(file);
    // The 9 bytes of big do not fit the 8-byte limit, and the earlier big.bak stays.
    EXPECT_FALSE(file->SaveCopy("/m/big.bak"));
    EXPECT_EQ(*memory.FileBytes("/m/big.bak"), "earlier");
}

}  // namespace
