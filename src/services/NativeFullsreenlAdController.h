#pragma once
#include "platform/runtime/Component.h"

namespace velkar {

// The place of a full-screen native ad in the scene; the game loads none.
class NativeFullsreenlAdController final : public engine::Component {};

} // namespace velkar
