/*
 * Runs templates over a two-object model to check that published variables are reached even when
 * the template text never spells their names. The names are computed at run time from a $$SETVAR
 * value, passed as module arguments, or shown by $$SYMDUMP. Lists a run edits keep those edits
 * into the next run, and loop symbols a body clears or overwrites are set again on each pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "model/dsm_parser.h"
#include "tests/template/support/tem_test_support.h"

namespace {

constexpr const char* kModel = R"(object Motor
  speed : int = "3";
  label : string;
end [color=red];
object Pump
  p : Motor;
end;
)";

// A template builds only the published variables its text names; these read others.
class PublishedNamesTest : public temtest::GenerationTest {
protected:
    void SetUp() override { LoadModel(kModel, 3, true); }

    std::string Run(const std::string& tem) { return temtest::RunTemplate(dir_, tem); }
};

TEST_F(PublishedNamesTest, NamesMadeAtRunTimeAreReached) {
    // With w set to qname, <attr.<w>> becomes <attr.qname> only as the line runs, so Motor's first
    // attribute prints 'speed Motor.speed'.
    const std::string each = ".each_object\n.each_attribute\n$$SETVAR w qname\n";
    const std::pair<std::string, std::string> cases[] = {
        {each + ":<attr.name> <attr.<w>>\n.end\n.end\n",
         "speed Motor.speed\nlabel Motor.label\np Pump.p\n"},
        {".module Show(v)\n:shown=<v>\n.end\n" + each + "$$Show attr.<w>\n.end\n.end\n",
         "shown=Motor.speed\nshown=Motor.label\nshown=Pump.p\n"},
    };
    for (const auto& [tem, expected] : cases) EXPECT_EQ(Run(tem), expected) << tem;

    const std::string dump =
        Run(".each_object <obj.name=Pump>\n.each_attribute\n$$SYMDUMP\n.end\n.end\n");
    // Pump's only attribute p must show its qualified name, attr.kindMotor and position 0, though
    // the template names none of them.
    for (const char* line : {"attr.qname = Pump.p", "attr.kindMotor = true", "attr.l_pos = 0"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << " in\n" << dump;
}

TEST_F(PublishedNamesTest, ALaterRunReadsWhatAnEarlierOneLeftOut) {
    // The first run edits the lists it filled, so they stay filled after it.
    EXPECT_EQ(Run(".each_object\n.each_attribute\n$$SETVAR attr.name renamed\n.end\n.end\n"), "");
    EXPECT_EQ(Run(".each_object\n.each_attribute\n:<attr.name> <attr.qname> <attr.kind>\n"
                  ".end\n.end\n"),
              "renamed Motor.speed int\nrenamed Motor.label string\nrenamed Pump.p Motor\n");
}

TEST_F(PublishedNamesTest, LoopSymbolsEditedInTheBodyAreSetAgain) {
    EXPECT_EQ(Run(".each_object\n:<obj.name> <obj.l_pos> <obj.is_1st>\n$$CLEARVAR obj.l_pos\n"
                  "$$SETVAR obj.is_1st maybe\n:after <obj.l_pos|gone> <obj.is_1st>\n.end\n"),
              "Motor 0 true\nafter gone maybe\nPump 1 false\nafter gone maybe\n");
}

}  // namespace
