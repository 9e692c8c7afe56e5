// A real vexob regenerating a thousand files with hand-written sections,
// stopped by a signal at random moments (each followed by one ordinary run),
// and two runs started at once in one folder: every hand-written text must
// come through whole, and no older text may stand in place of a newer one.
// The moments come from a seed, printed on failure; VEXO_STOP_SEED replays one.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/batch/support/vexob_process.h"
#include "tests/platform/support/temp_dir.h"

namespace fs = std::filesystem;
using stoptest::kProject;
using stoptest::Launch;
using stoptest::LinesNaming;
using stoptest::Outcome;

namespace {

enum class Mode { kBackups, kNoBackups, kProject };

std::vector<std::string> ArgsOf(Mode mode) {
    const std::vector<std::string> quiet = {"/rstrip", "/showfiles", "false", "/showsummary",
                                            "false"};
    std::vector<std::string> args;
    if (mode == Mode::kProject) return {"p.spj"};
    args = {"m.dsm", "t.tem", "out/"};
    args.insert(args.end(), quiet.begin(), quiet.end());
    if (mode == Mode::kNoBackups) args.insert(args.end(), {"/makebak", "false"});
    return args;
}

std::string Seeded(unsigned seed) {
    return "seed " + std::to_string(seed) + " (VEXO_STOP_SEED=" + std::to_string(seed) +
           " replays these moments)";
}

unsigned SeedOr(unsigned fallback) {
    const char* given = std::getenv("VEXO_STOP_SEED");
    return given && *given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : fallback;
}

// -- A thousand files ------------------------------------------------------

constexpr int kObjects = 1000;

std::string Name(int object) {
    char name[16];
    std::snprintf(name, sizeof name, "O%04d", object);
    return name;
}

// One file in fifty is long enough to be cut by a flush while it is written.
int FillerLines(int object) { return object % 50 == 7 ? 3000 : 20; }

// Each file: a section read back (a), a long or short filler, a section that
// the template writes without reading it (b: its old text goes to .lost), and
// a last section read back (c). `version` tells the runs' texts apart.
std::string ThousandTemplate(int version) {
    return ".each_object\n"
           ".file <obj.name>.txt\n"
           ":// BEGIN-UID. <obj.name>.a\n"
           ":<literal.<obj.name>.a|default a>\n"
           ":// END-UID. <obj.name>.a\n"
           ".for_each i in 1 to <obj.lines>\n"
           ":run " +
           std::to_string(version) +
           " filler line <i> of <obj.name>, long enough to fill the file\n"
           ".end\n"
           ":// BEGIN-UID. <obj.name>.b\n"
           ":generated b\n"
           ":// END-UID. <obj.name>.b\n"
           ":// BEGIN-UID. <obj.name>.c\n"
           ":<literal.<obj.name>.c|default c>\n"
           ":// END-UID. <obj.name>.c\n"
           ".end\n";
}

// The file as a whole run of `version` writes it, with the given section texts.
std::string ThousandFile(int object, int version, const std::string& a, const std::string& b,
                         const std::string& c) {
    const std::string name = Name(object);
    std::string text = "// BEGIN-UID. " + name + ".a\n" + a + "\n// END-UID. " + name + ".a\n";
    const std::string filler = "run " + std::to_string(version) + " filler line ";
    for (int i = 1; i <= FillerLines(object); ++i)
        text += filler + std::to_string(i) + " of " + name + ", long enough to fill the file\n";
    text += "// BEGIN-UID. " + name + ".b\n" + b + "\n// END-UID. " + name + ".b\n";
    text += "// BEGIN-UID. " + name + ".c\n" + c + "\n// END-UID. " + name + ".c\n";
    return text;
}

std::string HandText(int object, char section, int round) {
    return "HAND " + Name(object) + " " + section + " of round " + std::to_string(round) + " end";
}

bool HasLine(const std::string& text, const std::string& line) {
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        const bool starts = at == 0 || text[at - 1] == '\n';
        const size_t end = at + line.size();
        if (starts && (end == text.size() || text[end] == '\n' || text[end] == '\r')) return true;
    }
    return false;
}

// With VEXO_STOP_KEEP=PATH, a copy of the folder of a failed case is left at PATH.
void KeepForLooking(const std::string& folder) {
    const char* keep = std::getenv("VEXO_STOP_KEEP");
    if (!keep || !*keep) return;
    std::error_code ec;
    fs::remove_all(keep, ec);
    fs::copy(folder, keep, fs::copy_options::recursive, ec);
    std::printf("the folder is kept as %s\n", keep);
}

struct StopPlan {
    const char* name;
    Mode mode;
    int signal;
    int moments;
    bool pidNamespace;
    unsigned seed;
};

void PrintTo(const StopPlan& plan, std::ostream* out) { *out << plan.name; }

class StoppedVexob : public ::testing::TestWithParam<StopPlan> {};

TEST_P(StoppedVexob, KeepsEveryHandTextAndNeverAnOlderOne) {
    const StopPlan& plan = GetParam();
    if (plan.pidNamespace) {
        std::string why;
        if (!stoptest::PidNamespacesWork(why)) GTEST_SKIP() << why;
    }
    const unsigned seed = SeedOr(plan.seed);
    std::mt19937 random(seed);
    TempDir dir;
    dir.Write("p.spj", kProject);
    {
        std::string model;
        for (int o = 0; o < kObjects; ++o)
            model += "object " + Name(o) + " end [lines = \"" + std::to_string(FillerLines(o)) +
                     "\"];\n";
        dir.Write("m.dsm", model);
    }
    dir.Mkdir("out");
    Launch launch{ArgsOf(plan.mode), plan.pidNamespace, false, ""};

    // Two whole runs (the second makes the backups), timed to spread the stops over a run.
    int version = 0;
    auto longest = std::chrono::microseconds(0);
    for (int i = 0; i < 2; ++i) {
        dir.Write("t.tem", ThousandTemplate(++version));
        const auto start = std::chrono::steady_clock::now();
        const Outcome whole = stoptest::RunVexob(dir.path(), launch);
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start));
        ASSERT_EQ(whole.exitCode, 0) << whole.output.substr(0, 2000);
    }

    std::vector<std::set<std::string>> older(kObjects);  // hand texts that have been replaced
    for (int round = 1; round <= plan.moments; ++round) {
        // The user writes new texts into every section of the whole files.
        std::vector<std::string> a(kObjects), b(kObjects), c(kObjects);
        for (int o = 0; o < kObjects; ++o) {
            a[o] = HandText(o, 'a', round);
            b[o] = HandText(o, 'b', round);
            c[o] = HandText(o, 'c', round);
            stoptest::WriteBytes(dir / ("out/" + Name(o) + ".txt"),
                                 ThousandFile(o, version, a[o], b[o], c[o]));
        }

        dir.Write("t.tem", ThousandTemplate(++version));
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, longest.count() * 6 / 5)(random));
        stoptest::VexobProcess stopped(dir.path(), launch);
        stopped.StopAfter(plan.signal, delay);
        const Outcome stop = stopped.Wait();
        const std::string moment = Seeded(seed) + ", round " + std::to_string(round) + ", " +
                                   strsignal(plan.signal) + " after " +
                                   std::to_string(delay.count()) + " us" +
                                   (stop.signaled ? "" : " (the run had ended by then)");

        dir.Write("t.tem", ThousandTemplate(++version));
        const Outcome next = stoptest::RunVexob(dir.path(), launch);
        ASSERT_EQ(next.exitCode, 0) << moment << ": the ordinary run after the stop failed:\n"
                                    << next.output.substr(0, 3000);

        std::vector<std::string> faults;
        for (int o = 0; o < kObjects && faults.size() < 10; ++o) {
            const std::string path = dir / ("out/" + Name(o) + ".txt");
            const std::string out = stoptest::ReadBytes(path);
            const std::string lost = stoptest::ReadBytes(path + ".lost");
            // The whole file of the last run holds the newest a and c and no older text;
            // b, written without being read, has gone to .lost.
            const bool whole = out == ThousandFile(o, version, a[o], "generated b", c[o]);
            if (whole && HasLine(lost, b[o])) {
                older[o].insert({a[o], b[o], c[o]});
                continue;
            }
            const std::string backup = stoptest::ReadBytes(dir / ("out/" + Name(o) + ".bak"));
            for (const auto& [section, hand] :
                 {std::pair{'a', a[o]}, std::pair{'b', b[o]}, std::pair{'c', c[o]}}) {
                if (!HasLine(out, hand) && !HasLine(backup, hand) && !HasLine(lost, hand))
                    faults.push_back(Name(o) + ".txt: the text '" + hand +
                                     "' is in no file (output, backup, .lost)");
                for (const std::string& old : older[o])
                    if (HasLine(out, old))
                        faults.push_back(Name(o) + ".txt holds the older text '" + old +
                                         "' in place of '" + hand + "'");
            }
            if (!whole)
                faults.push_back(Name(o) +
                                 ".txt is not the file a whole run writes with its hand "
                                 "texts; it ends: ..." +
                                 out.substr(out.size() > 200 ? out.size() - 200 : 0));
            older[o].insert({a[o], b[o], c[o]});
        }
        for (const auto& entry : fs::directory_iterator(dir / "out")) {
            const std::string name = entry.path().filename().string();
            if (name.find(".vexo-tmp-") != std::string::npos ||
                name.find(".vexo-kept-") != std::string::npos)
                faults.push_back("a leftover of the stopped run stays: " + name);
        }
        if (!faults.empty()) {
            std::string all;
            for (const std::string& fault : faults) all += "\n  " + fault;
            KeepForLooking(dir.path());
            const std::string first = faults.front().substr(0, faults.front().find(' '));
            FAIL() << moment << ":" << all << "\nwhat the stopped run said of " << first << ":\n"
                   << LinesNaming(stop.output, first) << "what the ordinary run said of " << first
                   << ":\n"
                   << LinesNaming(next.output, first);
        }
    }
}

// SIGKILL at 100 moments over the three ways of writing; SIGTERM (a time limit,
// a CI cancel) and SIGINT (Ctrl+C) at a few; and runs that are each process 1 of
// a PID namespace, as in a container (only SIGKILL reaches a process 1 that has
// no handler). Split in shards of their own seeds, so that they run side by side.
const StopPlan kPlans[] = {
    {"KilledWithBackups", Mode::kBackups, SIGKILL, 20, false, 7801},
    {"KilledWithBackupsAgain", Mode::kBackups, SIGKILL, 20, false, 7811},
    {"KilledWithoutBackups", Mode::kNoBackups, SIGKILL, 15, false, 7802},
    {"KilledWithoutBackupsAgain", Mode::kNoBackups, SIGKILL, 15, false, 7812},
    {"KilledInProjectMode", Mode::kProject, SIGKILL, 15, false, 7803},
    {"KilledInProjectModeAgain", Mode::kProject, SIGKILL, 15, false, 7813},
    {"TerminatedWithBackups", Mode::kBackups, SIGTERM, 4, false, 7804},
    {"TerminatedInProjectMode", Mode::kProject, SIGTERM, 4, false, 7805},
    {"InterruptedWithBackups", Mode::kBackups, SIGINT, 4, false, 7806},
    {"InterruptedWithoutBackups", Mode::kNoBackups, SIGINT, 4, false, 7807},
    {"KilledAsProcessOneWithBackups", Mode::kBackups, SIGKILL, 12, true, 7808},
    {"KilledAsProcessOneInProjectMode", Mode::kProject, SIGKILL, 10, true, 7809},
};

INSTANTIATE_TEST_SUITE_P(Moments, StoppedVexob, ::testing::ValuesIn(kPlans),
                         [](const auto& info) { return std::string(info.param.name); });

// -- Two runs at once -------------------------------------------------------

constexpr int kPairs = 1500;

// Every .cs first, then every .bak: each .bak is the backup name of a .cs written earlier.
constexpr char kPairsTemplate[] =
    ".each_object\n"
    ".file <obj.name>.cs\n"
    ":// BEGIN-UID. <obj.name>.cs\n"
    ":<literal.<obj.name>.cs|default cs>\n"
    ":// END-UID. <obj.name>.cs\n"
    ".end\n"
    ".each_object\n"
    ".file <obj.name>.bak\n"
    ":// BEGIN-UID. <obj.name>.bk\n"
    ":<literal.<obj.name>.bk|default bk>\n"
    ":// END-UID. <obj.name>.bk\n"
    ".end\n";

// The lines of `output` that name `folder` itself, not a file in it.
int LinesNamingFolder(const std::string& output, const std::string& folder) {
    int lines = 0;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        for (size_t at = line.find(folder); at != std::string::npos;
             at = line.find(folder, at + 1)) {
            size_t after = at + folder.size();
            const bool slash = after < line.size() && line[after] == '/';
            if (slash) ++after;
            const char next = after < line.size() ? line[after] : ' ';
            if (next == '\'' || next == '"' || next == ' ' ||
                (!slash && (next == ':' || next == '.' || next == ','))) {
                ++lines;
                break;
            }
        }
        start = end + 1;
    }
    return lines;
}

struct PairPlan {
    const char* name;
    int startPercent;  // when the second run starts, in percent of a whole run
    bool pidNamespace;
};

void PrintTo(const PairPlan& plan, std::ostream* out) { *out << plan.name; }

class TwoRunsAtOnce : public ::testing::TestWithParam<PairPlan> {};

TEST_P(TwoRunsAtOnce, LoseNoHandTextAndTheSecondWaitsOrRefuses) {
    const PairPlan& plan = GetParam();
    if (plan.pidNamespace) {
        std::string why;
        if (!stoptest::PidNamespacesWork(why)) GTEST_SKIP() << why;
    }
    TempDir dir;
    {
        std::string model;
        for (int o = 0; o < kPairs; ++o) model += "object " + Name(o) + " end;\n";
        dir.Write("m.dsm", model);
    }
    dir.Write("t.tem", kPairsTemplate);
    dir.Mkdir("out");
    const Launch launch{ArgsOf(Mode::kBackups), plan.pidNamespace, false, ""};
    const auto start = std::chrono::steady_clock::now();
    const Outcome first = stoptest::RunVexob(dir.path(), launch);
    ASSERT_EQ(first.exitCode, 0) << first.output.substr(0, 2000);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const std::string folder = fs::canonical(dir / "out").string();

    for (int round = 1; round <= 2; ++round) {
        std::vector<std::pair<std::string, std::string>> hands;  // file, its hand text
        for (int o = 0; o < kPairs; ++o)
            for (const char* ext : {"cs", "bk"}) {
                const std::string uid = Name(o) + "." + ext;
                const std::string file =
                    dir / ("out/" + Name(o) + (std::string(ext) == "cs" ? ".cs" : ".bak"));
                const std::string hand = "HAND " + uid + " of round " + std::to_string(round);
                stoptest::WriteBytes(
                    file, "// BEGIN-UID. " + uid + "\n" + hand + "\n// END-UID. " + uid + "\n");
                hands.emplace_back(file, hand);
            }
        stoptest::VexobProcess one(dir.path(), launch);
        std::this_thread::sleep_for(whole * plan.startPercent / 100);
        stoptest::VexobProcess two(dir.path(), launch);
        const Outcome a = one.Wait();
        const Outcome b = two.Wait();
        const std::string label = "round " + std::to_string(round) + ": ";
        ASSERT_FALSE(a.signaled || b.signaled) << label << "a run ended by a signal";
        if (HasFailure()) KeepForLooking(dir.path());

        // Whichever came second waited (saying so once) or refused, naming the folder.
        for (const Outcome* run : {&a, &b}) {
            EXPECT_TRUE(run->exitCode == 0 || run->exitCode == 1)
                << label << "exit " << run->exitCode << "\n"
                << run->output.substr(0, 2000);
            if (run->exitCode == 1)
                EXPECT_GE(LinesNamingFolder(run->output, folder), 1)
                    << label << "a run that refuses names the folder '" << folder << "':\n"
                    << run->output.substr(0, 2000);
            else
                EXPECT_LE(LinesNamingFolder(run->output, folder), 1)
                    << label << "a run that waits says so once:\n"
                    << run->output.substr(0, 2000);
        }
        EXPECT_FALSE(a.exitCode == 1 && b.exitCode == 1) << label << "both runs refused";
        // Started well inside the first, the second finds the folder taken.
        if (plan.startPercent > 0) {
            EXPECT_TRUE(b.exitCode == 1 || LinesNamingFolder(b.output, folder) == 1)
                << label << "the second run neither waited nor refused:\n"
                << b.output.substr(0, 2000);
        }

        int lostCount = 0;
        std::string shown;
        for (const auto& [file, hand] : hands) {
            if (HasLine(stoptest::ReadBytes(file), hand) ||
                HasLine(stoptest::ReadBytes(file + ".lost"), hand))
                continue;
            if (++lostCount <= 5) shown += "\n  " + hand + " (" + file + ")";
        }
        if (lostCount != 0) KeepForLooking(dir.path());
        ASSERT_EQ(lostCount, 0) << label << lostCount << " of " << hands.size()
                                << " hand texts are in neither their file nor its .lost:" << shown
                                << "\nfirst run said:\n"
                                << a.output.substr(0, 1500) << "\nsecond run said:\n"
                                << b.output.substr(0, 1500);
    }
}

const PairPlan kPairPlans[] = {
    {"StartedTogether", 0, false},
    {"SecondStartedMidway", 40, false},
    {"StartedTogetherEachAsProcessOne", 0, true},
};

INSTANTIATE_TEST_SUITE_P(Starts, TwoRunsAtOnce, ::testing::ValuesIn(kPairPlans),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A run never waits while it holds a folder (two runs could wait on each other): it first
// lets go of every folder with nothing pending, then waits, naming the process that holds
// the folder, and writes once that process is gone.
TEST(TwoRunsAtOnceInTwoFolders, ARunLetsGoOfItsFinishedFoldersBeforeItWaits) {
    TempDir dir;
    dir.Write("m.dsm", "object A end;\n");
    dir.Write("long.tem",
              ".file two/b.txt\n:// BEGIN-UID. b\n:<literal.b|default b>\n:// END-UID. b\n"
              ".for_each i in 1 to 20000000\n:long line <i>, long enough to fill the file soon\n"
              ".end\n");
    dir.Write("both.tem",
              ".file one/a.txt\n:// BEGIN-UID. a\n:<literal.a|default a>\n:// END-UID. a\n"
              ".file two/b.txt\n:// BEGIN-UID. b\n:<literal.b|default b>\n:// END-UID. b\n");
    const std::string b = dir.Write("two/b.txt", "// BEGIN-UID. b\nHAND-b\n// END-UID. b\n");
    dir.Write("one/a.txt", "// BEGIN-UID. a\nHAND-a\n// END-UID. a\n");
    const std::vector<std::string> quiet = {"/rstrip", "/showfiles", "false", "/showsummary",
                                            "false"};
    auto args = [&](const char* tem) {
        std::vector<std::string> all = {"m.dsm", tem, "."};
        all.insert(all.end(), quiet.begin(), quiet.end());
        return all;
    };

    stoptest::VexobProcess holder(dir.path(), Launch{args("long.tem"), false, false, ""});
    ASSERT_TRUE(holder.StopWhen(0, [&] {
        return stoptest::ReadBytes(b).find("long line") != std::string::npos;
    })) << holder.Wait().output;
    const pid_t holderPid = holder.VexobPid();
    stoptest::VexobProcess other(dir.path(), Launch{args("both.tem"), false, false, ""});
    // It has written one/ and let go of it: no journal is left there while it waits.
    EXPECT_TRUE(other.StopWhen(0, [&] {
        return stoptest::ReadBytes(dir / "one/a.txt").find("HAND-a") != std::string::npos &&
               !stoptest::Exists(dir / "one/.vexo-run") && stoptest::Exists(dir / "one/a.bak");
    }));
    ::usleep(300000);
    const bool waited = !other.Ended();
    holder.Stop(SIGKILL);
    holder.Wait();
    const Outcome after = other.Wait();
    ASSERT_TRUE(waited) << after.output;
    EXPECT_EQ(after.exitCode, 0) << after.output;
    EXPECT_NE(after.output.find("Another run (process " + std::to_string(holderPid) +
                                ") is writing in the folder"),
              std::string::npos)
        << after.output;
    EXPECT_EQ(stoptest::ReadBytes(dir / "one/a.txt"), "// BEGIN-UID. a\nHAND-a\n// END-UID. a\n");
    EXPECT_EQ(stoptest::ReadBytes(b), "// BEGIN-UID. b\nHAND-b\n// END-UID. b\n") << after.output;
}

}  // namespace
