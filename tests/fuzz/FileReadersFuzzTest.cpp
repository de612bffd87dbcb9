// Every kind of file the game reads, mutated from a small corpus and fed to the game's own reader
// for it. A crash, a sanitizer report or an exception that escapes a reader fails the pass. The
// mutants follow from fixed seeds: VELKAR_FUZZ_SEED and VELKAR_FUZZ_ROUNDS change the pass, and a
// failure names the kind, the round and the seed that made the mutant, so it can be made again.
#include "localisation/ScriptableTextContainer.h"
#include "scenes/TrackModuleData.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

#include "platform/device/AssetFiles.h"
#include "platform/device/StringResources.h"
#include "platform/device/Toast.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/render/FontSet.h"
#include "platform/render/TextCache.h"
#include "platform/runtime/Clock.h"
#include "platform/sdk/LocalAds.h"
#include "platform/sdk/LocalGamesService.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/LocalStore.h"
#include "platform/sdk/StoreLedger.h"
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Builds a table of file kinds, each with a seed file, a syntax and a feed function, and walks it
// in one test. For each kind the unchanged seed goes through the feed first; then a new mutator
// per round damages a copy of the seed and the same feed reads the result. The feeds work through
// process-wide state, such as the asset root, the settings and the preferences, which the fixture
// puts back at the end. What is being read is noted in one shared string before each read, so that
// both a caught exception and a dying process can name it.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The macro has to name the assets folder without a trailing slash: parent_path() of "x/assets/"
// is "x/assets", and the corpus would then be looked for inside the assets.
const fs::path Corpus = fs::path(VELKAR_SOURCE_ASSETS).parent_path() / "tests" / "fuzz" / "corpus";

// What is being read, for the sanitizers' last words: they end the process before the test can speak.
std::string& Current() {
    static std::string current;
    return current;
}

// The sanitizer's callback takes no arguments, so the text has to be in Current() before a read
// begins.
void SayWhatWasRead() { std::fprintf(stderr, "\nfuzz: the process died reading %s\n", Current().c_str()); }

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// which as a round count means that only the clean files are read.
uint64_t SeedFromEnvironment(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Values of every kind and at every edge, for the places a file holds one.
constexpr std::array<std::string_view, 22> JsonTokens = {
    "\"\"", "\"x\"", "0", "-1", "1.5", "7.0", "1e308", "-1e308", "2147483647", "2147483648", "-2147483649",
    "9223372036854775807", "9223372036854775808", "18446744073709551616", "true", "false", "null", "[]", "{}",
    "[[[[[[[[", "{\"format\":1}", "\"\\u0000\\ud800\""};
constexpr std::array<std::string_view, 14> XmlTokens = {
    "<a>", "</a>", "<recenica>", "</recenica>", "&amp;", "&#0;", "&#x10FFFF;", "&bogus;", "<![CDATA[", "]]>",
    "<!--", "-->", "<?xml version=\"1.0\"?>", "<string name=\"language\">"};
constexpr std::array<std::string_view, 16> ScriptTokens = {
    "\"", "\\", "\n", "\r\n", "\xEF\xBB\xBF", "wait 1e308\n", "wait nan\n", "frames 9223372036854775807\n",
    "hold left -1\n", "seed 18446744073709551616\n", "expect event x 99999999999999999999\n", "until context Start -5\n",
    "click \"a\\\"b\"\n", "# recorded\n", "recorded 0000\n", "\t"};
constexpr std::array<char, 21> Bytes = {'\0', '\xFF', '\x7F', '\x80', '"', '{', '}', '[', ']', ',', ':',
                                        '<', '>', '&', '\n', '\r', '\\', '\xC3', '\xE2', '\xF0', ' '};

enum class Syntax { Json, Xml, Script };

// Changes `text` in one to four places, as a damaged disk, a careless hand or an attacker would.
class Mutator {
public:
    Mutator(uint64_t seed, Syntax syntax, const std::vector<std::string>& others)
        : random_(seed), syntax_(syntax), others_(others) {}

    // Works on its own copy, so the seed stays whole for the next round. The changes build on each
    // other: a later one may hit what an earlier one put in, or undo it.
    std::string Mutate(std::string text) {
        const int changes = Pick(1, 4);
        for (int i = 0; i < changes; ++i) Change(text);
        return text;
    }

private:
    // Both ends are included, and low must not exceed high. The engine's numbers are fixed by the
    // C++ standard but the distribution's are not, so a seed makes the same mutant only with the
    // same standard library. Adding, dropping or reordering a draw changes what existing seeds
    // produce.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // May return text.size(), one past the last byte, so callers that index with the result clamp
    // it first.
    std::size_t At(const std::string& text) {
        return text.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, text.size())(random_);
    }
    std::string_view Token() {
        switch (syntax_) {
        case Syntax::Json: return JsonTokens[static_cast<std::size_t>(Pick(0, JsonTokens.size() - 1))];
        case Syntax::Xml: return XmlTokens[static_cast<std::size_t>(Pick(0, XmlTokens.size() - 1))];
        case Syntax::Script: return ScriptTokens[static_cast<std::size_t>(Pick(0, ScriptTokens.size() - 1))];
        }
        return {};
    }

    void Change(std::string& text) {
        // An earlier change can have cut or erased everything. The clamping below needs at least
        // one byte, since size() - 1 would wrap around on an empty text.
        if (text.empty()) {
            text = Token();
            return;
        }
        // JSON that still parses reaches the checks behind the parser: one value in the tree
        // becomes one of another kind, or of a size no file of the game has.
        if (syntax_ == Syntax::Json && Pick(0, 1) == 0 && ReplaceNode(text)) return;
        const std::size_t at = std::min(At(text), text.size() - 1);
        // The span stays inside the text: with 10 bytes and at = 7 it is 3 at most, however large
        // the draw.
        const std::size_t span = std::min<std::size_t>(static_cast<std::size_t>(Pick(1, 24)), text.size() - at);
        switch (Pick(0, 9)) {
        // Flips a single bit: '1' (0x31) becomes '0' with bit 0 and '9' with bit 3.
        case 0: text[at] = static_cast<char>(text[at] ^ (1 << Pick(0, 7))); break;
        case 1: text[at] = Bytes[static_cast<std::size_t>(Pick(0, Bytes.size() - 1))]; break;
        case 2: text.erase(at, span); break;
        case 3: text.insert(at, text.substr(at, span)); break;
        case 4: text.insert(at, Token()); break;
        // Cuts the file off here, as an unfinished write would. With at = 0 nothing is left, and
        // the next change starts from a token.
        case 5: text.resize(at); break;
        case 6: {
            // A piece repeated until it crowds the file: lines, markers, entries, reminders.
            const std::string piece = text.substr(at, span);
            std::string crowd;
            // The piece has 24 bytes at most, so 3000 copies add up to 72000 bytes.
            for (int n = Pick(2, 3000); n > 0 && crowd.size() < (200u << 10); --n) crowd += piece;
            text.insert(at, crowd);
            break;
        }
        case 7: {
            // The list holds the seeds of every kind, this one's included, so script lines can
            // land in XML or JSON in a script. It must not be empty, because Pick(0, -1) is not a
            // valid range.
            const std::string& other = others_[static_cast<std::size_t>(Pick(0, static_cast<int>(others_.size()) - 1))];
            if (other.empty()) break;
            const std::size_t from = std::min(At(other), other.size() - 1);
            text.replace(at, span, other.substr(from, static_cast<std::size_t>(Pick(1, 64))));
            break;
        }
        // Cases 8 and 9 both end here, which gives this change two chances in ten.
        default: ReplaceValue(text, at); break;
        }
    }

    bool ReplaceNode(std::string& text) {
        // With exceptions turned off, a failed parse comes back as a discarded value instead of a
        // throw. The parser also refuses broken UTF-8, on which dump() below would throw.
        nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
        if (tree.is_discarded()) return false;
        // Lists the whole tree breadth first, root included: {"a":[1,2]} gives the object, the
        // array, 1 and 2, each with one chance in four. The loop goes by index because push_back
        // may move the vector's storage. The pointers stay good because the tree is not altered
        // until one node has been picked.
        std::vector<nlohmann::json*> nodes{&tree};
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i]->is_structured()) {
                for (auto& child : *nodes[i]) nodes.push_back(&child);
            }
        }
        nlohmann::json& node = *nodes[static_cast<std::size_t>(Pick(0, static_cast<int>(nodes.size()) - 1))];
        switch (Pick(0, 13)) {
        case 0: node = 1; break;
        case 1: node = -1; break;
        case 2: node = 1.5; break;
        case 3: node = "x"; break;
        case 4: node = true; break;
        case 5: node = nullptr; break;
        case 6: node = nlohmann::json::array(); break;
        case 7: node = nlohmann::json::object(); break;
        case 8: node = 2147483648LL; break;
        case 9: node = std::numeric_limits<uint64_t>::max(); break;
        case 10: node = std::numeric_limits<int64_t>::min(); break;
        case 11: node = std::string(static_cast<std::size_t>(Pick(100, 5000)), 'w'); break;
        // Both elements are copies of the old node, made before it is overwritten, so the value
        // ends up one list deeper than its reader expects.
        case 12: node = nlohmann::json::array({node, node}); break;
        default: {
            // The node many times over, where a list of them is read.
            nlohmann::json crowd = nlohmann::json::array();
            for (int n = Pick(2, 3000); n > 0; --n) crowd.push_back(node);
            node = std::move(crowd);
            break;
        }
        }
        // Indented or on one line, by chance. Either way the text is written anew, with the
        // original spacing gone and object keys in sorted order.
        text = tree.dump(Pick(0, 1) ? 2 : -1);
        return true;
    }

    // The value after the next name (JSON), the next text between tags (XML) or the rest of the
    // next word (scripts) becomes another one, often of another kind.
    void ReplaceValue(std::string& text, std::size_t at) {
        const char* opener = syntax_ == Syntax::Json ? ":[," : syntax_ == Syntax::Xml ? ">" : " ";
        const char* closers = syntax_ == Syntax::Json ? ",}]" : syntax_ == Syntax::Xml ? "<" : " \n";
        const std::size_t begin = text.find_first_of(opener, at);
        if (begin == std::string::npos) return;
        std::size_t end = text.find_first_of(closers, begin + 1);
        if (end == std::string::npos) end = text.size();
        // A value that opens a list or an object goes whole only when it is short.
        if (end - begin > 200) end = begin + 1;
        text.replace(begin + 1, end - begin - 1, Token());
    }

    std::mt19937_64 random_;
    Syntax syntax_;
    // Only a reference: the list has to outlive the mutator. The test's seeds do, as each mutator
    // is a temporary.
    const std::vector<std::string>& others_;
};

// One kind of file: its seed, where the game finds it and how the game reads it.
struct Kind {
    const char* name;
    fs::path seedFile;
    Syntax syntax;
    // Puts the bytes where the game reads this kind from, under `dir`, and reads them as the game does.
    std::function<void(const velkar_test::ScratchDir& dir, const std::string& bytes)> feed;
};

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    velkar_test::WriteBytes(path.string(), bytes);
}

// The feeds that draw text keep a reference to `fonts`, so it has to outlive the returned list.
std::vector<Kind> Kinds(engine::FontSet& fonts) {
    const fs::path assets = VELKAR_SOURCE_ASSETS;
    auto drawn = [&fonts](const std::string& text) {
        // A new cache for each text, so that one mutant's entries cannot answer for the next.
        engine::TextCache cache(nullptr, fonts);
        cache.Get(text, 24, false, 0xFFFFFFFFu, engine::TextAlign::Center);
        cache.Get(text, 24, true, 0xFFFFFFFFu, engine::TextAlign::Left, 300);
    };
    return {
        {"preferences", Corpus / "prefs.json", Syntax::Json,
         [](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             Write(dir.File("prefs.json"), bytes);
             // The order matters: the value set here is saved together with whatever was taken
             // from the mutant, so writing it back is tried as well. Closing lets the next round
             // open its own file.
             engine::PlayerPrefs::Open(dir.File("prefs.json"));
             engine::PlayerPrefs::GetInt("CurrentLevel");
             engine::PlayerPrefs::GetString("TimeOfFirstEntry");
             engine::PlayerPrefs::SetInt("VelkarGemsAmount", 7);
             engine::PlayerPrefs::Save();
             engine::PlayerPrefs::Close();
         }},
        {"user settings", Corpus / "settings.json", Syntax::Json,
         [assets](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             Write(dir.File("settings.json"), bytes);
             // The real shipped settings lie underneath and only the user's file is mutated. The
             // three configs then take their values from what was just loaded.
             engine::Settings::Load((assets / "settings.json").string(), dir.File("settings.json"));
             engine::sdk::LocalGamesServiceConfig::FromSettings();
             engine::sdk::LocalAdsConfig::FromSettings();
             engine::sdk::LocalStoreConfig::FromSettings();
         }},
        {"shipped settings", assets / "settings.json", Syntax::Json,
         [](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             Write(dir.File("shipped.json"), bytes);
             // The empty second path means no user file, so the mutant stands alone here.
             engine::Settings::Load(dir.File("shipped.json"), {});
             engine::sdk::LocalGamesServiceConfig::FromSettings();
             engine::sdk::LocalAdsConfig::FromSettings();
             engine::sdk::LocalStoreConfig::FromSettings();
         }},
        {"reminders", Corpus / "reminders.json", Syntax::Json,
         [](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             Write(dir.File("reminders.json"), bytes);
             engine::sdk::LocalNotifications::Config config;
             config.file = dir.File("reminders.json");
             engine::sdk::LocalNotifications plugin(config);
             plugin.Listing(engine::Clock::Now());
             engine::sdk::Notification n;
             n.id = plugin.GenerateNotificationId();
             n.title = "Fuzz";
             // Only sending may fail with a runtime_error. The constructor and the listing stand
             // outside the try, so whatever they throw reaches the test, and so does a JSON
             // library exception from sending, which is not a runtime_error.
             try {
                 plugin.SendNotification(n, 1h);
             } catch (const std::runtime_error&) {
                 // Too many kept, or the folder refused: a reason the game reports, not a fault.
             }
         }},
        {"games profile", Corpus / "games-service.json", Syntax::Json,
         [](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             Write(dir.File("games-service.json"), bytes);
             engine::sdk::LocalGamesServiceConfig config;
             config.stateFile = dir.File("games-service.json");
             engine::sdk::LocalGamesService service(config);
             service.Scores("TESTGAMESIDS000013");
             service.Progress("TESTGAMESIDS000011");
         }},
        {"store ledger", Corpus / "store-ledger.json", Syntax::Json,
         [](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             Write(dir.File("store-ledger.json"), bytes);
             engine::sdk::StoreLedger ledger(dir.File("store-ledger.json"));
             // The ledger is loaded before the new entry is added, so adding has to work on top of
             // whatever the mutant left.
             ledger.Load();
             ledger.AddOwed({"T-FUZZ-1", "com.example.velkar.gems100"});
         }},
        {"track module", Corpus / "module.json", Syntax::Json,
         [assets](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             for (const char* name : {"00_start.json", "01_finish.json", "02_plain.json"}) {
                 // The folder lasts for all rounds of the kind, and copy_file throws when its
                 // target exists. Without this check the second round would fail before it read
                 // anything.
                 if (!fs::exists(dir.Path() / "track" / name)) {
                     fs::create_directories(dir.Path() / "track");
                     fs::copy_file(assets / "track" / name, dir.Path() / "track" / name);
                 }
             }
             // The mutant is listed after three intact modules, so the loader meets it among files
             // it can use.
             Write(dir.Path() / "track" / "modules.json",
                   R"({"modules":["00_start.json","01_finish.json","02_plain.json","fuzzed.json"]})");
             Write(dir.Path() / "track" / "fuzzed.json", bytes);
             engine::Assets::SetRoot(dir.Path().string());
             velkar::LoadTrackModules();
         }},
        {"language texts", Corpus / "language.xml", Syntax::Xml,
         [drawn](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             // The "de" here and the languageID below have to match, or the container would look
             // for a file other than the mutant.
             Write(dir.Path() / velkar::ScriptableTextContainer::FileOf("de"), bytes);
             engine::Assets::SetRoot(dir.Path().string());
             velkar::ScriptableTextContainer container;
             for (int i = 0; i < 6; ++i) {
                 container.scriptableTexts.push_back(std::make_shared<velkar::ScriptableText>());
                 container.scriptableTexts.back()->SetData(i, "text");
             }
             auto language = std::make_shared<velkar::LanguagesSO>();
             language->languageID = "de";
             container.languagesSos = {language};
             container.LoadTextFromXML(*language);
             for (const auto& text : container.scriptableTexts) drawn(text->textData);
         }},
        {"string resources", Corpus / "strings.xml", Syntax::Xml,
         [drawn](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             Write(dir.Path() / "android" / "res" / "values" / "strings.xml", bytes);
             engine::Assets::SetRoot(dir.Path().string());
             for (const char* key : {"language", "logo"}) {
                 // A mutant may have lost the key, so only a value that was found is drawn.
                 if (const auto value = engine::StringResources::GetStringValueByKey(key, "de_DE.UTF-8")) drawn(*value);
             }
         }},
        {"script", Corpus / "script.play", Syntax::Script,
         [](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             Write(dir.File("script.play"), bytes);
             const velkar::script::Parsed parsed = velkar::script::Load(dir.File("script.play"), velkar::script::ScreenContextNames());
             // Only a script that parsed goes on to the check. The recording kind below differs in
             // its seed and in passing true here.
             if (parsed.ok()) velkar::script::CheckRecording(parsed.script, false);
         }},
        {"recording", Corpus / "recording.play", Syntax::Script,
         [](const velkar_test::ScratchDir& dir, const std::string& bytes) {
             Write(dir.File("recording.play"), bytes);
             const velkar::script::Parsed parsed =
                 velkar::script::Load(dir.File("recording.play"), velkar::script::ScreenContextNames());
             if (parsed.ok()) velkar::script::CheckRecording(parsed.script, true);
         }},
    };
}

class FileReadersFuzz : public ::testing::Test {
protected:
    FileReadersFuzz() : previousRoot_(engine::Assets::Root()) {
        engine::Log::SetStderr(false);
        // The symbol is weak: without a sanitizer in the build its address is null, and calling it
        // would crash.
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SayWhatWasRead);
    }
    // Runs after a failed assertion too. Later tests in the same process would otherwise find the
    // asset root in a deleted scratch folder and the settings of the last mutant. Preferences are
    // closed here because a throw in the feed skips its own Close().
    ~FileReadersFuzz() override {
        engine::Log::SetStderr(true);
        engine::Assets::SetRoot(previousRoot_);
        engine::PlayerPrefs::Close();
        engine::Settings::Load((fs::path(VELKAR_SOURCE_ASSETS) / "settings.json").string(), {});
        engine::Toast::Clear();
        // The death callback stays registered after this test, so a later crash must not be blamed
        // on the last mutant.
        Current() = "nothing";
    }

private:
    std::string previousRoot_;
};

// The corpus is read whole and clean first, so that the mutants start from files that reach every
// part of their reader; then every mutant is read, none of them may crash or throw.
TEST_F(FileReadersFuzz, MutantsOfEveryFileKindAreReadWithoutAFault) {
    const uint64_t baseSeed = SeedFromEnvironment("VELKAR_FUZZ_SEED", 20270104);
    const uint64_t rounds = SeedFromEnvironment("VELKAR_FUZZ_ROUNDS", 200);
    engine::FontSet fonts;
    const std::vector<Kind> kinds = Kinds(fonts);
    std::vector<std::string> seeds;
    // Kept in the order of `kinds`, so that index k fits both. All are read up front because a
    // mutator may borrow from any of them.
    for (const Kind& kind : kinds) seeds.push_back(velkar_test::ReadBytes(kind.seedFile.string()));

    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const Kind& kind = kinds[k];
        SCOPED_TRACE(kind.name);
        // An absent or empty seed ends the whole test, with the remaining kinds unread.
        ASSERT_FALSE(seeds[k].empty()) << kind.seedFile;
        {
            // The clean read has its own folder and log capture, both gone before the first
            // mutant. Warnings count against the clean file only; a mutant may cause as many as it
            // likes.
            velkar_test::ScratchDir dir;
            engine::Log::Capture log;
            Current() = std::string("the clean ") + kind.name + " file";
            kind.feed(dir, seeds[k]);
            for (const engine::Log::Line& line : log.Lines()) {
                EXPECT_LT(line.level, engine::Log::Level::Warning) << "the clean file: " << line.text;
            }
        }
        // A sanitizer that ends the process may not say what was read; the last mutant stays here.
        velkar_test::ScratchDir dir;
        std::fprintf(stderr, "fuzz: %llu %s mutants, each read from %s\n", static_cast<unsigned long long>(rounds), kind.name,
                     dir.Path().c_str());
        for (uint64_t round = 0; round < rounds; ++round) {
            // Each mutant depends on its own seed and not on the rounds before it. With base 1, k
            // = 2 and round 5 the seed is 1000003 + 200006 + 5 = 1200014. Kinds do not share seeds
            // while rounds stay within 100003. Since k is the place in the list, moving a kind
            // changes its mutants.
            const uint64_t seed = baseSeed * 1000003u + k * 100003u + round;
            const std::string mutant = Mutator(seed, kind.syntax, seeds).Mutate(seeds[k]);
            Current() = std::string("a ") + kind.name + " mutant (round " + std::to_string(round) + ", VELKAR_FUZZ_SEED=" +
                        std::to_string(baseSeed) + ", mutant seed " + std::to_string(seed) + ") kept in " + dir.Path().string();
            try {
                kind.feed(dir, mutant);
            } catch (const std::exception& e) {
                // Does not stop the test, so one pass reports every mutant that threw.
                ADD_FAILURE() << "reading " << Current() << " threw: " << e.what();
            } catch (...) {
                ADD_FAILURE() << "reading " << Current() << " threw something that is not an exception";
            }
        }
    }
}

} // namespace
