/*
 * Builds a ball's ownership key and reads it; a value outside the enumeration yields the bare
 * prefix.
 */
#include "shop/BallOwnership.h"

#include "core/GameValues.h"

#include "platform/prefs/PlayerPrefs.h"

namespace velkar {

std::string OwnedKey(BallName ball) { return std::string(GameValues::OwnedBallKey) + std::string(ToString(ball)); }

bool IsOwned(BallName ball) { return engine::PlayerPrefs::GetInt(OwnedKey(ball), 0) == 1; }

} // namespace velkar
