// Naming one object of several that share a name: by the object it sits in, or by its place.
#include "script/ObjectPath.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using velkar::script::FindByPath;
using velkar::script::PathTo;

// The main scene's shape where it matters: the ball in play is made before the shop's grid and
// bears the name of a grid entry; two grid entries share a name; a destroyed entry is still there.
class ObjectPathTest : public ::testing::Test {
protected:
    ObjectPathTest() {
        Add("Default");
        Add("Value", Add("ScorePanel"));
        engine::GameObject* grid = Add("Grid");
        for (const char* ball : {"Gone", "Default", "Cat", "Twin", "Twin"}) {
            engine::GameObject* entry = Add(ball, grid);
            Add(entry->name == "Default" ? "SelectedButton" : "PrizeButton", entry);
        }
        Add("PrizeButton");
        engine.Destroy(engine.Find("Gone", true));
    }
    engine::GameObject* Add(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject* object = engine.CreateObject(name);
        if (parent) object->transform().SetParent(&parent->transform(), false);
        return object;
    }
    // The `n`-th live object (from 1) of that name in creation order.
    engine::GameObject* Nth(const std::string& name, int n) {
        for (const auto& object : engine.Objects()) {
            if (!object->IsDestroyed() && object->name == name && --n == 0) return object.get();
        }
        return nullptr;
    }
    engine::Engine engine;
};

} // namespace

TEST_F(ObjectPathTest, APathFindsTheObjectThatAPlayerMeans) {
    engine::GameObject* catPrize = &Nth("Cat", 1)->transform().children().front()->gameObject();
    engine::GameObject* secondTwinPrize = &Nth("Twin", 2)->transform().children().front()->gameObject();
    engine::GameObject* selected = &Nth("Default", 2)->transform().children().front()->gameObject();
    const std::map<std::string, engine::GameObject*> cases{
        {"Cat/PrizeButton", catPrize},
        // The ball in play is the first Default; its grid entry is the one holding the button.
        {"Default/SelectedButton", selected},
        {"Default", Nth("Default", 1)},
        {"Default[2]/SelectedButton", selected},
        {"Default[1]/SelectedButton", nullptr},
        {"PrizeButton", catPrize},
        {"PrizeButton[3]", secondTwinPrize},
        {"PrizeButton[4]", Nth("PrizeButton", 4)},
        {"PrizeButton[5]", nullptr},
        {"Grid/PrizeButton[3]", secondTwinPrize},
        {"Twin[2]/PrizeButton", secondTwinPrize},
        {"Grid/Twin[2]/PrizeButton", secondTwinPrize},
        {"ScorePanel/Value", Nth("Value", 1)},
        {"Gone/PrizeButton", nullptr},
        {"Lion/PrizeButton", nullptr},
        {"PrizeButton[0]", nullptr},
        {"PrizeButton[x]", nullptr},
        {"PrizeButton[]", nullptr},
        {"[2]", nullptr},
        {"Grid//Cat", nullptr},
        {"Cat/", nullptr},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(FindByPath(engine, path), expected) << path;
}

// A recording names each object so that its replay finds that same one, and as plainly as it can.
TEST_F(ObjectPathTest, EveryObjectHasAPathThatLeadsBackToIt) {
    for (const auto& object : engine.Objects()) {
        if (object->IsDestroyed()) continue;
        const std::string path = PathTo(engine, *object);
        EXPECT_EQ(FindByPath(engine, path), object.get()) << object->name << " as " << path;
    }
    EXPECT_EQ(PathTo(engine, *Nth("Cat", 1)), "Cat");
    EXPECT_EQ(PathTo(engine, Nth("Cat", 1)->transform().children().front()->gameObject()), "Cat/PrizeButton");
    EXPECT_EQ(PathTo(engine, Nth("Twin", 2)->transform().children().front()->gameObject()), "Grid/PrizeButton[3]");
    EXPECT_EQ(PathTo(engine, *Nth("PrizeButton", 4)), "PrizeButton[4]");
}
