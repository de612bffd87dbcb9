#pragma once
#include <functional>
#include <string>

namespace engine::sdk {

struct TokenReceivedEventArgs {
    std::string Token; // a credential: never logged whole
};

struct PushMessage {
    std::string From; // the sender field
    std::string Body;
};

struct MessageReceivedEventArgs {
    PushMessage Message;
};

// Push messages and the registration token that addresses them to this installation.
class PushMessagingSdk {
public:
    using TokenHandler = std::function<void(const void* sender, const TokenReceivedEventArgs&)>;
    using MessageHandler = std::function<void(const void* sender, const MessageReceivedEventArgs&)>;

    virtual ~PushMessagingSdk() = default;
    // Whether a token is requested on its own when the SDK starts.
    virtual void SetTokenRegistrationOnInitEnabled(bool enabled) = 0;
    // The notices arrive on threads of the SDK; the sender is the SDK itself.
    virtual void SubscribeTokenReceived(TokenHandler handler) = 0;
    virtual void SubscribeMessageReceived(MessageHandler handler) = 0;
};

} // namespace engine::sdk
