/*
 * Builds the ball grid and passes gem-pack purchases between the buttons, the purchase manager and
 * the game manager. Each rebuild creates one entry per ball value and picks its button from stored
 * ownership and the current selection. Tapping an owned ball's button changes the selection and
 * rebuilds the grid, while a price button opens the buy panel. Gem packs travel by index:
 * StartPurchase sends it out, and PurchaseSuccesfull uses the same index to look up the gems to
 * credit.
 */
#include "shop/Shop.h"

#include "core/MainManager.h"
#include "services/FirebaseManager.h"
#include "shop/BallOwnership.h"
#include "shop/MyIAPManager.h"
#include "shop/ShopAssets.h"
#include "ui/UiController.h"

#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velkar {
namespace {

// The first text label of the object or of its descendants that are themselves switched on. The
// grid is built while the shop is hidden, so being shown on screen cannot be the test.
engine::Text* FirstLabel(engine::GameObject& object) {
    // Only descendants are tested for being switched on, so a switched-off root still yields its
    // own label. A switched-off child hides its whole subtree from the search.
    if (auto* own = object.GetComponent<engine::Text>()) return own;
    for (engine::Transform* child : object.transform().children()) {
        engine::GameObject& c = child->gameObject();
        if (!c.activeSelf()) continue;
        if (engine::Text* found = FirstLabel(c)) return found;
    }
    return nullptr;
}

// The gem packs by index: gems credited, the tap event and the success event.
struct GemPack {
    int gems;
    std::string_view tapEvent;
    std::string_view successEvent;
};
// The row position is the pack index, so reordering rows would credit the wrong amount: index 2
// credits 550 gems.
constexpr std::array<GemPack, 5> GemPacks = {{
    {100, "Inapp_100_diamonds_0_99_click", "Inapp_100_diamonds_0_99_purchased"},
    {250, "Inapp_250_diamonds_1_99_click", "Inapp_250_diamonds_1_99_purchased"},
    {550, "Inapp_550_diamonds_3_99_click", "Inapp_550_diamonds_3_99_purchased"},
    {900, "Inapp_900_diamonds_5_99_click", "Inapp_900_diamonds_5_99_purchased"},
    {1620, "Inapp_1620_diamonds_8_99_click", "Inapp_1620_diamonds_8_99_purchased"},
}};

// Gives null outside 0 to 4. An index of -1 fails the first comparison before the unsigned cast
// could turn it into a huge subscript.
const GemPack* PackAt(int index) {
    return index >= 0 && index < static_cast<int>(GemPacks.size()) ? &GemPacks[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace

void Shop::Initialize() {
    if (MyIAPManager* purchases = MyIAPManager::instance.get()) purchases->GetPrices();
    UpdateShop();
}

void Shop::StartPurchase(int purchaseIndex) {
    // Sent before the purchase manager is looked up, so the event counts taps, including those
    // that start no purchase.
    if (const GemPack* pack = PackAt(purchaseIndex)) FirebaseManager::CustomEvent(std::string(pack->tapEvent));
    MyIAPManager* purchases = MyIAPManager::instance.get();
    if (!purchases) {
        engine::Log::Error("StartPurchase: there is no purchase manager; nothing is bought");
        return;
    }
    purchases->BuyConsumable(purchaseIndex);
}

void Shop::PurchaseSuccesfull(int index) {
    engine::Log::Info("PurchaseSuccesfull: " + std::to_string(index));
    const GemPack* pack = PackAt(index);
    MainManager* manager = MainManager::Instance.get();
    // An unknown index or an absent game manager credits nothing and sends no event. The caller
    // gets no result, so it has to check both beforehand if it must know.
    if (!pack || !manager) return;
    manager->IncreaseGems(pack->gems);
    FirebaseManager::CustomEvent(std::string(pack->successEvent));
}

void Shop::UpdateShop() {
    // Comes before the container test, so the preferences are flushed even when there is no grid
    // to build.
    engine::PlayerPrefs::Save();
    engine::Transform* content = BallSelectContent.get();
    if (!content) return;
    // Outside a frame a destroy frees at once and would change the list being walked.
    const std::vector<engine::Transform*> oldEntries = content->children();
    for (engine::Transform* child : oldEntries) engine::Destroy(&child->gameObject());
    engine::Engine& engine = gameObject().engine();
    // Walks the enum values rather than the catalogue, so a ball without a record still gets an
    // entry, filled from the empty record.
    for (int value = 0; value < BallNameCount; ++value) {
        const auto name = static_cast<BallName>(value);
        const BallAsset record = ShopAssets::Find(name);
        engine::GameObject* entry = engine.CreateObject(std::string(ToString(name)));
        engine::Transform& placed = entry->transform();
        placed.SetParent(content, false);
        const glm::vec3 at = placed.localPosition;
        placed.localPosition = {at.x, at.y, 0.0f};
        placed.localScale = glm::vec3(1.0f);
        placed.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        entry->AddComponent<engine::RectTransform>()->sizeDelta = {BallImageWidth, BallImageHeight};
        auto* image = entry->AddComponent<engine::Image>();
        image->shape = engine::Image::Shape::Mesh;
        image->raycastTarget = false;
        image->preserveAspect = true;
        if (record.ShopSprite) {
            image->unitVertices = record.ShopSprite->unitVertices;
            image->indices = record.ShopSprite->indices;
            image->vertexColors = record.ShopSprite->vertexColors;
        }

        const bool owned = IsOwned(name);
        // Both tests are needed: a selected ball that is not owned falls through to the price
        // button.
        if (owned && MainManager::SelectedBall() == record.Name) {
            if (SelectedButtonPrefab) engine.Instantiate(*SelectedButtonPrefab, placed);
            continue;
        }
        if (owned) {
            engine::GameObject* button = OwnedButtonPrefab ? engine.Instantiate(*OwnedButtonPrefab, placed) : nullptr;
            if (auto* b = button ? button->GetComponent<engine::Button>() : nullptr) {
                engine::Ref<Shop> shop(this);
                // The selection is set first so the rebuild already sees it. That rebuild also
                // destroys this button, which during a frame lasts until the frame ends.
                b->AddListener([shop, ball = record.Name] {
                    MainManager::SelectedBall(ball);
                    if (Shop* s = shop.get()) s->UpdateShop();
                });
            }
            continue;
        }
        engine::GameObject* button = PrizeButtonPrefab ? engine.Instantiate(*PrizeButtonPrefab, placed) : nullptr;
        // Without a button the entry stays in the grid with just its picture.
        if (!button) continue;
        if (auto* label = FirstLabel(*button)) label->text = std::to_string(record.Prize);
        if (auto* b = button->GetComponent<engine::Button>()) {
            engine::Ref<UiController> ui(gameObject().GetComponent<UiController>());
            // The record is captured by value, so the panel receives the ball as it was when the
            // grid was built.
            b->AddListener([ui, record] {
                if (UiController* u = ui.get()) u->ShowBuyItemPanel(record);
            });
        }
    }
}

} // namespace velkar
