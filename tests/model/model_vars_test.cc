/*
 * Checks the variable list an object model builds for templates: the order and count of its
 * entries, the output path it takes from the variable manager on the first build, and date entries
 * taken from local time. Every test runs in a fixture that sets the global variables the build
 * reads and makes its model current. TearDown clears those variables again, so each test starts
 * from the same global state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "tests/model/support/model_test_support.h"

namespace {

using modeltest::Dump;
using modeltest::Entries;

// Returns "<absent>" for a missing entry, so a wrong name shows up as a readable mismatch instead
// of a null dereference.
std::string Value(const ANamedSymList* list, const char* name) {
    const ANamedSym* s = list->Find(IStr(name));
    return s ? s->GetValue().Text() : "<absent>";
}

class ModelVarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // out.path is cleared first so that the build derives it from CGenOutdir, not from a value
        // an earlier build wrote back into the variable manager.
        theVarMgr().SetVar("out.path", nullptr);
        theVarMgr().SetVar("CGenOutdir", "gen");
        // ModelName becomes dsm.path in the built list.
        theVarMgr().SetVar("ModelName", "models/m.dsm");
    }
    void TearDown() override {
        theVarMgr().SetVar("out.path", nullptr);
        theVarMgr().SetVar("CGenOutdir", nullptr);
        theVarMgr().SetVar("ModelName", nullptr);
    }

    // Declared before current_, so it is built first and destroyed last, and the guard never
    // refers to a dead model.
    DsmObjectModel model;

private:
    modeltest::ScopedCurrentModel current_{&model};
};

TEST_F(ModelVarsTest, EntriesInOrder) {
    model.name = IStr("M");
    model.PutNamedString(IStr("author"), "me");
    model.foreignDefs.Append(new DsmForeignDef(IStr("int"), ""));
    model.hasInheritance = 1;
    auto* lit = new DsmLiteralText;
    lit->name = IStr("hdr");
    lit->text = "// h";
    lit->PutNamedString(IStr("uid"), "u0");
    model.literals.Append(lit);
    auto* opts = new DsmPragma(IStr("options"));
    opts->AddValue("a");
    opts->AddValue("b");
    model.pragmas.Append(opts);
    auto* other = new DsmPragma(IStr("lang"));
    other->PutNamedString(IStr("v"), "c++");
    model.pragmas.Append(other);

    Entries got = Dump(model.GetVariables(""));
    ASSERT_EQ(got.size(), 35u);
    // The seven date entries are checked on their own.
    Entries withoutDate(got.begin(), got.begin() + 20);
    // The range [20, 27) is cut out, so the other 28 entries, whose values do not change between
    // runs, can be compared exactly.
    withoutDate.insert(withoutDate.end(), got.begin() + 27, got.end());
    EXPECT_EQ(withoutDate, (Entries{{"vexo.version", "VEXOB 3.8.75"},
                                    {"vexo.is_ver_3.8", "true"},
                                    {"dsm.name", "M"},
                                    {"dsm_name", "M"},
                                    {"dsm.path", "models/m.dsm"},
                                    {"out.path", "gen"},
                                    {"dsm.has_foreigns", "true"},
                                    {"dsm.has_substitutions", "true"},
                                    {"dsm.has_pragmas", "true"},
                                    {"dsm.has_namespaces", "false"},
                                    {"dsm.has_objects", "false"},
                                    {"dsm.has_states", "false"},
                                    {"dsm.has_instances", "false"},
                                    {"dsm.has_events", "false"},
                                    {"dsm.has_functions", "false"},
                                    {"dsm.has_processes", "false"},
                                    {"dsm.has_behavior", "false"},
                                    {"dsm.has_inheritance", "true"},
                                    {"dsm.has_mult_inheritance", "false"},
                                    {"dsm.has_literals", "true"},
                                    {"dsm.author", "me"},
                                    {"literal.hdr", "// h"},
                                    {"literal.hdr.uid", "u0"},
                                    {"options", "true"},
                                    {"options.a", "true"},
                                    {"options.b", "true"},
                                    {"lang", "true"},
                                    {"lang.v", "c++"}}));
    std::vector<std::string> dateNames;
    for (int i = 20; i < 27; ++i) dateNames.push_back(got[i].first);
    EXPECT_EQ(dateNames,
              (std::vector<std::string>{"date.year", "date.yyyy", "date.month", "date.day",
                                        "date.hour", "date.minute", "date.second"}));

    // The prefix is ignored and the list is not rebuilt.
    EXPECT_EQ(model.GetVariables("other"), model.GetVariables(""));
}

TEST_F(ModelVarsTest, OutPathIsFixedByTheFirstBuild) {
    EXPECT_EQ(Value(model.GetVariables(""), "out.path"), "gen");
    EXPECT_STREQ(theVarMgr().GetVar("out.path"), "gen");
    theVarMgr().SetVar("CGenOutdir", "elsewhere");
    // ClearVariables drops the cached list so the next GetVariables builds it again. out.path
    // still reads "gen" because the global copy written by the first build is now set.
    model.ClearVariables();
    EXPECT_EQ(Value(model.GetVariables(""), "out.path"), "gen");
}

TEST_F(ModelVarsTest, DateFromLocalTime) {
    // A zone far from UTC shows that the parts are local time.
    const char* savedTz = std::getenv("TZ");
    std::string keep = savedTz ? savedTz : "";
    // A POSIX TZ string for a zone 13 hours ahead of UTC, where the local hour and often the day
    // differ from UTC.
    setenv("TZ", "XYZ-13", 1);
    // tzset makes both localtime_r and the code under test read the new TZ.
    tzset();
    int parts[6];
    std::time_t before = std::time(nullptr);
    DsmObjectModel::GetDateParts(parts);
    std::tm local{};
    localtime_r(&before, &local);
    // TZ is put back before any assertion, so the ASSERT below cannot return early and leave the
    // zone changed for later tests.
    if (savedTz)
        setenv("TZ", keep.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    // The parts are a two-digit year, a 1-based month, the day and the hour. For example, tm_year
    // 109 gives 9.
    EXPECT_EQ(parts[0], local.tm_year % 100);
    EXPECT_EQ(parts[1], local.tm_mon + 1);
    EXPECT_EQ(parts[2], local.tm_mday);
    EXPECT_EQ(parts[3], local.tm_hour);

    const ANamedSymList* vars = model.GetVariables("");
    std::string year = Value(vars, "date.year");
    ASSERT_EQ(year.size(), 2u);  // two digits, "09" in 2009
    // date.yyyy is 2000 plus the two-digit year, so "09" yields "2009".
    EXPECT_EQ(Value(vars, "date.yyyy"), std::to_string(2000 + std::stoi(year)));
    EXPECT_NE(Value(vars, "date.month")[0], '0');  // no leading zero
    EXPECT_NE(Value(vars, "date.day")[0], '0');
}

}  // namespace
