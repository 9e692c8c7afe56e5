// Runs every example of the user's guide (docs/*.md) through the real
// programs, so the guide cannot drift from what they do.
//
// An example starts at a line "<!-- example: NAME -->" and runs in a fresh
// scratch folder. Its fenced blocks, in order:
//   ```LANG file=PATH        the block is written to PATH
//   ```LANG expect=PATH      PATH must hold exactly the block afterwards
//   ```console               "$ command" lines run through /bin/sh; the lines
//                            after each are its expected output, ending with
//                            "[exit N]" when the exit code is not 0; a
//                            command "./PROGRAM" runs the built PROGRAM, put
//                            there as the guide's build command leaves it
// "crlf" after file= or expect= turns every line end of the block into CR LF;
// "same-as=SRC" after file= demands that the block equal the file SRC of the
// source tree, so a program the guide shows is the one that is built.
// Blocks tagged ```syntax show notation and are not run; every other block
// must belong to an example and be one of the above. In expected output and
// files the scratch folder reads "/tmp/guide"; in output, blanks and CRs at
// line ends do not count.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/batch/support/run_command.h"
#include "tests/platform/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDocs = fs::path(VEXO_SOURCE_DIR) / "docs";
constexpr const char kShownScratch[] = "/tmp/guide";

struct Block {
    std::string info;  // the words after the opening fence
    std::string text;  // every line with its LF
    int line = 0;      // of the opening fence
};

struct Example {
    std::string doc;
    std::string name;
    std::vector<Block> blocks;
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string Attribute(const std::vector<std::string>& words, const std::string& key) {
    for (const std::string& w : words)
        if (w.rfind(key + "=", 0) == 0) return w.substr(key.size() + 1);
    return "";
}

bool Has(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Every example of every guide file; blocks before a file's first example
// land in an example without a name, which the test refuses.
std::vector<Example> LoadExamples() {
    std::vector<Example> examples;
    std::vector<fs::path> docs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kDocs, ec))
        if (entry.path().extension() == ".md") docs.push_back(entry.path());
    std::sort(docs.begin(), docs.end());
    for (const fs::path& doc : docs) {
        std::ifstream in(doc);
        std::string line;
        int number = 0;
        bool inExample = false;  // an example of this file is open
        bool inBlock = false;
        bool runBlock = false;  // the open block belongs to the last example
        const std::string marker = "<!-- example: ";
        while (std::getline(in, line)) {
            ++number;
            if (inBlock) {
                if (line.rfind("```", 0) == 0)
                    inBlock = false;
                else if (runBlock)
                    examples.back().blocks.back().text += line + "\n";
                continue;
            }
            if (line.rfind(marker, 0) == 0) {
                const size_t end = line.find(" -->");
                examples.push_back(
                    {doc.filename().string(), line.substr(marker.size(), end - marker.size()), {}});
                inExample = true;
            } else if (line.rfind("```", 0) == 0) {
                inBlock = true;
                const std::vector<std::string> words = Words(line.substr(3));
                runBlock = words.empty() || words[0] != "syntax";
                if (!runBlock) continue;
                if (!inExample) {
                    examples.push_back({doc.filename().string(), "", {}});
                    inExample = true;
                }
                examples.back().blocks.push_back({line.substr(3), "", number});
            }
        }
    }
    return examples;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string TrimLineEnds(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

std::string ShowScratch(std::string text, const std::string& scratch) {
    for (size_t at = text.find(scratch); at != std::string::npos; at = text.find(scratch, at))
        text.replace(at, scratch.size(), kShownScratch);
    return text;
}

void RunConsole(const Block& block, const std::string& scratch, const std::string& where) {
    std::istringstream in(block.text);
    std::vector<std::pair<std::string, std::string>> steps;  // command, expected output
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("$ ", 0) == 0)
            steps.push_back({line.substr(2), ""});
        else if (!steps.empty())
            steps.back().second += line + "\n";
        else
            ADD_FAILURE() << where << ": console output before any command: " << line;
    }
    for (auto& [command, expected] : steps) {
        int exitCode = 0;
        const size_t exitAt = expected.rfind("[exit ");
        if (exitAt != std::string::npos && (exitAt == 0 || expected[exitAt - 1] == '\n')) {
            exitCode = std::atoi(expected.c_str() + exitAt + 6);
            expected.erase(exitAt);
        }
        if (command.rfind("./", 0) == 0) {
            const std::string program = command.substr(2, command.find(' ') - 2);
            const fs::path built = fs::path(VEXO_BIN_DIR) / program;
            if (!fs::exists(fs::path(scratch) / program) && fs::exists(built))
                fs::create_symlink(built, fs::path(scratch) / program);
        }
        const batchtest::CommandResult run = batchtest::RunCommand(command, scratch);
        EXPECT_EQ(run.exitCode, exitCode) << where << ": exit code of: " << command << "\n"
                                          << run.output;
        EXPECT_EQ(TrimLineEnds(ShowScratch(run.output, scratch)), TrimLineEnds(expected))
            << where << ": output of: " << command;
    }
}

void PrintTo(const Example& example, std::ostream* os) {
    *os << example.doc << ": " << example.name;
}

class GuideExample : public ::testing::TestWithParam<Example> {};

// Sets an environment variable for the programs the test starts, while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, bool set) : name_(name) {
        if (set) setenv(name, "1", 1);
    }
    ~ScopedEnv() { unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

void RunExample(const Example& example, bool everyVariable) {
    SCOPED_TRACE(everyVariable ? "with every published variable built" : "as the guide runs it");
    // The programs leave out the variables a template cannot reach; built all, they must
    // give the same output.
    const ScopedEnv every("VEXO_BUILD_EVERY_VARIABLE", everyVariable);
    TempDir dir;
    const std::string scratch = fs::canonical(dir.path()).string();
    for (const Block& block : example.blocks) {
        const std::vector<std::string> words = Words(block.info);
        const std::string where = example.doc + " line " + std::to_string(block.line);
        const std::string file = Attribute(words, "file");
        const std::string expect = Attribute(words, "expect");
        const std::string text = Has(words, "crlf") ? WithCrLf(block.text) : block.text;
        if (!file.empty()) {
            const std::string same = Attribute(words, "same-as");
            if (!same.empty()) {
                EXPECT_EQ(text, batchtest::ReadBytes((fs::path(VEXO_SOURCE_DIR) / same).string()))
                    << where << ": the block differs from " << same;
            }
            const fs::path target = fs::path(scratch) / file;
            fs::create_directories(target.parent_path());
            std::ofstream(target, std::ios::binary) << text;
        } else if (!expect.empty()) {
            const fs::path target = fs::path(scratch) / expect;
            ASSERT_TRUE(fs::exists(target)) << where << ": " << expect << " was not written";
            EXPECT_EQ(ShowScratch(batchtest::ReadBytes(target.string()), scratch), text)
                << where << ": " << expect;
        } else if (!words.empty() && words[0] == "console") {
            RunConsole(block, scratch, where);
        } else {
            ADD_FAILURE() << where
                          << ": a block that is neither file=, expect=, console nor syntax";
        }
    }
}

TEST_P(GuideExample, RunsAsShown) {
    const Example& example = GetParam();
    ASSERT_FALSE(example.name.empty()) << example.doc << " line " << example.blocks.front().line
                                       << ": a block outside any example";
    RunExample(example, false);
    if (!HasFailure()) RunExample(example, true);
}

std::string ExampleName(const ::testing::TestParamInfo<Example>& info) {
    std::string name =
        info.param.doc + "_" + (info.param.name.empty() ? "outside" : info.param.name);
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
    return name + "_" + std::to_string(info.index);
}

// The guide's templates (the blocks kept as files of the source tree) write
// only into the output folder, however many dots its own path holds: each
// runs twice on each model of its example, from a folder "proj.v2" into
// "gen.d/".
TEST(GuideTemplates, WriteOnlyIntoAnOutputFolderWhosePathHoldsDots) {
    int templates = 0;
    for (const Example& example : LoadExamples()) {
        std::vector<const Block*> models;
        std::vector<const Block*> tems;
        for (const Block& block : example.blocks) {
            const std::vector<std::string> words = Words(block.info);
            if (words.empty() || Attribute(words, "file").empty()) continue;
            if (words[0] == "dsm") models.push_back(&block);
            if (words[0] == "tem" && !Attribute(words, "same-as").empty()) tems.push_back(&block);
        }
        for (const Block* tem : tems) {
            ++templates;
            for (const Block* model : models) {
                const std::string tf = Attribute(Words(tem->info), "file");
                const std::string mf = Attribute(Words(model->info), "file");
                SCOPED_TRACE(example.doc + ": " + tf + " on " + mf);
                TempDir dir;
                const fs::path root = fs::canonical(dir.path());
                const fs::path proj = root / "proj.v2";
                fs::create_directories(proj);
                std::ofstream(proj / tf, std::ios::binary) << tem->text;
                std::ofstream(proj / mf, std::ios::binary) << model->text;
                for (int run = 0; run < 2; ++run)
                    batchtest::RunCommand(
                        "vexob " + mf + " " + tf + " gen.d/ /rstrip /showsummary false",
                        proj.string());
                const fs::path out = proj / "gen.d";
                int inside = 0;
                for (const auto& entry : fs::recursive_directory_iterator(root)) {
                    if (!entry.is_regular_file()) continue;
                    const fs::path p = entry.path();
                    if (p == proj / tf || p == proj / mf) continue;
                    const bool in = fs::relative(p, out).string().rfind("..", 0) != 0;
                    EXPECT_TRUE(in) << p << " is outside " << out;
                    inside += in;
                }
                EXPECT_GT(inside, 0) << "nothing written into " << out;
            }
        }
    }
    EXPECT_GE(templates, 3);
}

INSTANTIATE_TEST_SUITE_P(Docs, GuideExample, ::testing::ValuesIn(LoadExamples()), ExampleName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GuideExample);

}  // namespace
