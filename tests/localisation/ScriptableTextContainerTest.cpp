/*
 * Exercises a text container through its whole cycle: loading a language file into numbered texts,
 * refusing bad files, exporting the texts and unloading. A load finds the file from the language
 * id, gives each text the entry whose number it holds and records the id as the current language.
 * That recorded id decides whether a later load is skipped, so several tests first bring the
 * container into a known language. Most outcomes are checked twice, in the texts and in the
 * captured log.
 */
#include "localisation/ScriptableTextContainer.h"

#include "localisation/LanguageFiles.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velkar {
namespace {

using testing::Language;
using testing::LanguageFolder;
using testing::Text;

// The result follows the order of the container's list and not the entry numbers, so a test can
// tell the two apart.
std::vector<std::string> TextsOf(const ScriptableTextContainer& container) {
    std::vector<std::string> texts;
    for (const auto& text : container.scriptableTexts) texts.push_back(text->textData);
    return texts;
}

class ContainerLoad : public ::testing::Test {
protected:
    ContainerLoad() {
        container.scriptableTexts = {Text(0, "Play"), Text(1, "Shop"), Text(2, "Settings")};
        // Two languages share the id de so that a lookup by id has a duplicate to choose from.
        container.languagesSos = {Language("en"), Language("de"), Language("de")};
    }
    LanguageFolder folder;
    ScriptableTextContainer container;
    engine::Log::Capture log;
};

TEST_F(ContainerLoad, PoursEntriesIntoTextsByNumberAndLogsTheLanguage) {
    folder.WriteEntries("de", {"Spielen", "Laden", "Einstellungen"});
    // The first and last texts swap entry numbers. Position 0 now asks for entry 2 and must
    // receive "Einstellungen", which would fail if entries were handed out by position.
    container.scriptableTexts[0]->numberInXML = 2;
    container.scriptableTexts[2]->numberInXML = 0;
    container.LoadTextFromXML(*container.languagesSos[1]);
    EXPECT_EQ(TextsOf(container), (std::vector<std::string>{"Einstellungen", "Laden", "Spielen"}));
    EXPECT_EQ(container.currentLanguage, "de");
    const std::vector<engine::Log::Line> lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "LoadTextFromXML: de-CC");
    EXPECT_EQ(lines[1].text, "LoadTextFromXML: de");
}

TEST_F(ContainerLoad, CommentFirstFileGivesTheFirstElementToEntryOne) {
    // The comment inside the root takes a number of its own: it is entry 0, A is entry 1 and B is
    // entry 2. The line breaks that WriteEntries puts between elements take none, since its first
    // element is still entry 0.
    folder.Write("de", "<lokalizacija><!-- translators: keep it short --><recenica>A</recenica><recenica>B</recenica></lokalizacija>");
    container.scriptableTexts = {Text(1, "x"), Text(2, "y"), Text(0, "z")};
    container.LoadTextFromXML(*container.languagesSos[1]);
    EXPECT_EQ(TextsOf(container), (std::vector<std::string>{"A", "B", " translators: keep it short "}));
}

TEST_F(ContainerLoad, TwoTextsWithOneEntryNumberGetTheSameText) {
    folder.WriteEntries("de", {"Spielen", "Laden &amp; Kaufen"});
    container.scriptableTexts = {Text(1, "a"), Text(0, "b"), Text(1, "c")};
    container.LoadTextFromXML(*container.languagesSos[1]);
    EXPECT_EQ(TextsOf(container), (std::vector<std::string>{"Laden & Kaufen", "Spielen", "Laden & Kaufen"}));
}

// A text of more lines than any screen shows keeps its first ones, whatever its line breaks are,
// and the log names the file; texts within the cap are kept whole.
TEST_F(ContainerLoad, ATextPastTheLineCapKeepsItsFirstLines) {
    std::string lines;
    // This is about 500,000 bytes, far past the line cap but still under the 1048576 bytes allowed
    // for a file, so the line cap is what gets tested.
    for (int i = 0; i < 100000; ++i) lines += "line\n";
    std::string windowsLines;
    // The carriage return is written as a character reference because an XML parser may turn a raw
    // one before a line feed into a plain line feed. The loaded text then holds real "\r\n"
    // breaks.
    for (int i = 0; i < 100; ++i) windowsLines += "w&#13;\n";
    std::string exactlyAtTheCap;
    for (int i = 0; i < 64; ++i) exactlyAtTheCap += "edge\n";
    folder.WriteEntries("de", {lines, windowsLines, exactlyAtTheCap});
    container.LoadTextFromXML(*container.languagesSos[1]);
    std::string first64;
    // A shortened text loses the break after its last kept line: 64 lines are joined by 63 breaks.
    for (int i = 0; i < 64; ++i) first64 += i == 0 ? "line" : "\nline";
    std::string firstWindows64;
    for (int i = 0; i < 64; ++i) firstWindows64 += i == 0 ? "w" : "\r\nw";
    EXPECT_EQ(container.scriptableTexts[0]->textData, first64);
    EXPECT_EQ(container.scriptableTexts[1]->textData, firstWindows64);
    EXPECT_EQ(container.scriptableTexts[2]->textData, exactlyAtTheCap);
    const std::string file = "Language file " + ScriptableTextContainer::FileOf("de");
    EXPECT_TRUE(log.Contains(file + ": entry 0 has more than 64 lines; only the first 64 are kept"));
    EXPECT_TRUE(log.Contains(file + ": entry 1 has more than 64 lines; only the first 64 are kept"));
    EXPECT_FALSE(log.ContainsPart("entry 2 has"));
}

TEST_F(ContainerLoad, TheSameLanguageTwiceIsSkipped) {
    folder.WriteEntries("de", {"Spielen", "Laden", "Einstellungen"});
    container.LoadTextFromXML(*container.languagesSos[1]);
    // The file changes between the two loads, so a first text that still reads "Spielen" proves
    // the second load did not apply it.
    folder.WriteEntries("de", {"changed", "changed", "changed"});
    log.Clear();
    container.LoadTextFromXML(*container.languagesSos[1]);
    EXPECT_TRUE(log.Contains("language already set"));
    EXPECT_EQ(container.scriptableTexts[0]->textData, "Spielen");
}

TEST_F(ContainerLoad, ByNameTakesTheFirstLanguageWithThatIdAndIgnoresUnknownNames) {
    folder.WriteEntries("de", {"Spielen", "Laden", "Einstellungen"});
    // With its own country code the second de entry would show up in the log if it were the one
    // chosen.
    container.languagesSos[2]->countryCode = "second";
    container.LoadTextFromXMLString("de");
    EXPECT_TRUE(log.Contains("LoadTextFromXMLString: de"));
    EXPECT_TRUE(log.Contains("LoadTextFromXML: de-CC"));
    EXPECT_FALSE(log.Contains("LoadTextFromXML: second"));
    EXPECT_EQ(container.currentLanguage, "de");

    log.Clear();
    container.LoadTextFromXMLString("fr");
    // The single line is the one that announces the request. An unknown id never gets as far as
    // LoadTextFromXML, which would log lines of its own.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("LoadTextFromXMLString: fr"));
    EXPECT_EQ(container.currentLanguage, "de");
}

// One way for a language file to be unusable: make puts it in place for de, and reasonPart must
// appear in the error line.
struct BadFile {
    const char* name;
    std::function<void(const LanguageFolder&)> make;
    const char* reasonPart;
};
// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// raw bytes of the struct.
inline void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class ContainerBadFiles : public ::testing::TestWithParam<BadFile> {};

// A bad file changes nothing, says which file and why, and does not block the language: once the
// file is mended the same language loads.
TEST_P(ContainerBadFiles, ChangesNothingAndTheLanguageLoadsOnceMended) {
    const BadFile& c = GetParam();
    LanguageFolder folder;
    ScriptableTextContainer container;
    container.scriptableTexts = {Text(0, "Play"), Text(1, "Shop"), Text(2, "Settings")};
    const auto en = Language("en");
    folder.WriteEntries("en", {"Play", "Shop", "Settings"});
    // A good load comes first so that there are texts and a current language to preserve. With an
    // empty language, a failed load that cleared it would go unnoticed.
    container.LoadTextFromXML(*en);
    const auto de = Language("de");
    c.make(folder);
    engine::Log::Capture log;
    container.LoadTextFromXML(*de);
    EXPECT_EQ(TextsOf(container), (std::vector<std::string>{"Play", "Shop", "Settings"}));
    EXPECT_EQ(container.currentLanguage, "en");
    // Stays false if no error was logged at all, which the check after the loop reports. Inside
    // the loop each error line has to name the file, give the reason and say that the texts are
    // unchanged.
    bool named = false;
    for (const engine::Log::Line& line : log.Lines()) {
        if (line.level != engine::Log::Level::Error) continue;
        const std::string text = folder.Dir().Without(line.text);
        named = text.find("Language file Localization/Interface/de.xml not loaded: ") == 0 &&
                text.find(c.reasonPart) != std::string::npos && text.find("every text stays as it was") != std::string::npos;
        EXPECT_TRUE(named) << text;
    }
    EXPECT_TRUE(named) << "no error line";

    // remove_all copes with every case: the path may be a file, a folder, or not there at all,
    // which it does not treat as an error.
    std::filesystem::remove_all(folder.PathOf("de"));
    folder.WriteEntries("de", {"Spielen", "Laden", "Einstellungen"});
    // This load is not skipped as a repeat because the failed one left en as the current language.
    container.LoadTextFromXML(*de);
    EXPECT_EQ(TextsOf(container), (std::vector<std::string>{"Spielen", "Laden", "Einstellungen"}));
    EXPECT_EQ(container.currentLanguage, "de");
}

// Deep(2) gives <l><b><b></b></b></l>. At a depth of 100000 the text is 700007 bytes, below the
// file size limit, so the refusal has to come from the nesting.
std::string Deep(int depth) {
    std::string text = "<l>";
    for (int i = 0; i < depth; ++i) text += "<b>";
    for (int i = 0; i < depth; ++i) text += "</b>";
    return text + "</l>";
}

// A declaration or comment ahead of the root leaves the file with 0 entries, even though three r
// elements follow. With two entries, numbered 0 and 1, the text that asks for entry 2 is the one
// reported. In the invalid UTF-8 case the literal is split after \xE4 because the hex escape would
// otherwise take in the letters d and e.
INSTANTIATE_TEST_SUITE_P(
    Files, ContainerBadFiles,
    ::testing::Values(
        BadFile{"missing", [](const LanguageFolder&) {}, "it does not exist"},
        BadFile{"empty", [](const LanguageFolder& f) { f.Write("de", ""); }, "it is empty"},
        BadFile{"notXml", [](const LanguageFolder& f) { f.Write("de", "Spielen;Laden;<Einstellungen"); }, "it is not XML"},
        BadFile{"declarationBeforeRoot",
                [](const LanguageFolder& f) { f.Write("de", "<?xml version=\"1.0\"?><l><r>a</r><r>b</r><r>c</r></l>"); },
                "text 0 is entry 0 but the file has 0 entries"},
        BadFile{"commentBeforeRoot",
                [](const LanguageFolder& f) { f.Write("de", "<!-- de --><l><r>a</r><r>b</r><r>c</r></l>"); },
                "but the file has 0 entries"},
        BadFile{"entryBeyondTheEntries", [](const LanguageFolder& f) { f.WriteEntries("de", {"Spielen", "Laden"}); },
                "text 2 is entry 2 but the file has 2 entries"},
        BadFile{"invalidUtf8", [](const LanguageFolder& f) { f.WriteEntries("de", {"Spielen", "L\xE4" "den", "x"}); },
                "it is not UTF-8 text"},
        BadFile{"fiftyMegabytes",
                [](const LanguageFolder& f) {
                    { std::ofstream create(f.PathOf("de")); }
                    // The inner braces close the stream before the file is resized. 50u << 20 is
                    // 52428800 bytes, fifty times the limit, reached without writing any content.
                    std::filesystem::resize_file(f.PathOf("de"), 50u << 20);
                },
                "larger than the 1048576 bytes allowed"},
        BadFile{"deeplyNested", [](const LanguageFolder& f) { f.Write("de", Deep(100000)); }, "nested deeper than 16 levels"},
        BadFile{"aFolderInItsPlace",
                [](const LanguageFolder& f) { std::filesystem::create_directories(f.PathOf("de")); },
                "not a regular file"}));

TEST(ContainerLanguageIds, AnIdThatIsNoPlainFileNameIsRefused) {
    LanguageFolder folder;
    folder.Write("de", "<l><r>x</r></l>");
    ScriptableTextContainer container;
    container.scriptableTexts = {Text(0, "Play")};
    // The first id leads back to the very file written above, so only a check on the id itself can
    // keep its text x out. The others try a parent folder, a trailing line break and an absolute
    // path.
    for (const char* id : {"../Interface/de", "de/..", "de.xml\n", "/etc/passwd"}) {
        engine::Log::Capture log;
        container.LoadTextFromXML(*Language(id));
        EXPECT_TRUE(log.ContainsPart("the language id may only hold letters, digits")) << id;
        EXPECT_EQ(container.scriptableTexts[0]->textData, "Play");
    }
}

// Each text's entry number equals its position, so Catalogue(3) holds "text 0" to "text 2" under
// the numbers 0 to 2.
std::shared_ptr<ScriptableTextContainer> Catalogue(int count) {
    auto container = std::make_shared<ScriptableTextContainer>();
    for (int i = 0; i < count; ++i) container->scriptableTexts.push_back(Text(i, "text " + std::to_string(i)));
    return container;
}

TEST(ContainerExports, XmlExportHoldsTheEntriesFromPositionHundredOn) {
    const auto container = Catalogue(103);
    engine::Log::Capture log;
    const std::string xml = container->CreateXMLFromTexts();
    // The first hundred positions are left out, so 103 texts give three elements, with ids 100 to
    // 102.
    EXPECT_EQ(xml, "<lokalizacija>\n"
                   "<recenica velicina=\"1.0\" id=\"100\">text 100</recenica>\n"
                   "<recenica velicina=\"1.0\" id=\"101\">text 101</recenica>\n"
                   "<recenica velicina=\"1.0\" id=\"102\">text 102</recenica>\n"
                   "</lokalizacija>");
    EXPECT_TRUE(log.Contains(xml));
    // Exactly 100 texts leave nothing to export, and the root element is still written.
    EXPECT_EQ(Catalogue(100)->CreateXMLFromTexts(), "<lokalizacija>\n</lokalizacija>");
}

TEST(ContainerExports, XmlExportOfMarkupLoadsBackToTheSameTexts) {
    const auto container = Catalogue(102);
    container->scriptableTexts[100]->textData = "Gems < 10 & \"no\" <b>ads</b>";
    container->scriptableTexts[101]->textData = "Line one\nline two";
    LanguageFolder folder;
    folder.Write("xx", container->CreateXMLFromTexts());
    ScriptableTextContainer reader;
    // The exported ids are 100 and 101, yet the reader asks for 0 and 1. Loading counts the
    // elements in file order and does not look at the id attribute.
    reader.scriptableTexts = {Text(0, ""), Text(1, "")};
    reader.LoadTextFromXML(*Language("xx"));
    EXPECT_EQ(TextsOf(reader), (std::vector<std::string>{"Gems < 10 & \"no\" <b>ads</b>", "Line one\nline two"}));
}

TEST(ContainerExports, OneColumnExportPutsASpaceForEachLineBreak) {
    const auto container = Catalogue(3);
    container->scriptableTexts[0]->textData = "Game\nover";
    container->scriptableTexts[1]->textData = "Two\r\nlines\rhere";
    container->scriptableTexts[2]->textData = "";
    engine::Log::Capture log;
    const std::string csv = container->CreateCSVFromTexts();
    // A "\r\n" pair counts as one break and gives one space. Each text ends its row with a line
    // feed and one more closes the export, so the empty third text accounts for the second of the
    // last three line feeds.
    EXPECT_EQ(csv, "Game over\nTwo lines here\n\n\n");
    EXPECT_TRUE(log.Contains(csv));
}

TEST(ContainerUnload, ForgetsTheLanguageSoItLoadsAgain) {
    LanguageFolder folder;
    folder.WriteEntries("de", {"Spielen"});
    ScriptableTextContainer container;
    container.scriptableTexts = {Text(0, "Play")};
    container.LoadTextFromXML(*Language("de"));
    engine::Log::Capture log;
    container.Unload();
    EXPECT_EQ(container.currentLanguage, "");
    EXPECT_EQ(log.Lines().size(), 1u);
    // The text is put back by hand so that "Spielen" below can only come from the second load.
    // That load would be skipped if Unload had kept de as the current language.
    container.scriptableTexts[0]->textData = "Play";
    container.LoadTextFromXML(*Language("de"));
    EXPECT_EQ(container.scriptableTexts[0]->textData, "Spielen");
}

} // namespace
} // namespace velkar
