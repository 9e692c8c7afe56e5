/*
 * These tests cover VexoTemplate loading. $$import directives are followed recursively, and each
 * file is read once, however its name is spelled and however often it is imported. A relative name
 * is found beside the importing file rather than in the current directory, and otherwise along
 * TemSearchPath. Results are checked through DumpBody of the root, whose lines read as kind@line
 * followed by fields, and through the messages captured during the load. CurrentDir and SearchPath
 * are scoped guards: they change the working directory or the TemSearchPath variable and restore
 * them when destroyed, so a test does not leave its setting behind.
 */
#include "template/template_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/varmgr.h"
#include "platform/file_system.h"
#include "tests/template/support/tem_test_support.h"

namespace {

using temtest::DumpBody;
using temtest::MessageCapture;
using temtest::TempDir;

// Loads the main template, which must load, and checks its dumped body.
void ExpectLoadedBody(const std::string& main, const std::string& expected) {
    MessageCapture messages;
    VexoTemplate tem(main.c_str(), os::RealFileSystem());
    // The ASSERT returns from this helper before DumpBody could be handed a null root.
    ASSERT_EQ(tem.loadOk, 1) << messages.Joined();
    EXPECT_EQ(DumpBody(*tem.root), expected);
}

// Runs the test body with the given working directory.
class CurrentDir {
public:
    // The current directory is saved in the initializer list before the body changes it.
    explicit CurrentDir(const std::filesystem::path& dir)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    // The destructor also runs when an ASSERT ends the test early, so the directory is always
    // restored.
    ~CurrentDir() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

class SearchPath {
public:
    explicit SearchPath(const std::string& value) {
        theVarMgr().SetVar("TemSearchPath", value.c_str());
    }
    // Setting nullptr unsets the variable again.
    ~SearchPath() { theVarMgr().SetVar("TemSearchPath", nullptr); }
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Each search resumes just past the inserted text, so a replacement that contains from is not
    // replaced again; the loader tests use it to turn the temporary path into "DIR".
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST(TemplateLoader, ImportsLoadOnceInFirstImportOrder) {
    TempDir dir;
    // M imports A, and A imports B and also imports M back. Neither the cycle nor B's second
    // import reads a file again.
    const std::string main = dir.Write("M.tem", "$$import A.tem\n:main text\n$$IMPORT B.tem\n");
    dir.Write("A.tem", "# A\n$$import B.tem\n.module FromA\n.end\n$$import M.tem\n");
    dir.Write("B.tem", "\n\n.module FromB\n.end\n");
    MessageCapture messages;
    VexoTemplate tem(main.c_str(), os::RealFileSystem());
    ASSERT_EQ(tem.loadOk, 1) << messages.Joined();
    EXPECT_EQ(tem.path, main.c_str());
    EXPECT_EQ(DumpBody(*tem.root),
              "6@2 text='main text'\n12@3 module=FromA()\n12@3 module=FromB()\n");
    // The root carries the first statement line of the last file read.
    EXPECT_EQ(tem.root->Line(), 3);
    // Cyclic and repeated imports produce no message.
    EXPECT_TRUE(messages.lines.empty());
}

TEST(TemplateLoader, FileReachedUnderTwoSpellingsIsReadOnce) {
    TempDir dir;
    const std::string main = dir.Write("main.tem", "$$import sub/a.tem\n$$import common.tem\n:x\n");
    // "../common.tem" and "./../sub/a.tem" reach common.tem and sub/a.tem itself under other
    // spellings; each is still read once.
    dir.Write("sub/a.tem", "$$import ../common.tem\n$$import ./../sub/a.tem\n.module A\n.end\n");
    dir.Write("common.tem", ".module Common\n.end\n");
    ExpectLoadedBody(main, "6@3 text='x'\n12@3 module=A()\n12@1 module=Common()\n");
}

TEST(TemplateLoader, RelativeImportsAreAnchoredBesideTheImportingFileOnce) {
    TempDir dir;
    dir.Write("tpl/main.tem", "$$import lib.tem\n:main\n");
    dir.Write("tpl/lib.tem", "$$import \"my lib.tem\"\n.module Lib\n.end\n");
    dir.Write("tpl/my lib.tem", ".module Spaced\n.end\n");
    // A lib.tem in the working directory is ignored, because the one beside tpl/main.tem is found
    // first; the quoted import reads a name containing a space.
    dir.Write("lib.tem", ".module FromCwd\n.end\n");
    CurrentDir cwd(dir.Path());
    ExpectLoadedBody("tpl/main.tem", "6@2 text='main'\n12@2 module=Lib()\n12@1 module=Spaced()\n");
}

TEST(TemplateLoader, UnusualDirectoryNamesStillAnchorImports) {
    TempDir dir;
    // The directory name contains '*', spaces and parentheses.
    const std::string main = dir.Write("odd*dir (x86)/main.tem", "$$import lib.tem\n");
    dir.Write("odd*dir (x86)/lib.tem", ".module Beside\n.end\n");
    dir.Write("lib.tem", ".module FromCwd\n.end\n");
    CurrentDir cwd(dir.Path());
    ExpectLoadedBody(main, "12@1 module=Beside()\n");
}

TEST(TemplateLoader, BareMainNameImportsFromItsOwnDirectory) {
    TempDir dir;
    dir.Write("main.tem", "$$import lib.tem\n");
    dir.Write("lib.tem", ".module Lib\n.end\n");
    // With a bare main name, imports are found in the working directory that holds it.
    CurrentDir cwd(dir.Path());
    ExpectLoadedBody("main.tem", "12@1 module=Lib()\n");
}

TEST(TemplateLoader, ImportFallsBackToTheSearchPath) {
    TempDir dir;
    const std::string main = dir.Write("one/main.tem", "$$import lib.tem\n$$import Other.TEM\n");
    dir.Write("two/lib.tem", ".module Lib\n.end\n");
    dir.Write("one/other.tem", ".module Other\n.end\n");
    // The search path is separated by ';'; it includes a missing directory and an empty entry
    // before "two", where lib.tem is found.
    SearchPath search((dir.Path() / "missing").string() + ";;" + (dir.Path() / "two").string());
    MessageCapture messages;
    VexoTemplate tem(main.c_str(), os::RealFileSystem());
    ASSERT_EQ(tem.loadOk, 1) << messages.Joined();
    // The second import differs from the file only in letter case.
    EXPECT_EQ(DumpBody(*tem.root), "12@1 module=Lib()\n12@1 module=Other()\n");
}

TEST(TemplateLoader, ImportErrors) {
    struct Case {
        const char* name;
        const char* mainText;
        const char* libText;
        const char* messages;
    } cases[] = {
        {"no file name", "$$import\n", "",
         "E: Template line 1.  $$IMPORT directive found without a file name:\n   '$$import'\n---\n"
         "E: Error(s) found during load of template file 'DIR/main.tem'"},
        {"empty quotes", ":a\n$$import \"\"  \n", "",
         "E: Template line 2.  $$IMPORT directive found without a file name:\n   '$$import \"\"  "
         "'\n---\n"
         "E: Error(s) found during load of template file 'DIR/main.tem'"},
        {"missing file", ".module M\n.end\n$$import nowhere.tem\n", "",
         "E: Error opening file 'DIR/nowhere.tem'.  Check that the file exists.\n---\n"
         "E: Error(s) found during load of template file 'DIR/nowhere.tem', imported on line 3 "
         "of 'DIR/main.tem'"},
        {"statement in imported file", "$$import lib.tem\n", ".module M\n.end\n:text\n",
         "E: Template line 3.  Only .module blocks and other import directives can appear\n"
         "inside an imported .tem file:\n   ':text'\n---\n"
         "E: Error(s) found during load of template file 'DIR/lib.tem'"},
        {"module defined twice", "$$import lib.tem\n.module Gen\n.end\n", "\n.module Gen\n.end\n",
         "E: Template line 2.  Module named 'Gen' already loaded.\n---\n"
         "E: Template line 3. \nExtra .end statement found in template: DIR/lib.tem\n---\n"
         "E: Error(s) found during load of template file 'DIR/lib.tem'"},
        {"empty imported file", "$$import lib.tem\n:x\n", "# nothing\n",
         "E: The template file 'DIR/lib.tem' is empty."},
    };
    for (const auto& c : cases) {
        // Each case gets its own directory, so modules and files never carry over between cases.
        TempDir dir;
        const std::string main = dir.Write("main.tem", c.mainText);
        dir.Write("lib.tem", c.libText);
        MessageCapture messages;
        VexoTemplate tem(main.c_str(), os::RealFileSystem());
        // Only the empty imported file fails to stop the load: its error is reported, but the main
        // template still loads with a root.
        const bool loaded = std::string(c.name) == "empty imported file";
        EXPECT_EQ(tem.loadOk, loaded ? 1 : 0) << c.name;
        EXPECT_EQ(tem.root != nullptr, loaded) << c.name;
        // The temporary path is replaced by "DIR" so the expected messages can be fixed strings.
        EXPECT_EQ(Replace(messages.Joined(), dir.Path().string(), "DIR"), c.messages) << c.name;
    }
}

TEST(TemplateLoader, MissingMainFileAndModuleNamesPerTemplate) {
    TempDir dir;
    {
        MessageCapture messages;
        VexoTemplate tem((dir.Path() / "none.tem").c_str(), os::RealFileSystem());
        EXPECT_EQ(tem.loadOk, 0);
        EXPECT_EQ(tem.root, nullptr);
        // A missing main file gives two messages and no root.
        EXPECT_EQ(messages.lines.size(), 2u);
    }
    // Every construction starts a fresh module-name list.
    const std::string main = dir.Write("m.tem", ".module Gen\n.end\n");
    // Loading the same file twice must not report module Gen as already loaded by the first
    // template.
    for (int i = 0; i < 2; ++i) {
        VexoTemplate tem(main.c_str(), os::RealFileSystem());
        EXPECT_EQ(tem.loadOk, 1);
    }
}

}  // namespace
