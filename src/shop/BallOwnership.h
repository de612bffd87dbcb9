#pragma once
#include "shop/BallName.h"

#include <string>

namespace velkar {

// The preferences key that records a ball as owned: the owned-ball prefix followed by the ball's
// enumeration name, nothing between them.
std::string OwnedKey(BallName ball);
// Owned exactly when the stored value is 1; a missing key or any other value is not owned.
bool IsOwned(BallName ball);

} // namespace velkar
