/*
 * These are the shared helpers for the template tests. They provide a temporary directory that
 * files are written into and that is removed afterwards, a message handler that records every
 * message while it is installed, and text dumps of computed strings and statement trees. They also
 * wrap two jobs: loading a template from text, and running code generation over a parsed model.
 * The generation helpers work through shared global objects: the variable manager, the DSM parser
 * and its model, the engine and the generation output file. GenerationTest::LoadModel calls
 * PrepareGeneration and then ParseModelText. RunTemplate then runs over that parsed model and
 * reads out.txt back, and TearDown resets the engine.
 */
#include "tests/template/support/tem_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "platform/file_system.h"
#include "template/engine_state.h"
#include "template/generation.h"
#include "template/output_file.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/template_loader.h"

namespace temtest {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the
    // directory; pattern.data() is writable and null-terminated, and the tests cannot run without
    // the directory, so failure aborts.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-tem-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // pattern now holds the name mkdtemp filled in, so path_ names the created directory.
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails; remove_all
    // also deletes every file that Write put in the tree.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path full = path_ / relative;
    // Parents are created so that names like "sub/a.tem" or "odd*dir (x86)/main.tem" can be
    // written directly; existing directories are left as they are.
    std::filesystem::create_directories(full.parent_path());
    // Binary mode writes the bytes unchanged, so "\r\n" and an embedded '\0' reach the file as
    // given; the temporary stream is flushed and closed at the end of this statement, before the
    // path is returned.
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
}

// The handler that was current is saved before this one is installed, and the destructor puts it
// back; captures therefore nest, and must be destroyed in reverse order of construction.
MessageCapture::MessageCapture() : previous_(theMsgHandler()) { SetMsgHandler(this); }

MessageCapture::~MessageCapture() { SetMsgHandler(previous_); }

void MessageCapture::Message(int level, const char* text) {
    // Any level other than error or warning is tagged "I: ".
    const char* tag = level == kMsgError ? "E: " : level == kMsgWarning ? "W: " : "I: ";
    // A null text is recorded as an empty message after its tag.
    lines.push_back(std::string(tag) + (text ? text : ""));
}

std::string MessageCapture::Joined() const {
    std::string all;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The separator goes only between messages: "E: a" and "W: b" join to "E: a\n---\nW: b",
        // and no messages gives "".
        if (i) all += "\n---\n";
        all += lines[i];
    }
    return all;
}

// Each part is printed according to its dynamic type, and computed references recurse into their
// inner string; for example, "Name: <obj.name>;" becomes "'Name: '+<obj.name>+';'". A part of any
// other type shows as "?".
std::string Describe(const TemComputedString& text) {
    if (text.IsEmpty()) return "-";
    std::string out;
    TIterator<TemStringPart> it(text.parts);
    for (TemStringPart* part = it.First(); part; part = it.Next()) {
        // A '+' is written before every part except the first.
        if (!out.empty()) out += '+';
        if (auto* c = dynamic_cast<TemStringPartConstant*>(part))
            out += "'" + std::string(c->text.View()) + "'";
        else if (auto* t = dynamic_cast<TemStringPartTabstop*>(part))
            out += "@" + std::to_string(t->column);
        else if (auto* v = dynamic_cast<TemStringPartVariable*>(part))
            out += "<" + std::string(v->text.View()) + ">";
        else if (auto* x = dynamic_cast<TemStringPartComputedVariable*>(part))
            out += "<{" + Describe(x->inner) + "}>";
        else
            out += "?";
    }
    return out;
}

namespace {

// This is declared ahead because DumpTo and DumpList call each other for nested bodies.
void DumpTo(std::ostringstream& out, const TemStmt& stmt, int indent);

void DumpList(std::ostringstream& out, const TPtrList<TemStmt>& list, int indent) {
    TIterator<TemStmt> it(list);
    for (TemStmt* s = it.First(); s; s = it.Next()) DumpTo(out, *s, indent);
}

// Only the first matching type in this chain is printed, so a type derived from a later one in the
// chain must be tested before it.
void DumpIterFields(std::ostringstream& out, const TemIterStmt& s) {
    if (!s.varName.IsEmpty()) out << " var=" << s.varName.View();
    if (!s.iterArgs.IsEmpty()) out << " args=" << Describe(s.iterArgs);
    if (auto* f = dynamic_cast<const TemForEachStmt*>(&s)) {
        // Mode 0 prints the range bounds; any other mode prints the source prefix and key instead.
        if (f->mode == 0)
            out << " range=" << Describe(f->rangeStart) << ".." << Describe(f->rangeEnd);
        else
            out << " src=" << f->sourcePrefix.Text() << "|" << f->sourceKey.Text();
        if (!f->selector.IsEmpty()) out << " sel=" << f->selector.View();
    } else if (auto* f = dynamic_cast<const TemForStmt*>(&s)) {
        out << " src=" << f->sourcePrefix.Text() << "|" << f->sourceKey.Text();
        if (!f->argument.IsEmpty()) out << " arg=" << Describe(f->argument);
    } else if (auto* m = dynamic_cast<const TemModuleStmt*>(&s)) {
        out << " module=" << m->moduleName.View() << "(";
        for (int i = 0; i < m->paramNames.Count(); ++i)
            out << (i ? "," : "") << m->paramNames.GetAt(i).View();
        out << ")";
    } else if (auto* r = dynamic_cast<const TemRefClosureIteratorStmt*>(&s)) {
        out << " name=" << Describe(r->name) << " ref=" << Describe(r->refName);
    } else if (auto* p = dynamic_cast<const TemPragmaIteratorStmt*>(&s)) {
        out << " pragma='" << p->pragmaName.View() << "'";
    } else if (auto* a = dynamic_cast<const TemStrVarIteratorStmt*>(&s)) {
        out << " array=" << Describe(a->arrayName);
    } else if (auto* t = dynamic_cast<const TemTokenIteratorStmt*>(&s)) {
        out << " mode=" << t->mode;
    } else if (auto* t = dynamic_cast<const TemFileIteratorStmt*>(&s)) {
        out << " mode=" << t->mode;
    } else if (auto* t = dynamic_cast<const TemDirIteratorStmt*>(&s)) {
        out << " mode=" << t->mode;
    } else if (auto* g = dynamic_cast<const TemGetObjStmt*>(&s)) {
        out << " name=" << Describe(g->name);
    } else if (auto* g = dynamic_cast<const TemGetAttrStmt*>(&s)) {
        out << " name=" << Describe(g->name);
    } else if (auto* g = dynamic_cast<const TemGetFtnStmt*>(&s)) {
        out << " name=" << Describe(g->name);
    } else if (auto* g = dynamic_cast<const TemGetNamespaceStmt*>(&s)) {
        out << " name=" << Describe(g->name);
    }
}

void DumpTo(std::ostringstream& out, const TemStmt& stmt, int indent) {
    const std::string pad(static_cast<size_t>(indent), ' ');
    // Each line starts with the numeric kind and the source line, for example "6@2", indented by
    // pad.
    out << pad << static_cast<int>(stmt.Kind()) << "@" << stmt.Line();
    if (!stmt.condition.IsEmpty()) out << " if=" << Describe(stmt.condition);
    // These casts are not exclusive: a statement matching several of them prints all of their
    // fields on one line.
    if (auto* s = dynamic_cast<const TemSimpleStmt*>(&stmt)) out << " text=" << Describe(s->text);
    if (auto* f = dynamic_cast<const TemFileStmt*>(&stmt)) out << " file=" << Describe(f->fileName);
    if (auto* r = dynamic_cast<const TemReturnStmt*>(&stmt))
        out << " value=" << Describe(r->valueText);
    if (auto* it = dynamic_cast<const TemIterStmt*>(&stmt)) DumpIterFields(out, *it);
    out << "\n";
    // The lines for a compound's children follow its own line, two blanks deeper.
    if (auto* c = dynamic_cast<const TemCompoundStmt*>(&stmt)) DumpList(out, c->body, indent + 2);
    // An else list is printed under an "else:" heading at the statement's own indent, only when it
    // has statements.
    if (auto* b = dynamic_cast<const TemBlockStmt*>(&stmt); b && !b->elsePart.IsEmpty()) {
        out << pad << "else:\n";
        DumpList(out, b->elsePart, indent + 2);
    }
    if (auto* m = dynamic_cast<const TemMultiblockStmt*>(&stmt); m && m->defaultBlock) {
        out << pad << "default:\n";
        DumpTo(out, *m->defaultBlock, indent + 2);
    }
    // The separator statement is dumped last, after any body, else part and default block.
    if (auto* it = dynamic_cast<const TemIterStmt*>(&stmt); it && it->separator) {
        out << pad << "separator:\n";
        DumpTo(out, *it->separator, indent + 2);
    }
}

}  // namespace

// The given statement's own line is included; DumpBody leaves the root's line out.
std::string Dump(const TemStmt& stmt, int indent) {
    std::ostringstream out;
    DumpTo(out, stmt, indent);
    return out.str();
}

std::string DumpBody(const TemStmt& root) {
    std::ostringstream out;
    // A root that is not a compound statement yields "".
    if (auto* c = dynamic_cast<const TemCompoundStmt*>(&root)) DumpList(out, c->body, 0);
    return out.str();
}

LoadResult LoadText(const std::string& text) {
    // The capture is created before the template, so it records every load message and outlives
    // the load.
    MessageCapture messages;
    // The text is given the path "PATH", so messages name PATH rather than a temporary file.
    VexoTemplate tem(TemText{"PATH", text}, os::RealFileSystem());
    LoadResult result;
    // Success needs both a nonzero loadOk and a root, and the tree is dumped only when there is a
    // root.
    result.ok = tem.loadOk != 0 && tem.root != nullptr;
    if (tem.root) result.tree = DumpBody(*tem.root);
    result.messages = messages.Joined();
    return result;
}

void PrepareGeneration(const TempDir& dir, int setvars) {
    AVarMgr& vars = theVarMgr();
    // Passing nullptr unsets the variable; setvars 2 unsets setvar1 and setvar2, and 0 or less
    // unsets none.
    for (int k = 1; k <= setvars; ++k) vars.SetVar(("setvar" + std::to_string(k)).c_str(), nullptr);
    vars.SetVar("CGenOutdir", dir.Path().c_str());
    vars.SetVar("StripReturns", "true");
    vars.SetVar("ShowGenSummary", nullptr);
}

int ParseModelText(const TempDir& dir, const char* text) {
    const std::string model = dir.Write("m.dsm", text);
    // The model is written as m.dsm and parsed from the real file system; the parser's result
    // becomes 1 or 0.
    return theDsmParser().ParseFile(model.c_str(), os::RealFileSystem()).Ok() ? 1 : 0;
}

void ResetGeneration() { theEngine().Reset(); }

std::string RunTemplate(const TempDir& dir, const std::string& tem) {
    // The template is written to t.tem, and its full path is handed to generation through
    // CGenTemplate.
    theVarMgr().SetVar("CGenTemplate", dir.Write("t.tem", tem).c_str());
    // The output is opened as "out.txt" before the run; ReadOutput reads the same name from the
    // directory.
    theGenOutputFile().Open("out.txt");
    RunCodeGeneration(theDsmParser().model);
    return ReadOutput(dir);
}

void GenerationTest::LoadModel(const char* text, int setvars, bool check) {
    PrepareGeneration(dir_, setvars);
    // A failed ASSERT here returns from LoadModel only; the calling test goes on unless it checks
    // for a fatal failure.
    ASSERT_EQ(ParseModelText(dir_, text), 1) << messages_.Joined();
    if (!check) return;
    // References are resolved only after the semantic checks pass, and only when check is true.
    ASSERT_TRUE(theDsmParser().model->CheckSemantics()) << messages_.Joined();
    theDsmParser().model->ResolveReferences();
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // When the file could not be opened, nothing is copied and the result is "".
    text << in.rdbuf();
    return text.str();
}

std::string ReadOutput(const TempDir& dir) { return ReadBytes(dir.Path() / "out.txt"); }

}  // namespace temtest
