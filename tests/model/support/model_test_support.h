#pragma once

// Helpers shared by the object model, parser and writer tests.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/messages.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"

namespace modeltest {

struct Row {
    const char* key;
    const char* expected;  // null: the element answers null
};

/// Checks each property the element answers against the rows.
void ExpectAnswers(DsmModelObj& e, const std::vector<Row>& rows);

/// A list's (name, value) pairs in list order.
using Entries = std::vector<std::pair<std::string, std::string>>;
Entries Dump(const ANamedSymList* list);

/// Makes the model the current one while alive; the previous one comes back after.
class ScopedCurrentModel {
public:
    explicit ScopedCurrentModel(DsmObjectModel* model);
    ~ScopedCurrentModel();
    ScopedCurrentModel(const ScopedCurrentModel&) = delete;
    ScopedCurrentModel& operator=(const ScopedCurrentModel&) = delete;

private:
    DsmObjectModel* saved_;
};

/// A fresh model of the fixture's own, current for the test's duration.
class CurrentModelTest : public ::testing::Test {
protected:
    DsmObjectModel model_;

private:
    ScopedCurrentModel current_{&model_};
};

/// Keeps every message, titled ones as "title|text".
struct TitledCapture : MsgHandler {
    std::vector<std::string> messages;
    void Message(int, const char* text) override;
    void TitledError(const char* title, const char* text) override;
};

/// A fresh directory under /tmp.
std::string MakeTempDir();

/// Writes the bytes to dir/name (parents created) and answers the path.
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text);

/// The file's bytes; "" when it cannot be read.
std::string ReadBytes(const std::string& path);

/// Unsets the variables.
void ClearVars(std::initializer_list<const char*> names);

/// Returns the model part of the engine to its start-up state (drops the current model).
void DropCurrentModel();

/// A fixture with a temporary directory and the message sink installed; the
/// parsed model and the directory go away after the test.
template <class Sink>
class ParserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        SetMsgHandler(&sink_);
    }
    void TearDown() override;

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string WriteText(const std::string& name, const std::string& text) const {
        return WriteFile(dir_, name, text);
    }
    DsmObjectModel* M() { return theDsmParser().model; }

    std::string dir_;
    Sink sink_;
};

void RemoveTree(const std::string& dir);

template <class Sink>
void ParserFixture<Sink>::TearDown() {
    SetMsgHandler(nullptr);
    DropCurrentModel();
    RemoveTree(dir_);
}

/// The writer tests' fixture: no writer option set, models parsed from files.
class WriterFixture : public ParserFixture<TitledCapture> {
protected:
    void SetUp() override;
    /// Parses the file into a fresh current model; fails the test on a parse error.
    DsmObjectModel* Parse(const std::string& path);
};

}  // namespace modeltest
