#pragma once
// Files and paths of the engine: streams with a path and state flags, a line
// reader, path splitting, and the free file and directory helpers. Paths may
// use '\\' or '/'; the platform layer turns them into native paths.

#include <cstddef>
#include <memory>
#include <string>

#include "foundation/astring.h"
#include "platform/file_system.h"

/// A stream of a file system with a path, an open state and error flags.
class File {
public:
    explicit File(os::FileSystem& fs);
    File(const AString& path, os::FileSystem& fs);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&&) noexcept = default;
    File& operator=(File&&) noexcept = default;
    virtual ~File();

    /// Closes an open stream, clears the state and takes the new path.
    virtual void SetPath(const AString& path);
    /// Opens the stream in the given mode; true when a stream was obtained.
    virtual bool Open(int mode) = 0;
    /// Closes the stream when there is one and forgets it.
    virtual void Close();

    /// Writes the bytes; false (and LastWriteOk() false) when the write fails.
    bool Write(const char* data, size_t length);
    bool WriteText(const AString& text) {
        return Write(text.Text(), static_cast<size_t>(text.Length()));
    }
    /// Flushes the stream; false on failure.
    bool Flush();

    const AString& Path() const { return path_; }
    bool IsOpen() const { return isOpen_ != 0; }
    bool AtEnd() const { return atEnd_ != 0; }
    bool LastWriteOk() const { return lastWriteOk_ != 0; }

protected:
    /// For a file that is told its file system before it opens a stream.
    File();
    void UseFileSystem(os::FileSystem& fs) { fs_ = &fs; }
    bool HasStream() const { return in_ || out_; }
    os::FileSystem& FileSystem() const { return *fs_; }
    /// Takes a stream opened for writing elsewhere, as Open would; true when there is one.
    bool AttachOutput(std::unique_ptr<os::OutputStream> out);

    std::unique_ptr<os::InputStream> in_;
    std::unique_ptr<os::OutputStream> out_;
    int atEnd_ = 0;
    int lastWriteOk_ = 1;
    int isOpen_ = 0;
    AString path_;
    os::FileSystem* fs_ = nullptr;
};

/// A text file read line by line. Reading is in text mode: a CR directly
/// before LF is dropped. Lines of any length arrive whole.
class TextFile : public File {
public:
    explicit TextFile(os::FileSystem& fs);
    TextFile(const AString& path, os::FileSystem& fs);
    TextFile(TextFile&&) noexcept = default;
    TextFile& operator=(TextFile&&) noexcept = default;

    /// Mode 0: read (text mode; a missing input is looked up ignoring letter
    /// case), 1: write "wb", 2: append "ab". Another mode opens nothing and
    /// only recomputes the open state. A stream still open is closed first.
    bool Open(int mode) override;
    void Close() override;

    /// The next line without its line end, or null at the end of the file
    /// (which closes it). A closed file is first opened as by ReadFirstLine.
    /// The pointer stays valid until the next read.
    const char* ReadLine();
    /// Closes, reopens for reading and returns the first line (null when the
    /// file cannot be opened or is empty).
    const char* ReadFirstLine();
    /// The line last read, or null when closed or at the end.
    const char* CurrentLine() const;
    /// Length of the line last read (lines may hold NUL bytes).
    int CurrentLineLength() const { return static_cast<int>(line_.size()); }

    /// Position of the character reader within the current line.
    int ReadPos() const { return readPos_; }
    void SetReadPos(int pos) { readPos_ = pos; }

    /// The character writer: writes c and records whether that worked.
    friend TextFile& operator<<(TextFile& file, char c);
    /// The character reader: the next character of the file's lines, line ends
    /// excluded; NUL when the file is not open or its end is reached. Its first
    /// use reopens the file at the first line.
    friend TextFile& operator>>(TextFile& file, char& c);

protected:
    /// For a file that is told its file system before it opens a stream.
    TextFile();

private:
    std::string line_;
    int readPos_ = 0;
    int firstRead_ = 0;
};

/// The parts of a path: drive, directory, base name, extension, file name.
class FilePath {
public:
    FilePath(const FilePath&) = delete;
    FilePath& operator=(const FilePath&) = delete;
    virtual ~FilePath();

    virtual const char* Drive() const { return drive_.c_str(); }
    virtual const char* Directory() const { return directory_.c_str(); }
    virtual const char* BaseName() const { return baseName_.c_str(); }
    virtual const char* Extension() const { return extension_.c_str(); }
    virtual const char* FileName() const { return fileName_.c_str(); }
    virtual const char* PathName() const { return path_.c_str(); }

protected:
    explicit FilePath(const char* path);

    std::string path_;
    std::string drive_;
    std::string directory_;
    std::string baseName_;
    std::string extension_;
    std::string fileName_;
};

/// Splits a Windows-style path (either separator). The drive is a leading
/// letter and ':'. An invalid path (IsValidPathName) leaves every part "".
class DOSFilePath : public FilePath {
public:
    explicit DOSFilePath(const char* path);
};

/// Lexical absolute form: current directory + path, "." and ".." resolved,
/// '/' separators; an empty path gives the current directory. The path
/// unchanged when the current directory cannot be read.
AString AbsolutePath(const AString& path);

/// Non-empty and every byte allowed: no control byte below 0x20, none of
/// `* ? " < > |`, and ':' only as the drive colon after a leading letter.
bool IsValidPathName(const char* name);
/// As IsValidPathName, without separators ('\\', '/') and without ':'.
bool IsValidFileName(const char* name);

/// Not empty and not absolute (absolute: leading '/', '\\', or a drive letter and ':').
bool IsRelativePath(const char* path);

/// A heap copy of the name (free()), unchanged.
char* TranslateFileName(const char* name);

/// The whole file in text mode in one NUL-terminated heap buffer (free()); a
/// missing input is looked up ignoring letter case. Null when unreadable.
char* ReadFileText(const char* path, os::FileSystem& fs);

/// True when the path (as spelled) is an existing regular file.
bool FileExists(const char* path, os::FileSystem& fs);
/// True when the path (as spelled) is an existing directory.
bool DirExists(const char* path, os::FileSystem& fs);

/// The spelling under which an input named in a stored text exists: the path
/// itself when it exists, else the one entry per missing component that
/// matches ignoring ASCII case, else the path unchanged.
AString FindInputFile(const char* path, os::FileSystem& fs);

/// Copies source to destination byte for byte. `flag` becomes 1 on success and
/// 0 when a name is null or empty, a file cannot be opened, or a write or the
/// close fails. Returns the flag as bool.
bool CopyBinaryFile(const char* destination, const char* source, int& flag, os::FileSystem& fs);

/// Replaces the lines between the first two lines of the target that begin
/// with `marker` by the whole insert file; the marker lines stay. The target is
/// replaced through a temporary file beside it, only when both markers were
/// found. Nothing happens when `flag` is 0 already; otherwise it ends 1 on success.
/// When the target cannot be written, `writeError` (if given) gets the system's
/// error number; on every other failure `why` (if given) gets the reason, such as
/// "'F' cannot be read: No such file or directory", and `targetUnread` (if given) tells
/// whether it was the target that could not be read.
void InsertFileSection(const char* target, const char* insert, const char* marker, int& flag,
                       os::FileSystem& fs, int* writeError = nullptr, std::string* why = nullptr,
                       bool* targetUnread = nullptr);

/// Looks `name` up in the ';'-separated directories (empty entries skipped,
/// blanks kept); relative candidates are taken below the current directory.
/// True and the path of the first regular file found, or false and "".
bool FindInSearchPath(const char* searchPath, const char* name, AString& result,
                      os::FileSystem& fs);

/// Creates the directory, creating missing parents first. `flag` 1 when the
/// directory was created; an existing directory gives 0.
void MakeDirectoryPath(const char* path, int& flag, os::FileSystem& fs);
