#include "scenes/InterfaceTexts.h"

#include "localisation/LanguageFiles.h"
#include "support/GameFixture.h"

#include "localisation/LocalizeMe.h"
#include "scenes/MainScene.h"

#include "platform/device/AssetFiles.h"
#include "platform/files/XmlFile.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/FontSet.h"
#include "platform/runtime/GameObject.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/LeaderboardOverlay.h"
#include "platform/sdk/StoreSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PlatformTexts.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

using namespace velkar;

namespace {

// Where things end up on the canvas, as a player would measure them on a screenshot: each text's
// ink box (its widest line placed by its alignment, a font size high per line), each backing's
// rectangle and each picture's drawn square.
struct Box {
    glm::vec2 min{0.0f}, max{0.0f};
    bool Overlaps(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
    bool SideBySide(const Box& o) const { return min.y < o.max.y && o.min.y < max.y; }
    float GapTo(const Box& o) const { return std::max(o.min.x - max.x, min.x - o.max.x); }
};

std::string Show(const Box& b) {
    std::ostringstream out;
    out << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")";
    return out.str();
}

Box RectOf(const engine::GameObject& o) {
    const engine::RectTransform::Rect r = o.GetComponent<engine::RectTransform>()->CanvasRect();
    return {r.min, r.min + r.size};
}

using velkar::testing::FamilyOf;

// The widest value a label that the game writes at run time must hold.
const std::map<std::string, std::string> WidestValues = {
    {"ScoreText", "8888"},        {"IngameHighscoreText", "8888"}, {"GemsCountValue", "888888"},
    {"CurrentLevelText", "88"},   {"NextLevelText", "88"},         {"LevelProgressPercentage", "100%"},
    {"GameOverScoreText", "8888"}, {"HighscoreText", "8888"},      {"NewHighscoreText", "8888"},
    {"FinishedLevelText", "88"},  {"Seconds", "10"},               {"BuyPanelPrizeText", "750"},
    {"Price", "$8.99"},
};

class ScreenFit : public ::testing::Test {
protected:
    void SetUp() override {
        physics_ = std::make_unique<engine::PhysicsWorld>(engine_);
        RegisterMainScene(engine_, {});
        engine_.LoadScene(MainSceneIndex);
        engine_.Step(1.0f / 60.0f);
    }

    // The text a label shows in `language`: its catalogue entry from the shipped file, the widest
    // value for a label the game fills, or what it holds.
    std::string Shown(const engine::GameObject& o, const engine::Text& text, const LanguagesSO& language) {
        if (const auto* localize = o.GetComponent<LocalizeMe>(); localize && localize->textKontainer) {
            return Entries(language.languageID).at(static_cast<std::size_t>(localize->textKontainer->numberInXML));
        }
        // A grid button's price is in gems, a pack's in money.
        if (o.name == "Price" && o.transform().parent()->gameObject().name == "PrizeButton") return "750";
        if (const auto widest = WidestValues.find(o.name); widest != WidestValues.end()) return widest->second;
        if (o.name == "LevelGemsText") {
            std::string words = Entries(language.languageID).at(static_cast<std::size_t>(InterfaceText::GemsCollected));
            return words.replace(words.find("{gems}"), 6, "88");
        }
        return text.text;
    }

    const std::vector<std::string>& Entries(const std::string& id) {
        auto [at, fresh] = entries_.try_emplace(id);
        if (fresh) {
            at->second = engine::XmlFile::ReadEntries(engine::Assets::Root() + "/" +
                                                      ScriptableTextContainer::FileOf(id)).entries;
        }
        return at->second;
    }

    Box InkOf(const engine::GameObject& o, const engine::Text& text, const std::string& shown, engine::FontFamily family) {
        const Box rect = RectOf(o);
        const float width = static_cast<float>(
            fonts_.LineWidth(shown, static_cast<int>(std::lround(text.fontSize)), text.bold, family));
        const float lines = 1.0f + static_cast<float>(std::count(shown.begin(), shown.end(), '\n'));
        const glm::vec2 centre = (rect.min + rect.max) * 0.5f;
        float left = centre.x - width * 0.5f;
        if (text.alignment == engine::TextAlign::Left) left = rect.min.x;
        if (text.alignment == engine::TextAlign::Right) left = rect.max.x - width;
        const float half = text.fontSize * lines * 0.5f;
        return {{left, centre.y - half}, {left + width, centre.y + half}};
    }

    // The nearest element at or above `o` that draws a visible shape behind it, if any.
    static const engine::Image* BackingOf(const engine::GameObject& o, const engine::GameObject** holder) {
        for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
            const engine::Image* image = t->gameObject().GetComponent<engine::Image>();
            if (image && image->color.a > 0.0f && image->shape != engine::Image::Shape::Mesh &&
                t->gameObject().GetComponent<engine::RectTransform>()) {
                *holder = &t->gameObject();
                return image;
            }
        }
        return nullptr;
    }

    std::vector<const engine::GameObject*> TextObjects() const {
        std::vector<const engine::GameObject*> out;
        for (const std::unique_ptr<engine::GameObject>& o : engine_.Objects()) {
            if (o->GetComponent<engine::Text>() && o->GetComponent<engine::RectTransform>()) out.push_back(o.get());
        }
        return out;
    }

    velkar::testing::FreshInstall install_;
    engine::Engine engine_;
    std::unique_ptr<engine::PhysicsWorld> physics_;
    engine::FontSet fonts_;
    std::map<std::string, std::vector<std::string>> entries_;
};

// Room kept between a text and the rounded ends of a pill or the edges of a card.
float SidePadding(const engine::Image& backing, const Box& rect) {
    const float height = rect.max.y - rect.min.y;
    const float radius = std::min(backing.cornerRadius, height * 0.5f);
    return std::max(12.0f, radius * 0.5f);
}

// In every language, every text stays inside what it is drawn on: a button's or pill's rounded
// ends keep their padding, a circle holds the whole text, and a card or bar holds its labels.
TEST_F(ScreenFit, EveryTextStaysInsideItsBackingWithPadding) {
    for (const std::shared_ptr<LanguagesSO>& language : MakeLanguages()) {
        const engine::FontFamily family = FamilyOf(language->languageType);
        for (const engine::GameObject* o : TextObjects()) {
            const auto* text = o->GetComponent<engine::Text>();
            const std::string shown = Shown(*o, *text, *language);
            const engine::GameObject* holder = nullptr;
            const engine::Image* backing = BackingOf(*o, &holder);
            if (shown.empty() || text->wrap || !backing) continue;
            const Box ink = InkOf(*o, *text, shown, family);
            const Box rect = RectOf(*holder);
            const std::string where = language->languageID + " " + o->name + " on " + holder->name + ": \"" + shown +
                                      "\" " + Show(ink) + " in " + Show(rect);
            if (backing->shape == engine::Image::Shape::Circle) {
                const glm::vec2 centre = (rect.min + rect.max) * 0.5f;
                const float radius = std::min(rect.max.x - rect.min.x, rect.max.y - rect.min.y) * 0.5f;
                const glm::vec2 corner = glm::max(glm::abs(ink.min - centre), glm::abs(ink.max - centre));
                // The text's ink is mostly below its box's top corners, so the corners may graze the rim.
                EXPECT_LE(glm::length(corner), radius * 1.02f) << where;
                continue;
            }
            const float pad = SidePadding(*backing, rect);
            EXPECT_GE(ink.min.x, rect.min.x + pad) << where;
            EXPECT_LE(ink.max.x, rect.max.x - pad) << where;
            EXPECT_GE(ink.min.y, rect.min.y) << where;
            EXPECT_LE(ink.max.y, rect.max.y) << where;
        }
    }
}

// In every language, a picture or mark beside a text on the same button or pill keeps a gap to
// it, and two texts side by side there do not run into each other.
TEST_F(ScreenFit, IconsAndTextsOnOneBackingKeepAGap) {
    for (const std::shared_ptr<LanguagesSO>& language : MakeLanguages()) {
        const engine::FontFamily family = FamilyOf(language->languageType);
        struct Part {
            const engine::GameObject* object;
            Box box;
            float gap;
            bool text;
        };
        std::map<const engine::GameObject*, std::vector<Part>> byHolder;
        for (const engine::GameObject* o : TextObjects()) {
            const auto* text = o->GetComponent<engine::Text>();
            const std::string shown = Shown(*o, *text, *language);
            const engine::GameObject* holder = nullptr;
            if (shown.empty() || text->wrap || !BackingOf(*o, &holder)) continue;
            byHolder[holder].push_back({o, InkOf(*o, *text, shown, family), std::max(12.0f, text->fontSize * 0.25f), true});
        }
        for (const std::unique_ptr<engine::GameObject>& o : engine_.Objects()) {
            const auto* image = o->GetComponent<engine::Image>();
            const engine::GameObject* holder = nullptr;
            // Of the pictures held in one place only the one shown is active.
            if (!image || image->shape != engine::Image::Shape::Mesh || !o->activeSelf() ||
                !o->GetComponent<engine::RectTransform>() ||
                !o->transform().parent() || !BackingOf(o->transform().parent()->gameObject(), &holder)) {
                continue;
            }
            Box box = RectOf(*o);
            if (image->preserveAspect) {
                const glm::vec2 centre = (box.min + box.max) * 0.5f;
                const float half = std::min(box.max.x - box.min.x, box.max.y - box.min.y) * 0.5f;
                box = {centre - half, centre + half};
            }
            byHolder[holder].push_back({o.get(), box, 12.0f, false});
        }
        for (const auto& [holder, parts] : byHolder) {
            for (std::size_t i = 0; i < parts.size(); ++i) {
                for (std::size_t j = i + 1; j < parts.size(); ++j) {
                    const Part& a = parts[i];
                    const Part& b = parts[j];
                    if (!(a.text || b.text) || !a.box.SideBySide(b.box) || a.object->transform().parent() == &b.object->transform() ||
                        b.object->transform().parent() == &a.object->transform()) {
                        continue;
                    }
                    EXPECT_GE(a.box.GapTo(b.box), std::max(a.gap, b.gap))
                        << language->languageID << " on " << holder->name << ": " << a.object->name << " " << Show(a.box)
                        << " and " << b.object->name << " " << Show(b.box);
                }
            }
        }
    }
}

// During a run the level bar, the score, the best score and the gem count each keep their own
// place: no two of them overlap, whatever the language makes of the best score's caption.
TEST_F(ScreenFit, TheRunsCountersDoNotOverlap) {
    for (const std::shared_ptr<LanguagesSO>& language : MakeLanguages()) {
        const engine::FontFamily family = FamilyOf(language->languageType);
        std::vector<std::pair<std::string, Box>> shown;
        for (const char* name : {"ProgressBarBackground/Backing", "ScoreText", "GemsCountText"}) {
            std::string_view path(name);
            const engine::GameObject* o = engine_.Find(std::string(path.substr(path.rfind('/') + 1)), true);
            ASSERT_NE(o, nullptr) << name;
            shown.emplace_back(name, RectOf(*o));
        }
        for (const char* name : {"IngameHighscoreText", "IngameHighscoreCaption"}) {
            const engine::GameObject* o = engine_.Find(name, true);
            ASSERT_NE(o, nullptr) << name;
            const auto* text = o->GetComponent<engine::Text>();
            shown.emplace_back(name, InkOf(*o, *text, Shown(*o, *text, *language), family));
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(shown[i].second.Overlaps(shown[j].second))
                    << language->languageID << ": " << shown[i].first << " " << Show(shown[i].second) << " and "
                    << shown[j].first << " " << Show(shown[j].second);
            }
        }
    }
}

// A card that comes up over another screen hides what would seem to be offered beside it: the
// new ball's card the level's card and buttons, the rating card the start screen's title and play
// button.
TEST_F(ScreenFit, CardsCoverTheScreenBeneathThem) {
    struct Case {
        const char* panel;
        std::vector<std::pair<const char*, const char*>> covered; // a parent and its child
    };
    const Case cases[] = {
        {"LevelsPassedRewardPanel",
         {{"LevelPassedPanel", "Card"}, {"LevelPassedPanel", "DoubleLevelGemsButton"}, {"LevelPassedPanel", "NextLevelButton"}}},
        {"RateUsPanel", {{"StartingPanel", "Title"}, {"Canvas", "StartButton"}}},
    };
    for (const Case& c : cases) {
        const engine::GameObject* panel = engine_.Find(c.panel, true);
        ASSERT_NE(panel, nullptr) << c.panel;
        const Box card = RectOf(panel->transform().Find("Card")->gameObject());
        for (const auto& [parent, child] : c.covered) {
            const engine::Transform* beneath = engine_.Find(parent, true)->transform().Find(child);
            ASSERT_NE(beneath, nullptr) << child;
            // A title is as wide as its words, not its label.
            const engine::GameObject& o = beneath->gameObject();
            const auto* text = o.GetComponent<engine::Text>();
            const Box under = text && !o.GetComponent<engine::Image>() ? InkOf(o, *text, text->text, text->font) : RectOf(o);
            EXPECT_TRUE(card.min.x <= under.min.x && card.min.y <= under.min.y && under.max.x <= card.max.x &&
                        under.max.y <= card.max.y)
                << c.panel << "'s card " << Show(card) << " leaves out " << parent << "/" << child << " " << Show(under);
        }
    }
}

// In every language the words of the platform's screens, the ad in each of its states, the store
// sheet and the leaderboard, fit where they are drawn, and those on a button keep its padding.
TEST_F(ScreenFit, ThePlatformsScreensFitTheirWordsInEveryLanguage) {
    using engine::ScreenItem;
    for (const std::shared_ptr<LanguagesSO>& language : MakeLanguages()) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(engine::PlatformText::Count); ++i) {
            const auto word = static_cast<engine::PlatformText>(i);
            engine::PlatformTexts::Set(word, Entries(language->languageID).at(static_cast<std::size_t>(EntryOf(word))));
        }
        engine::PlatformTexts::SetFont(FamilyOf(language->languageType));

        engine::sdk::AdOverlay video(engine::sdk::AdOverlay::Kind::RewardedVideo, 15.0, {});
        engine::sdk::AdOverlay finished(engine::sdk::AdOverlay::Kind::RewardedVideo, 15.0, {});
        finished.Tick(0.0);
        finished.Tick(20.0);
        engine::sdk::AdOverlay left(engine::sdk::AdOverlay::Kind::Interstitial, 5.0, {});
        left.Answer("leave");
        engine::sdk::StoreSheet sheet({"Store", "1620 Gems", "$8.99"}, {});
        engine::sdk::LeaderboardOverlay board("Player", {{}, {{{"Player", 123456}}}}, {});
        const std::pair<const char*, engine::Overlay*> screens[] = {
            {"rewarded video", &video}, {"rewarded video done", &finished}, {"left interstitial", &left},
            {"store sheet", &sheet}, {"leaderboard", &board}};
        for (const auto& [name, overlay] : screens) {
            engine::DrawList list;
            overlay->Draw(list, 10.0);
            for (const ScreenItem& item : list.screen) {
                if (item.kind != ScreenItem::Kind::Text || item.wrap) continue;
                const bool onButton = std::any_of(list.screen.begin(), list.screen.end(), [&](const ScreenItem& b) {
                    return b.kind == ScreenItem::Kind::RoundedRect && b.position == item.position && b.size == item.size;
                });
                const float room = item.size.x - (onButton ? 2.0f * item.size.y * 0.25f : 0.0f);
                const int width = fonts_.LineWidth(item.text, static_cast<int>(std::lround(item.fontSize)), item.bold, item.font);
                EXPECT_LE(static_cast<float>(width), room)
                    << language->languageID << " " << name << ": \"" << item.text << "\"" << (onButton ? " on a button" : "");
            }
        }
    }
    engine::PlatformTexts::Reset();
}

} // namespace
