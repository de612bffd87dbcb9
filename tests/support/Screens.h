#pragma once
#include "core/GameValues.h"
#include "scenes/MenuPilot.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/Engine.h"

#include <string_view>

namespace velkar::testing {

// Whether the object of that name is on screen (it and all its parents active).
inline bool Shown(engine::Engine& e, std::string_view name) { return MenuPilot::Shown(e, name); }

// Clicks the control of that name as a player would: only when it is on screen. False when it is not.
inline bool Click(engine::Engine& e, std::string_view name) { return MenuPilot::Click(e, name); }

// An installation whose tutorial has been played, so that the start button starts runs.
inline void TutorialDone() { engine::PlayerPrefs::SetInt(GameValues::TutorialPassed, 1); }

} // namespace velkar::testing
