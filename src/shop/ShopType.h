#pragma once
#include "shop/BallName.h"

#include "platform/runtime/Component.h"

namespace velkar {

// Names the ball that a picture in the buy panel shows.
class ShopType final : public engine::Component {
public:
    BallName Name = BallName::Default;
};

} // namespace velkar
