// The help pages as built from the user's guide: every topic of the Help menu
// opens a page that exists, and every link between the pages leads somewhere.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/workbench/support/app_fixture.h"
#include "workbench/frame_logic.h"

namespace {

namespace fs = std::filesystem;
// This is the built help folder beside the program binary in VEXO_BIN_DIR.
const fs::path kDocDir = fs::path(VEXO_BIN_DIR) / "doc";

// The file is read whole as raw bytes, so CR LF and any encoding reach the searches untouched.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each "%XX" escape becomes one byte, so "a%20b.htm" names the file "a b.htm". A "%" with fewer
// than two characters after it is copied as is.
std::string Unescape(const std::string& url) {
    std::string out;
    for (size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += url[i];
        }
    }
    return out;
}

class HelpPagesTest : public wbtest::AppTest {};

// ExePath points at the built binary so that the help lookup lands in kDocDir. Clearing the
// started list before each command makes the count of 1 apply to that topic alone.
TEST_F(HelpPagesTest, EveryHelpTopicOpensABuiltPage) {
    StartApp({"suppress_messages"});
    theVarMgr().SetVar("ExePath", VEXO_BIN_DIR "/vexo");
    for (const workbench::HelpTopic& topic : workbench::kHelpTopics) {
        shell_.started.clear();
        app_->Dispatch(topic.command);
        std::string page = (kDocDir / topic.file).string();
        ASSERT_EQ(shell_.started.size(), 1u) << topic.file << ": " << LastMessage();
        EXPECT_EQ(shell_.started[0], (std::vector<std::string>{"xdg-open", page}));
        EXPECT_NE(Read(page).find("<link rel=\"stylesheet\" href=\"vexo.css\">"), std::string::npos)
            << page;
    }
    // Messages are counted across all topics: no command may have shown one.
    EXPECT_EQ(MessageCount(), 0u);
    EXPECT_TRUE(fs::is_regular_file(kDocDir / "vexo.css"));
}

TEST(HelpPageLinksTest, EveryLinkNamesAPageAndAHeadingThatExist) {
    // Group 1 is the file part and cannot contain '"', '#' or ':', so links with a scheme never
    // match. Group 3 is the heading after '#'. An empty file part is a link within the same page.
    const std::regex href("href=\"([^\"#:]*)(#([^\"]*))?\"");
    size_t links = 0;
    for (const auto& entry : fs::directory_iterator(kDocDir)) {
        if (entry.path().extension() != ".htm") continue;
        std::string html = Read(entry.path());
        // A link to a ".md" name would point at the guide's source instead of a built page.
        EXPECT_EQ(html.find(".md\""), std::string::npos) << entry.path();
        for (std::sregex_iterator m(html.begin(), html.end(), href), end; m != end; ++m) {
            std::string file = Unescape((*m)[1]);
            fs::path target = file.empty() ? entry.path() : kDocDir / file;
            ASSERT_TRUE(fs::is_regular_file(target)) << entry.path() << " links " << file;
            if ((*m)[3].matched) {
                EXPECT_NE(Read(target).find("id=\"" + (*m)[3].str() + "\""), std::string::npos)
                    << entry.path() << " links " << (*m)[0];
            }
            ++links;
        }
    }
    // These lower bounds make sure the directory scan and the regex actually found something to
    // check.
    EXPECT_GT(links, 20u);
}

// What cmark-gfm does not pass on (a message's "<TAG>" taken for markup, a comment)
// is missing from the page; an "<a:b>" in the text becomes a link to nowhere.
TEST(HelpPageLinksTest, NoPageDropsTextOrLinksToAnUnknownScheme) {
    // The negative lookahead lets http, https and mailto through. Any other scheme-like prefix
    // before ':' counts as a failure.
    const std::regex foreign("href=\"(?!https?://|mailto:)[a-zA-Z][-+.a-zA-Z0-9]*:");
    size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(kDocDir)) {
        if (entry.path().extension() != ".htm") continue;
        const std::string html = Read(entry.path());
        // This phrase only appears where markup was dropped, so finding it means text is missing
        // from the page.
        EXPECT_EQ(html.find("raw HTML omitted"), std::string::npos) << entry.path();
        std::smatch m;
        EXPECT_FALSE(std::regex_search(html, m, foreign)) << entry.path() << ": " << m.str(0);
        ++pages;
    }
    EXPECT_GT(pages, 10u);
}

}  // namespace
