#include "platform/sdk/NotificationInbox.h"

#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/sdk/LocalNotifications.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Inbox = engine::sdk::NotificationInbox;
using engine::sdk::LocalNotifications;
namespace fs = std::filesystem;

namespace {

std::size_t FilesIn(const fs::path& folder) {
    std::error_code ec;
    return std::distance(fs::directory_iterator(folder, ec), fs::directory_iterator());
}

} // namespace

// Openings come out in the order they went in, each once; what no game could have written is
// refused with a log line and removed, so it is not read again and again.
TEST(NotificationInbox, OpeningsAreTakenInOrderOnceAndBadOnesAreRefused) {
    velkar_test::ScratchDir dir;
    const std::string folder = dir.Path().string();
    EXPECT_TRUE(Inbox::Take(folder).empty()) << "no inbox yet";
    ASSERT_EQ(Inbox::Deliver(folder, "FiftyGemsNotificationCallback"), "");
    ASSERT_EQ(Inbox::Deliver(folder, "24hNotificationCallback"), "");
    EXPECT_NE(Inbox::Deliver(folder, std::string(65, 'x')), "");
    EXPECT_NE(Inbox::Deliver(folder, "line\nbreak"), "");
    const fs::path inbox = dir.Path() / "opened-notifications";
    std::ofstream(inbox / "0-1-0.callback") << std::string(65, 'x');
    std::ofstream(inbox / "0-1-1.callback") << "escape\x1b[2J";
    std::ofstream(inbox / "unrelated.txt") << "left alone";
    engine::Log::Capture log;
    EXPECT_EQ(Inbox::Take(folder), (std::vector<std::string>{"FiftyGemsNotificationCallback", "24hNotificationCallback"}));
    std::size_t refused = 0;
    for (const auto& line : log.Lines()) refused += line.text.find("is refused") != std::string::npos;
    EXPECT_EQ(refused, 2u);
    EXPECT_EQ(FilesIn(inbox), 1u) << "only the unrelated file stays";
    EXPECT_TRUE(Inbox::Take(folder).empty());

    for (std::size_t i = 0; i < Inbox::MaxPerLook + 3; ++i) ASSERT_EQ(Inbox::Deliver(folder, "x" + std::to_string(i)), "");
    EXPECT_EQ(Inbox::Take(folder).size(), Inbox::MaxPerLook);
    EXPECT_EQ(Inbox::Take(folder), (std::vector<std::string>{"x16", "x17", "x18"}));
}

// An opening left while no game ran is the next start's, as if it had been started from the
// reminder; later ones are handed out one by one while the game runs.
TEST(NotificationInbox, TheGameTakesOpeningsAtItsStartAndWhileItRuns) {
    velkar_test::ScratchDir dir;
    const std::string folder = dir.Path().string();
    ASSERT_EQ(Inbox::Deliver(folder, "FiftyGemsNotificationCallback"), "");
    LocalNotifications::Config config;
    config.inboxDir = folder;
    LocalNotifications plugin(config);
    EXPECT_EQ(plugin.OpenedNotificationCallback(), "FiftyGemsNotificationCallback");
    EXPECT_EQ(plugin.TakeOpenedWhileRunning(), std::nullopt);
    ASSERT_EQ(Inbox::Deliver(folder, "UnlockNewBallNotificationCallback"), "");
    ASSERT_EQ(Inbox::Deliver(folder, "24hNotificationCallback"), "");
    plugin.ShowDue(engine::Clock::Now());
    EXPECT_EQ(plugin.OpenedNotificationCallback(), "FiftyGemsNotificationCallback");
    EXPECT_EQ(plugin.TakeOpenedWhileRunning(), "UnlockNewBallNotificationCallback");
    EXPECT_EQ(plugin.TakeOpenedWhileRunning(), "24hNotificationCallback");
    EXPECT_EQ(plugin.TakeOpenedWhileRunning(), std::nullopt);

    // Started from a reminder by the flag, an opening waiting in the inbox comes after it.
    ASSERT_EQ(Inbox::Deliver(folder, "24hNotificationCallback"), "");
    config.openedWith = "UnlockNewBallNotificationCallback";
    LocalNotifications flagged(config);
    EXPECT_EQ(flagged.OpenedNotificationCallback(), "UnlockNewBallNotificationCallback");
    EXPECT_EQ(flagged.TakeOpenedWhileRunning(), "24hNotificationCallback");
}
