// The control-surface page tables wrapper.so carries, read from the file as the host reads
// them, against the controls the bridge really builds for KYT Calorvane2.
#include "host/tessarine/page_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/tessarine/elf_resources.h"
#include "tests/adapter/adapter_fixture.h"

namespace {

// Uses EXPECT because a helper that returns a value cannot ASSERT; a missing resource yields empty
// text, which the parse in SetUp then refuses.
std::string resourceText() {
    const auto resource =
        tessarine::readResource(ADAPTER_REAL_WRAPPER, "VXMLPAGETABLE", "IDR_VXMLPAGETABLE");
    EXPECT_TRUE(resource.has_value());
    return resource.value_or("");
}

// The pages of each table: "MB" the master bypass, a number that parameter's control, "-" an
// empty slot, "|" between pages.
struct Expected {
    const char* type;
    // The table's page size, the pgsz the file must carry for it.
    int size;
    std::string pages;
};

// The page-size-1 table holds the master bypass, then parameters 0 to 30 except 23, then 12 empty
// pages: 1 + 30 + 12 = 43 pages, the count checked at the end of the first test.
std::string sf08SingleSlots() {
    std::string pages = "MB";
    for (int i = 0; i <= 30; ++i)
        if (i != 23) pages += " | " + std::to_string(i);
    for (int i = 0; i < 12; ++i) pages += " | -";
    return pages;
}

// These are compared with the file's tables by position, so the order here must be the file's;
// Sf08 appears four times, with page sizes 1, 5, 8 and 16.
const std::vector<Expected>& expectedTables() {
    static const std::vector<Expected> tables = {
        {"Sf01", 12,
         "MB 0 27 28 29 26 MB 0 27 28 29 26 | 1 3 30 21 22 25 1 3 2 - 22 | 5 6 7 4 12 14 29 28 27 "
         "- - "
         "0 | 10 8 11 9 - 13 | 17 16 15 20 19 18 | 24"},
        {"Sf02", 16,
         "MB 0 1 2 3 5 6 7 | 4 11 9 10 8 13 12 14 | 15 16 17 18 19 20 21 22 | 24 25 26 27 28 29 "
         "30"},
        {"Sf03", 19, "4 - 6 7 5 13 - - 11 9 - - 10 8 - - - 14 3"},
        {"Sf04", 24,
         "MB 0 1 2 3 5 6 7 4 11 9 10 8 13 12 14 15 16 17 18 19 20 21 22 | 24 25 26 27 28 29 30"},
        {"Sf05", 8,
         "MB 0 1 2 3 5 6 7 | 4 11 9 10 8 13 12 14 | 15 16 17 18 19 20 21 22 | 24 25 26 27 28 29 "
         "30"},
        {"Sf06", 8,
         "MB 0 1 2 MB 0 1 30 | 3 26 22 - 3 26 21 25 | 29 28 27 - 5 6 7 13 | - - - - 4 12 14 | - - "
         "- "
         "- 11 9 10 8 | - - - - 15 16 17 | - - - - 18 19 20 | - - -"},
        {"Sf07", 16,
         "MB 0 1 2 3 5 6 7 MB 0 1 2 3 29 28 27 | 4 8 10 9 11 13 12 14 | 15 16 17 18 19 20 21 22 | "
         "24 "
         "25 26 27 28 29 30"},
        {"Sf08", 1, sf08SingleSlots()},
        {"Sf08", 5,
         "MB 0 1 2 3 | 4 5 6 7 8 | 9 10 11 12 13 | 14 15 16 17 18 | 19 20 21 22 24 | 25 26 27 28 "
         "29 "
         "| 30"},
        {"Sf08", 8,
         "MB 0 1 2 3 4 5 6 | 7 8 9 10 11 12 13 14 | 15 16 17 18 19 20 21 22 | 24 25 26 27 28 29 "
         "30"},
        {"Sf08", 16,
         "MB 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 | 15 16 17 18 19 20 21 22 24 25 26 27 28 29 30"},
    };
    return tables;
}

class PageTablesTest : public ::testing::Test {
protected:
    // Parses the resource for each test, then opens the host and builds a KCVm process, so page
    // entries are checked against the names the bridge really produced.
    void SetUp() override {
        text = resourceText();
        std::string error;
        auto parsed = tessarine::parsePageTables(text, &error);
        ASSERT_TRUE(parsed.has_value()) << error;
        tables = *parsed;
        // The control names the bridge builds, read through the host.
        library = openHost(ADAPTER_REAL_WRAPPER);
        ASSERT_NE(library, nullptr);
        auto process = library->createProcess(library->typeIndex(code("KCVm")), 44100);
        ASSERT_NE(process, nullptr);
        // Control numbers start at 1. Only the text before the first newline is kept, because
        // table IDs are compared with that first line alone.
        for (std::int32_t n = 1; n <= process->controlCount(); ++n) {
            const std::string name = process->controlInfo(n).name;
            firstLines.push_back(name.substr(0, name.find('\n')));
        }
        // With 43 controls, index 0 is the master bypass and parameter p sits at index p + 1.
        ASSERT_EQ(firstLines.size(), 43u);
    }
    // The control a table entry names: its first name line, or " " for an empty slot.
    std::string idOf(const std::string& token) const {
        if (token == "-") return " ";
        if (token == "MB") return firstLines[0];
        // A parameter number n maps to index n + 1, so "4" gives firstLines[5], which the first
        // test expects to be "4:  Drive ". std::stoi throws on any other token that is not a
        // number.
        return firstLines[static_cast<std::size_t>(std::stoi(token)) + 1];
    }

    std::string text;
    tessarine::PageTables tables;
    std::unique_ptr<tessarine::PlugInLibrary> library;
    std::vector<std::string> firstLines;
};

}  // namespace

TEST_F(PageTablesTest, EveryPageListsItsControlsInOrderByTheNamesTheBridgeBuilds) {
    EXPECT_EQ(firstLines[0], "Master Bypass");
    EXPECT_EQ(firstLines[5], "4:  Drive ");
    ASSERT_EQ(tables.layouts.size(), 1u);
    const auto& layout = tables.layouts[0];
    EXPECT_EQ(layout.name, "PageTable 1");
    ASSERT_EQ(layout.tables.size(), expectedTables().size());
    const std::set<std::string> created(firstLines.begin(), firstLines.end());
    for (std::size_t t = 0; t < layout.tables.size(); ++t) {
        const auto& table = layout.tables[t];
        const Expected& expected = expectedTables()[t];
        SCOPED_TRACE(std::string(expected.type) + "/" + std::to_string(expected.size));
        EXPECT_EQ(table.type, expected.type);
        EXPECT_EQ(table.pageSize, expected.size);
        // Starts with one empty page, and each "|" opens the next, so a string with k bars gives k
        // + 1 pages.
        std::vector<std::vector<std::string>> pages(1);
        std::istringstream tokens(expected.pages);
        for (std::string token; tokens >> token;) {
            if (token == "|")
                pages.emplace_back();
            else
                pages.back().push_back(idOf(token));
        }
        ASSERT_EQ(table.pages.size(), pages.size());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            // Page numbers in the file are 1-based and consecutive.
            EXPECT_EQ(table.pages[p].number, static_cast<int>(p) + 1);
            EXPECT_EQ(table.pages[p].ids, pages[p]) << "page " << p + 1;
            // Every non-empty slot must name a control the bridge built, so a renamed parameter
            // fails here even if the expected strings were changed to match.
            for (const std::string& id : table.pages[p].ids)
                EXPECT_TRUE(id == " " || created.count(id) == 1) << "\"" << id << "\"";
        }
    }
    // Index 7 is the Sf08 page-size-1 table built by sf08SingleSlots.
    EXPECT_EQ(layout.tables[7].pages.size(), 43u);
}

TEST_F(PageTablesTest, ShortNamesCoverEveryControlInIdOrder) {
    ASSERT_EQ(tables.controls.size(), 43u);
    std::vector<std::string> ids, sorted(firstLines);
    for (const auto& control : tables.controls) ids.push_back(control.id);
    // std::sort on std::string compares bytes, giving the order the file must list its controls
    // in. Equality also means each control appears exactly as often as it is built, with nothing
    // extra.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ids, sorted);  // every control the bridge builds, byte order
    for (const auto& control : tables.controls) {
        SCOPED_TRACE(control.id);
        for (const auto& name : control.names) {
            EXPECT_EQ(name.type, "Sf08");
            // Widths below 3 are exempt from the length rule: width 1 holds "MBYP" and "0:".
            if (name.width >= 3) {
                EXPECT_EQ(name.text.size(), static_cast<std::size_t>(name.width));
            }
        }
    }
    auto namesOf = [&](const std::string& id) {
        std::vector<std::pair<int, std::string>> names;
        for (const auto& control : tables.controls)
            if (control.id == id)
                for (const auto& name : control.names) names.emplace_back(name.width, name.text);
        return names;
    };
    using Names = std::vector<std::pair<int, std::string>>;
    // Names are compared in file order as (width, text) pairs.
    EXPECT_EQ(namesOf("Master Bypass"), (Names{{1, "MBYP"}, {8, "Mstr Byp"}}));
    EXPECT_EQ(namesOf("0:  Process "), (Names{{1, "0:"}, {3, " Pr"}, {5, " Proc"}}));
    EXPECT_EQ(namesOf("10:  HighFreq "), (Names{{1, "10"}, {3, " Hi"}, {5, " HigF"}}));
    EXPECT_EQ(namesOf("22:  MeterType "), (Names{{1, "22"}, {3, " Me"}, {5, " MetT"}}));
    EXPECT_EQ(namesOf("30:  L R "), (Names{{1, "30"}, {3, " L "}, {5, " L R "}}));
    // Controls named "-" carry only a width-1 name.
    EXPECT_EQ(namesOf("23: -"), (Names{{1, "-"}}));
    EXPECT_EQ(namesOf("41: -"), (Names{{1, "-"}}));
}

TEST_F(PageTablesTest, OnlyTheRealTimeVariantsAreDescribed) {
    // Only two plug-ins are described, so the offline type has no entry; KCVm is listed before
    // KCVs.
    ASSERT_EQ(tables.plugins.size(), 2u);
    EXPECT_EQ(tables.version, "0.0.0.6");
    const std::pair<const char*, const char*> expected[] = {
        {"KCVm", "KYT Calorvane2 2 -> 2 by Kytheral"},
        {"KCVs", "KYT Calorvane2 1 -> 1 by Kytheral"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& plugin = tables.plugins[i];
        EXPECT_EQ(plugin.manID, "KYTa");
        EXPECT_EQ(plugin.prodID, "KCv2");
        EXPECT_EQ(plugin.plugID, expected[i].first);
        EXPECT_EQ(plugin.description, expected[i].second);
        EXPECT_EQ(plugin.layout, "PageTable 1");
        // Each described plug-in's code is looked up in the host and must be a real-time type
        // there.
        const int type = library->typeIndex(code(i == 0 ? "KCVm" : "KCVs"));
        ASSERT_GE(type, 0);
        EXPECT_EQ(library->types()[static_cast<std::size_t>(type)].form, kTessFormRealTime);
    }
}

TEST_F(PageTablesTest, TheTextIsLaidOutAsTheHostExpects) {
    // rfind at position 0 matches only at the start, so this checks that the exact XML declaration
    // and its CRLF open the text.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>\r\n", 0),
              0u);
    // CRLF line ends only, ASCII only, no terminating zero.
    std::size_t lines = 0;
    // One pass checks that every byte is below 0x80 and nonzero, and that each '\n' follows a
    // '\r'; the line count only labels failures.
    for (std::size_t i = 0; i < text.size(); ++i) {
        ASSERT_LT(static_cast<unsigned char>(text[i]), 0x80u);
        ASSERT_NE(text[i], 0);
        if (text[i] == '\n') {
            ASSERT_GT(i, 0u);
            ASSERT_EQ(text[i - 1], '\r') << "line " << lines + 1;
            ++lines;
        }
    }
    // The last line must also end in CRLF, since the loop below drops the final character of each
    // line as its '\r'.
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    // Indented one tab per level; the closing tags of these elements carry their attributes
    // again in a comment; attribute values in single quotes.
    const std::regex start(R"(^(\t*)<(\w+)((?: \w+='[^']*')*)>)");
    // start captures the leading tabs, the element name and the attribute list, each attribute
    // being a space, a name and a single-quoted value; close matches a closing tag at the end of a
    // line, with an optional comment whose text is group 2.
    const std::regex close(R"(</(\w+)>(?:<!--(.*)-->)?$)");
    const std::set<std::string> commented = {"Plugin", "Page", "PageTable", "PTLayout", "Ctrl"};
    // Stack of open elements; the attribute text is stored without its leading space so it can
    // equal the closing comment's text.
    std::vector<std::pair<std::string, std::string>> open;  // name, attributes
    // Skips the declaration line.
    std::istringstream stream(text.substr(text.find("\r\n") + 2));
    int checkedComments = 0;
    for (std::string line; std::getline(stream, line);) {
        line.pop_back();  // the '\r'
        std::smatch match;
        const bool opens = std::regex_search(line, match, start);
        const std::size_t tabs = line.find_first_not_of('\t');
        // A line that opens an element is indented by the current depth. Any other line closes the
        // innermost open element and is indented one less than the stack size, because that
        // element is still on the stack.
        if (opens) {
            EXPECT_EQ(tabs, open.size()) << line;
            open.emplace_back(match[2], match[3].str().empty() ? "" : match[3].str().substr(1));
        } else {
            EXPECT_EQ(tabs + 1, open.size()) << line;
        }
        // An element opened and closed on one line, such as an ID, is pushed and popped in the
        // same pass of the loop.
        if (std::regex_search(line, match, close)) {
            ASSERT_FALSE(open.empty());
            EXPECT_EQ(match[1], open.back().first) << line;
            // Closing tags of the listed elements must repeat the opening attributes exactly in
            // their comment; all other closing tags must have no comment.
            if (commented.count(match[1]) != 0) {
                EXPECT_EQ(match[2], open.back().second) << line;
                ++checkedComments;
            } else {
                EXPECT_FALSE(match[2].matched) << line;
            }
            open.pop_back();
        }
    }
    EXPECT_TRUE(open.empty());
    // 2 plug-ins, 1 layout, 11 tables, 6 + 4 + 1 + 2 + 4 + 8 + 4 + 43 + 7 + 4 + 2 pages, 43
    // controls.
    EXPECT_EQ(checkedComments, 2 + 1 + 11 + 85 + 43);
}

TEST(PageTablesXml, MalformedTextIsRefusedWithAReason) {
    // Empty text, an unclosed element, a mismatched close, an unquoted attribute, an unknown
    // entity, two roots and an unterminated comment must each fail with a non-empty reason.
    const char* const bad[] = {"",
                               "<PageTables>",
                               "<PageTables></Page>",
                               "<A b=c></A>",
                               "<A>&nope;</A>",
                               "<A></A><B></B>",
                               "<A><!-- open</A>"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(tessarine::parseXml(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    // A well-formed document with the wrong root is refused by the page-table reader.
    EXPECT_FALSE(tessarine::parsePageTables("<Other/>", &error).has_value());
    // Two IDs on a page of size 1 are refused, with a reason that names the overflow.
    EXPECT_FALSE(tessarine::parsePageTables(
                     "<PageTables><PageTableLayouts><PTLayout><PageTable type='x' pgsz='1'><Page "
                     "num='1'><ID>a</ID><ID>b</ID></Page></PageTable></PTLayout></"
                     "PageTableLayouts></PageTables>",
                     &error)
                     .has_value());
    EXPECT_NE(error.find("more than its size"), std::string::npos) << error;
}
