/*
 * Picks a splash logo by language and then runs a timed task that ends by setting a static flag on
 * InitManager. Start calls SetLogos, which asks the bridge for the language, maps the answer
 * through LogoFor and starts WaitSplashAnimation whether or not a logo was shown.
 */
#include "core/SplashLoader.h"

#include "core/InitManager.h"
#include "localisation/BrindleInternalCommunication.h"

#include "platform/log/Log.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Graphic.h"

namespace velkar {

void SplashLoader::Start() { SetLogos(); }

std::optional<std::size_t> SplashLoader::LogoFor(const std::optional<std::string>& language) {
    if (!language) return 0;
    if (*language == "Japanese") return 1;
    if (*language == "Korean") return 2;
    if (*language == "Vietnamese") return 3;
    // An empty answer shows no logo, while a missing one took entry 0 above; an unlisted language
    // such as "French" also ends at 0.
    if (language->empty()) return std::nullopt;
    return 0;
}

void SplashLoader::SetLogos() {
    std::optional<std::string> language;
    // Without a bridge the language stays unset, so LogoFor gives 0.
    if (BrindleInternalCommunication* bridge = BrindleInternalCommunication::instance.get()) {
        language = bridge->ReturnStringValueFromResources("language");
    }
    if (const std::optional<std::size_t> logo = LogoFor(language)) {
        if (*logo < logos.size() && logos[*logo]) {
            logos[*logo]->SetActive(true);
        } else {
            engine::Log::Warning("The splash has no logo number " + std::to_string(*logo));
        }
    }
    StartTask(&SplashLoader::WaitSplashAnimation, "WaitSplashAnimation");
}

engine::Task SplashLoader::WaitSplashAnimation() {
    co_await engine::WaitForSeconds{2.4f};
    if (loader) loader->SetActive(true);
    if (auto* picture = gameObject().GetComponent<engine::Image>()) picture->SetEnabled(false);
    co_await engine::WaitForSeconds{1.5f};
    InitManager::canLoadMainScene = true;
}

} // namespace velkar
