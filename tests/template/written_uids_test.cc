#include "template/written_uids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/template/support/tem_test_support.h"

namespace {

struct Outcome {
    std::set<std::string> held;
    std::map<std::string, std::string> texts;  // of the held uids
    std::vector<std::string> messages;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    for (const auto& [uid, text] : o.texts) *os << uid << "=[" << text << "] ";
    for (const std::string& m : o.messages) *os << m << "; ";
}

const char* const kProbes[] = {"a", "b", "c", "d", "e", "f", "g", "h", "x", "UID."};

// The bytes fed in one way, then read as a whole.
Outcome Feed(const std::function<void(WrittenUids&)>& feed) {
    temtest::MessageCapture messages;
    WrittenUids uids;
    uids.Start(AString("out/f.txt"));
    feed(uids);
    uids.Finish();
    uids.End();
    Outcome outcome;
    for (const char* uid : kProbes)
        if (uids.Holds(AString(uid))) {
            outcome.held.insert(uid);
            outcome.texts[uid] = *uids.TextOf(AString(uid));
        }
    outcome.messages = messages.lines;
    return outcome;
}

// As the section loader reads the whole file: line by line. `twice`: the uids
// marked more than once.
std::set<std::string> ReadAsLoader(const std::string& bytes, int& twice) {
    std::set<std::string> held;
    std::set<std::string> again;
    bool inside = false;
    AString uid;
    size_t from = 0;
    twice = 0;
    while (from <= bytes.size()) {
        size_t feed = bytes.find('\n', from);
        if (feed == std::string::npos) feed = bytes.size();
        if (OpensSection(std::string_view(bytes).substr(from, feed - from), inside, uid) &&
            !held.insert(std::string(uid.View())).second)
            again.insert(std::string(uid.View()));
        from = feed + 1;
    }
    twice = static_cast<int>(again.size());
    return held;
}

}  // namespace

// Every way of cutting the bytes into pieces, whole lines or not, finds what the
// loader would find in the whole file, and the same marker lines that it refuses.
TEST(WrittenUids, PiecesAndWholeLinesFindWhatTheLoaderFinds) {
    const std::string longRun(40, '-');
    struct Case {
        std::string bytes;
        std::set<std::string> held;
        int twice;
        int unreadable;  // an end-tag of another uid or of none, a section left open
        std::map<std::string, std::string> texts = {};  // some of the held uids'
    } cases[] = {
        {"BEGIN-UID. a\nx\nEND-UID. a\n", {"a"}, 0, 0, {{"a", "\nx"}}},
        // A section's text: its lines without the blanks at their ends, and without its
        // empty lines.
        {"BEGIN-UID. a\r\n  x -UID.  \r\n\r\n\ty\nEND-UID. a\nBEGIN-UID. b\n \nEND-UID. b\n",
         {"a", "b"},
         0,
         0,
         {{"a", "\nx -UID.\ny"}, {"b", ""}}},
        {"// BEGIN-UID. a\nBEGIN-UID. b\n// END-UID. a\nBEGIN-UID.c\nEND-UID.c", {"a", "c"}, 0, 0},
        {"BEGIN-UID. a\nEND-UID. a\n  BEGIN-UID. a  \nEND-UID. a\nBEGIN-UID. a\n", {"a"}, 1, 1},
        {"BEGIN-UID a\n-UID. x\nBEGIN-UI.D b\nBEGINUID. c\n--UID.-UID BEGIN-UID.d", {"d"}, 0, 1},
        // A line with both tags opens a section that the next end-tag, of f, closes.
        {"a-b--c->d\nx- BEGIN-UID.e END-UID.e\nBEGIN-UID. f\nEND-UID. f\nBEGIN-UID. g\n",
         {"e", "g"},
         0,
         2},
        {"BEGIN-UID. g\r\nEND-UID. g\r\nBEGIN-UID. g\r\n", {"g"}, 1, 1},
        {longRun + "BEGIN-UID. h " + longRun + "\n" + longRun + "-END-UID." + longRun +
             "\n-BEGIN-UID.-BEGIN-UID.x\n",
         {"h", "-BEGIN-UID.x"},
         0,
         2},
        {"END-UID. a\nBEGIN-UID. UID.\n\n\nEND-UID.\nBEGIN-UID.  \t \n", {"UID.", ""}, 0, 3},
    };
    for (const Case& c : cases) {
        int twice = 0;
        const std::set<std::string> loaded = ReadAsLoader(c.bytes, twice);
        EXPECT_EQ(loaded, c.held) << c.bytes;
        EXPECT_EQ(twice, c.twice) << c.bytes;

        std::vector<std::pair<std::string, std::function<void(WrittenUids&)>>> ways;
        ways.emplace_back("whole",
                          [&](WrittenUids& u) { u.Written(c.bytes.data(), c.bytes.size(), 1); });
        for (size_t size = 1; size <= 12; ++size)
            ways.emplace_back("chunks of " + std::to_string(size), [&, size](WrittenUids& u) {
                for (size_t at = 0; at < c.bytes.size(); at += size)
                    u.Written(c.bytes.data() + at, std::min(size, c.bytes.size() - at), 1);
            });
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut)
            ways.emplace_back("cut at " + std::to_string(cut), [&, cut](WrittenUids& u) {
                u.Written(c.bytes.data(), cut, 1);
                u.Written(c.bytes.data() + cut, c.bytes.size() - cut, 1);
            });
        // Whole lines with their line ends, and lines begun in pieces.
        for (size_t piece : {size_t{0}, size_t{3}, size_t{7}})
            ways.emplace_back("lines after " + std::to_string(piece), [&, piece](WrittenUids& u) {
                size_t from = 0;
                for (size_t feed; (feed = c.bytes.find('\n', from)) != std::string::npos;
                     from = feed + 1) {
                    const size_t first = std::min(piece, feed - from);
                    u.Written(c.bytes.data() + from, first, 1);
                    u.WrittenLine(c.bytes.data() + from + first, feed - from - first, 1);
                }
                u.Written(c.bytes.data() + from, c.bytes.size() - from, 1);
            });

        const Outcome whole = Feed(ways.front().second);
        std::set<std::string> probed;
        for (const std::string& uid : loaded)
            for (const char* probe : kProbes)
                if (uid == probe) probed.insert(uid);
        EXPECT_EQ(whole.held, probed) << c.bytes;
        for (const auto& [uid, text] : c.texts) EXPECT_EQ(whole.texts.at(uid), text) << c.bytes;
        const auto count = [&](const char* level) {
            return std::count_if(whole.messages.begin(), whole.messages.end(),
                                 [&](const std::string& m) { return m.rfind(level, 0) == 0; });
        };
        EXPECT_EQ(count("E: "), c.twice) << c.bytes;
        EXPECT_EQ(count("W: "), c.unreadable) << c.bytes;
        for (const auto& [name, way] : ways) EXPECT_EQ(Feed(way), whole) << name << ": " << c.bytes;
    }
}

// A file written on from its end keeps what it held; one written afresh does not.
TEST(WrittenUids, AFileWrittenOnKeepsItsUidsAndAFreshOneForgetsThem) {
    temtest::MessageCapture messages;
    WrittenUids uids;
    const AString path("out/f.txt");
    EXPECT_FALSE(uids.Continues(path));
    uids.Start(path);
    uids.WrittenLine("BEGIN-UID. a", 12, 3);
    uids.Written("x\nBEGIN-", 8, 4);  // begun, never ended: forgotten by Start
    uids.Finish();
    EXPECT_TRUE(uids.Continues(path));
    EXPECT_FALSE(uids.Continues(AString("out/g.txt")));
    // Still inside the section: its text is not looked at.
    uids.WrittenLine("BEGIN-UID. b", 12, 5);
    uids.WrittenLine("END-UID. a", 10, 6);
    uids.Written("BEGIN-UID. a", 12, 7);
    uids.Finish();
    EXPECT_TRUE(uids.Holds(AString("a")));
    EXPECT_FALSE(uids.Holds(AString("b")));
    ASSERT_EQ(messages.lines.size(), 1u) << messages.Joined();
    EXPECT_EQ(messages.lines[0],
              "E: The uid 'a' is written twice into the file 'out/f.txt' (template lines 3 and "
              "7); the next run will refuse to rewrite the file.");
    uids.Start(path);
    uids.Written("BEGIN-", 6, 8);
    uids.Start(path);
    uids.Written("UID. c", 6, 9);
    uids.Finish();
    EXPECT_FALSE(uids.Holds(AString("a")));
    EXPECT_FALSE(uids.Holds(AString("c")));
}

// A marker line that the next run's loader refuses is warned at its template line; a
// section still open is warned once nothing more can close it: when another file starts,
// or the template has run.
TEST(WrittenUids, MarkersTheNextRunRefusesAreWarnedAtTheirTemplateLines) {
    temtest::MessageCapture messages;
    WrittenUids uids;
    const AString path("out/f.txt");
    uids.Start(path);
    uids.WrittenLine("// END-UID. a", 13, 2);
    uids.WrittenLine("// BEGIN-UID. shop.Cart", 23, 5);
    uids.WrittenLine("// END-UID. Cart", 16, 7);
    uids.WrittenLine("// BEGIN-UID. b", 15, 9);
    uids.Finish();
    EXPECT_TRUE(uids.Continues(path));
    uids.WrittenLine("// END-UID. b", 13, 11);  // written on: b is closed
    uids.WrittenLine("// BEGIN-UID. c", 15, 12);
    uids.Finish();
    uids.Start(AString("out/g.txt"));
    uids.WrittenLine("// BEGIN-UID. d", 15, 14);
    uids.Finish();
    uids.End();
    uids.End();
    const std::string tail =
        "; the next run will refuse to rewrite the file.\n   in template file ''";
    EXPECT_EQ(messages.lines,
              (std::vector<std::string>{
                  "W: Template line 2.  The end-tag of the uid 'a' written into the file "
                  "'out/f.txt' follows no begin-tag" +
                      tail,
                  "W: Template line 7.  The end-tag of the uid 'Cart' written into the file "
                  "'out/f.txt' ends the section 'shop.Cart' begun on template line 5" +
                      tail,
                  "W: Template line 12.  The section 'c' written into the file 'out/f.txt' has "
                  "no end-tag" +
                      tail,
                  "W: Template line 14.  The section 'd' written into the file 'out/g.txt' has "
                  "no end-tag" +
                      tail,
              }))
        << messages.Joined();
}
