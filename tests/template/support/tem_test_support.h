#pragma once

// Helpers for the template scanner, loader and parser tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/messages.h"

class TemComputedString;
class TemStmt;

namespace temtest {

/// A fresh directory under the system temporary directory, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    /// Writes the file (parents created) and returns its full path.
    std::string Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

/// Collects every message while it is installed.
class MessageCapture : public MsgHandler {
public:
    MessageCapture();
    ~MessageCapture() override;
    void Message(int level, const char* text) override;
    /// The messages, each as "E: text", "W: text" or "I: text".
    std::vector<std::string> lines;
    /// Every message joined by "\n---\n".
    std::string Joined() const;

private:
    MsgHandler* previous_;
};

/// The parts of a computed string: 'constant', <reference>, @column for a
/// tab stop, <{inner parts}> for a computed reference, joined by '+'; "-" when
/// there is no part.
std::string Describe(const TemComputedString& text);

/// A statement tree, one statement per line, children indented by two blanks.
std::string Dump(const TemStmt& stmt, int indent = 0);

/// The bodies of a root block, dumped statement by statement.
std::string DumpBody(const TemStmt& root);

struct LoadResult {
    bool ok = false;
    std::string tree;      // DumpBody of the root; "" when the load failed
    std::string messages;  // MessageCapture::Joined, the file's path written PATH
};

/// Loads the text as a template file of its own.
LoadResult LoadText(const std::string& text);

/// Readies a generation run into the directory: setvar1..setvars unset,
/// StripReturns on, no generation summary.
void PrepareGeneration(const TempDir& dir, int setvars);

/// Writes the model text to m.dsm in the directory and parses it into the
/// current model; answers the parser's result.
int ParseModelText(const TempDir& dir, const char* text);

/// Returns the engine to its start-up state (the current model is dropped).
void ResetGeneration();

/// Runs the template text over the current model into out.txt; answers its bytes.
std::string RunTemplate(const TempDir& dir, const std::string& tem);

/// The file's bytes; "" when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

/// The bytes of out.txt in the directory.
std::string ReadOutput(const TempDir& dir);

/// Runs of templates over a model parsed into a fresh directory; every
/// message is kept, and the model is dropped after the test.
class GenerationTest : public ::testing::Test {
protected:
    void TearDown() override { ResetGeneration(); }

    /// Readies the run (see PrepareGeneration) and parses the model text;
    /// with check, the model must also pass its checks, then is resolved.
    void LoadModel(const char* text, int setvars, bool check);

    TempDir dir_;
    MessageCapture messages_;
};

}  // namespace temtest
