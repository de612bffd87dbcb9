#pragma once
#include "shop/BallAsset.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace velkar {

class Shop;
class UiController;

// Builds the screens of the main scene under `canvas` for a portrait phone (1080 x 1920): the
// shop's screens for `catalogue`, the score and gem labels, the start screen, the tutorial, the
// result panels and the prompts, named after the screen elements, with every control bound to its
// handler on `ui` (and `shop`), and fills their scene references. The level bar and the steering
// halves are the scene's own and go under the canvas before these.
void BuildMenuScreens(engine::GameObject& canvas, UiController& ui, Shop& shop, const std::vector<BallAsset>& catalogue);

} // namespace velkar
