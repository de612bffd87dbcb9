#pragma once
#include "localisation/CustomFontType.h"

#include "platform/render/DrawList.h"

#include <string>

namespace velkar {

// One language the game can be played in.
struct LanguagesSO {
    std::string name;
    // The name of the language's file among the language files, and the value of the stored choice.
    std::string languageID;
    std::string countryCode;
    std::string nativeName;
    CustomFontType languageType = CustomFontType::regualar;
    bool isArab = false;
    bool isFarsi = false;
    engine::MeshRef langSprite;
};

} // namespace velkar
