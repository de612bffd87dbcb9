/*
 * Checks how the XML reader turns text and files into lists of entries or named strings, and what
 * it answers when it refuses. Two parameterised suites carry most of the cases: one hands texts
 * straight to ParseEntries and compares the entries, the other writes bytes to a scratch file,
 * goes through ReadEntries with limits per case and compares the state and part of the reason.
 * Separate tests cover the default size limit, the round trip through Escaped, and
 * ReadNamedStrings. The tests share no state; those that need a file make their own ScratchDir.
 */
#include "platform/files/XmlFile.h"

#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

namespace XmlFile = engine::XmlFile;
using State = XmlFile::XmlRead::State;
using velkar_test::ScratchDir;
using velkar_test::WriteBytes;

namespace {

// A level costs seven bytes and the innermost text one more, so Nested(100000) is 700001 bytes.
// That still fits the 1048576 bytes its case allows, which leaves the depth limit as the one that
// stops it.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    text += "x";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

struct EntriesCase {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes instead of its name.
inline void PrintTo(const EntriesCase& c, std::ostream* os) { *os << c.name; }

class XmlEntries : public ::testing::TestWithParam<EntriesCase> {};

TEST_P(XmlEntries, EveryChildNodeOfTheFirstNodeIsOneEntry) {
    const EntriesCase& c = GetParam();
    const XmlFile::EntriesRead read = XmlFile::ParseEntries(c.text);
    ASSERT_TRUE(read.Good()) << read.reason;
    EXPECT_EQ(read.entries, c.entries);
}

// Children of the root give entries in document order, whether element, loose text, CDATA or
// comment. Ids play no part: 5, 5, none and 0 still give x, y, z, w. Within an element, nested
// text and CDATA are joined and comments left out. Blank text between elements vanishes, while an
// element holding only blanks stays as an empty entry, so the positions after it do not shift.
INSTANTIATE_TEST_SUITE_P(
    Format, XmlEntries,
    ::testing::Values(
        EntriesCase{"plainEntries", "<lokalizacija>\n  <recenica velicina=\"1.0\" id=\"0\">Play</recenica>\n"
                                    "  <recenica velicina=\"1.0\" id=\"1\">Shop</recenica>\n</lokalizacija>",
                    {"Play", "Shop"}},
        EntriesCase{"commentFirstIsEntryZero", "<l><!-- note --><r>A</r><r>B</r></l>", {" note ", "A", "B"}},
        EntriesCase{"ampersandAsReferenceAndEntity", "<l><r>Tom &amp; Jerry</r><r>Tom &#38; Jerry</r><r>&#x26;</r></l>",
                    {"Tom & Jerry", "Tom & Jerry", "&"}},
        EntriesCase{"nestedMarkupJoined", "<l><r>Get <b>50 <i>gems</i></b> now<!-- c --></r></l>", {"Get 50 gems now"}},
        EntriesCase{"textAndCdataCount", "<l>loose<![CDATA[<raw> & ]]><r><![CDATA[a<b]]>c</r></l>",
                    {"loose", "<raw> & ", "a<bc"}},
        EntriesCase{"whitespaceOnlyDropped", "<l>\n\t <r>   </r>\n <r> keep  inner </r>\n</l>", {"", " keep  inner "}},
        EntriesCase{"idsMissingRepeatedOrOutOfOrder", "<l><r id=\"5\">x</r><r id=\"5\">y</r><r>z</r><r id=\"0\">w</r></l>",
                    {"x", "y", "z", "w"}},
        EntriesCase{"rootNameIrrelevant", "<anything><r>x</r></anything>", {"x"}},
        EntriesCase{"lineBreakKept", "<l><r>one\r\ntwo</r></l>", {"one\ntwo"}},
        EntriesCase{"utf8Text", "<l><r>\xE0\xB9\x80\xE0\xB8\xA5\xE0\xB9\x88\xE0\xB8\x99</r><r>\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4</r></l>",
                    {"\xE0\xB9\x80\xE0\xB8\xA5\xE0\xB9\x88\xE0\xB8\x99", "\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4"}},
        // Whatever comes first is the root, so a file that starts with a declaration or a comment
        // has no entries at all.
        EntriesCase{"declarationFirst", "<?xml version=\"1.0\"?>\n<l><r>A</r></l>", {}},
        EntriesCase{"commentBeforeRoot", "<!-- c -->\n<l><r>A</r></l>", {}}));

struct RefusalCase {
    const char* name;
    std::optional<std::string> text;  // nullopt: no file
    // Filled by position, bytes first and depth second: {1024, 4} allows 1024 bytes and 4 levels.
    // Cases with {} keep the defaults.
    XmlFile::Limits limits;
    State state;
    const char* reasonPart;
};
inline void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class XmlRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(XmlRefusals, RefusesPastALimitWithAReasonAndNoEntries) {
    const RefusalCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.File("file.xml");
    // With nullopt nothing is written, so the path names a missing file in a fresh directory.
    if (c.text) WriteBytes(path, *c.text);
    const XmlFile::EntriesRead read = XmlFile::ReadEntries(path, c.limits);
    EXPECT_EQ(read.state, c.state) << read.reason;
    EXPECT_NE(read.reason.find(c.reasonPart), std::string::npos) << read.reason;
    if (!read.Good()) {
        EXPECT_TRUE(read.entries.empty());
    }
}

// Byte positions count from 0: in invalidUtf8 the two opening tags take bytes 0 to 5, caf takes 6
// to 8, and the stray 0xE9 is byte 9. The depth limit is inclusive, as Nested(4) passes a limit of
// 4 and Nested(5) does not. The last case has 15 bytes against a limit of 14.
INSTANTIATE_TEST_SUITE_P(
    Files, XmlRefusals,
    ::testing::Values(
        RefusalCase{"missing", std::nullopt, {}, State::Missing, "does not exist"},
        RefusalCase{"empty", "", {}, State::Empty, "empty"},
        RefusalCase{"whitespaceOnly", " \n\t", {}, State::Empty, "empty"},
        RefusalCase{"notXml", "Play,Shop,Settings", {}, State::Empty, "no element"},
        RefusalCase{"brokenMarkup", "<l><r>A</l>", {}, State::NotXml, "is not XML ("},
        RefusalCase{"unclosed", "<l><r>A</r>", {}, State::NotXml, "at byte"},
        RefusalCase{"invalidUtf8", "<l><r>caf\xE9</r></l>", {}, State::NotUtf8, "not UTF-8 text (byte 9)"},
        RefusalCase{"surrogateInUtf8", "<l><r>\xED\xA0\x80</r></l>", {}, State::NotUtf8, "byte 6"},
        RefusalCase{"overlongUtf8", "<l><r>\xC0\xAF</r></l>", {}, State::NotUtf8, "byte 6"},
        RefusalCase{"atTheDepthCap", Nested(4), {1024, 4}, State::Good, ""},
        RefusalCase{"oneLevelTooDeep", Nested(5), {1024, 4}, State::TooDeep, "nested deeper than 4 levels"},
        RefusalCase{"hundredThousandDeep", Nested(100000), {1u << 20, 16}, State::TooDeep, "deeper than 16"},
        RefusalCase{"oneByteOverTheCap", "<l><r>A</r></l>", {14, 8}, State::TooLarge, "larger than the 14 bytes"}));

TEST(XmlFileSize, AFiftyMegabyteFileIsRefusedBeforeItIsRead) {
    ScratchDir dir;
    const std::string path = dir.File("huge.xml");
    { std::ofstream create(path); }
    // The block above has closed the empty file by now; growing it to 52428800 bytes takes no
    // buffer of that size here. ReadEntries gets no limits below, so its default applies.
    std::filesystem::resize_file(path, 50u << 20);
    const XmlFile::EntriesRead read = XmlFile::ReadEntries(path);
    EXPECT_EQ(read.state, State::TooLarge);
    EXPECT_NE(read.reason.find("larger than the 1048576 bytes allowed"), std::string::npos) << read.reason;
}

// Whatever a text holds, between tags it reads back as itself.
TEST(XmlEscaping, EscapedTextReadsBackUnchanged) {
    // Blanks, newlines and a lone carriage return would be dropped or normalised if written raw,
    // so Escaped has to write them in a form that survives parsing. The empty text must still
    // yield an entry, or the lists would differ in length.
    const std::vector<std::string> texts = {"a < b && c > d", "<recenica>x</recenica>", "&amp; stays literal",
                                            "]]> and <![CDATA[", "  padded  ", "   ", "\n", "cr\ronly",
                                            "line\nbreak", "\"quotes\" 'too'", ""};
    std::string file = "<l>";
    for (const std::string& text : texts) file += "<r>" + XmlFile::Escaped(text) + "</r>";
    file += "</l>";
    const XmlFile::EntriesRead read = XmlFile::ParseEntries(file);
    ASSERT_TRUE(read.Good()) << read.reason;
    EXPECT_EQ(read.entries, texts);
}

TEST(XmlNamedStrings, ReadsStringsByNameFirstOneCounting) {
    ScratchDir dir;
    const std::string path = dir.File("strings.xml");
    // Unlike with ParseEntries, a declaration ahead of the root does not hide the content. Four
    // elements carry three distinct names, hence the size of 3 below.
    WriteBytes(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                     "  <string name=\"language\">Korean</string>\n  <string name=\"empty\"></string>\n"
                     "  <string name=\"language\">Other</string>\n  <string name=\"amp\">R &amp; D</string>\n"
                     "</resources>");
    const XmlFile::NamedStringsRead read = XmlFile::ReadNamedStrings(path);
    ASSERT_TRUE(read.Good()) << read.reason;
    EXPECT_EQ(read.strings.at("language"), "Korean");
    EXPECT_EQ(read.strings.at("empty"), "");
    EXPECT_EQ(read.strings.at("amp"), "R & D");
    EXPECT_EQ(read.strings.size(), 3u);

    // Well-formed XML with another root gets the same state as broken markup; the reason tells the
    // two apart.
    WriteBytes(path, "<strings><string name=\"language\">Korean</string></strings>");
    const XmlFile::NamedStringsRead foreign = XmlFile::ReadNamedStrings(path);
    EXPECT_EQ(foreign.state, State::NotXml);
    EXPECT_NE(foreign.reason.find("no <resources> element"), std::string::npos) << foreign.reason;
}

} // namespace
