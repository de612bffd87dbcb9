#pragma once
#include "shop/BallAsset.h"

#include <vector>

namespace engine {
class GameObject;
} // namespace engine

namespace velkar {

class Shop;
class UiController;

// Builds the shop's screens under `canvas` for a portrait phone (1080 x 1920): the shop panel with
// its ball and gem sections, their tabs, the ball grid's container and the gems-for-a-video button;
// the buy panel with one picture per ball of `catalogue`; the not-enough-gems panel with its video
// offer. Every control is bound to its handler on `ui`, and the scene references of `ui` and
// `shop` (sections, buy panel parts, grid container, the three button templates) are filled.
void BuildShopScreens(engine::GameObject& canvas, UiController& ui, Shop& shop, const std::vector<BallAsset>& catalogue);

} // namespace velkar
