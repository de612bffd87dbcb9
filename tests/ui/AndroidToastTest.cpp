/*
 * Posts short messages through Toast::Show or the AndroidToast bridge and reads them back as text,
 * as a message with its duration, or as draw items. The tests pass every time value in themselves,
 * so call order matters: the first read after a Show starts the display time, and later reads are
 * measured from it. The current toast is static state shared by all the tests, which is why the
 * fixture clears it both before and after each one.
 */
#include "ui/AndroidToast.h"

#include "platform/device/Toast.h"
#include "platform/device/ToastOverlay.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using velkar::AndroidToast;

namespace {

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override { Toast::Clear(); }
    void TearDown() override { Toast::Clear(); }
};

} // namespace

TEST_F(ToastTest, ShortAndLongToastsLastTheirRealTime) {
    const struct {
        // Length 0 gives the short time; the other values tried, the negative one included, give
        // the long time.
        int length;
        double lasts;
    } cases[] = {{0, 2.0}, {1, 3.5}, {-3, 3.5}};
    for (const auto& c : cases) {
        Toast::Show("No internet connection!", c.length);
        // Its time starts when it is first on screen, not when it was asked for.
        EXPECT_EQ(Toast::Current(100.0), "No internet connection!") << c.length;
        EXPECT_EQ(Toast::Current(100.0 + c.lasts - 0.01), "No internet connection!") << c.length;
        // The end is exclusive: a short toast first read at 100.0 is still there at 101.99 and
        // gone at 102.0.
        EXPECT_EQ(Toast::Current(100.0 + c.lasts), "") << c.length;
        // 100.0 lies inside the old display window, so the empty answer shows that the read at the
        // end dropped the message for good.
        EXPECT_EQ(Toast::Current(100.0), "") << "a finished toast does not come back";
    }
}

TEST_F(ToastTest, NewestMessageReplacesTheShownOneWithFreshTime) {
    Toast::Show("first", 0);
    EXPECT_EQ(Toast::Current(10.0), "first");
    Toast::Show("second", 0);
    EXPECT_EQ(Toast::Current(11.5), "second");
    // The second toast runs from its own first read, 11.5 to 13.5. Had it kept the start of the
    // first, 10.0, it would have ended at 12.0 and this read would be empty.
    EXPECT_EQ(Toast::Current(13.4), "second");
    EXPECT_EQ(Toast::Current(13.5), "");
}

TEST_F(ToastTest, InitialisedBridgeShowsThroughTheOverlay) {
    AndroidToast::Initialize();
    EXPECT_TRUE(AndroidToast::Initialized());
    EXPECT_TRUE(AndroidToast::AndroidObject().empty()) << "no Android here";
    AndroidToast::ShowToast("No internet connection!", 0);
    const std::optional<Toast::Shown> shown = Toast::Showing(5.0);
    // Stops the test here on an empty optional, since the next lines dereference it.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message, "No internet connection!");
    EXPECT_DOUBLE_EQ(shown->duration, 2.0);
}

TEST_F(ToastTest, OverlayDrawsARoundedBoxWithTheTextNearTheBottom) {
    DrawList empty;
    Toast::AppendTo(empty, 0.0);
    EXPECT_TRUE(empty.screen.empty());

    Toast::Show("No internet connection!", 0);
    DrawList list;
    list.canvasSize = {1080.0f, 1920.0f};
    // This first draw starts the display time, when the toast is still fully transparent. AppendTo
    // adds to the list without clearing it, so the draw one second later lands at indices 2 and 3,
    // box before text.
    Toast::AppendTo(list, 50.0);
    Toast::AppendTo(list, 51.0);
    ASSERT_EQ(list.screen.size(), 4u) << "box and text, for each of two frames";
    const ScreenItem& box = list.screen[2];
    const ScreenItem& text = list.screen[3];
    EXPECT_EQ(box.kind, ScreenItem::Kind::RoundedRect);
    EXPECT_EQ(text.kind, ScreenItem::Kind::Text);
    EXPECT_EQ(text.text, "No internet connection!");
    EXPECT_GT(box.cornerRadius, 0.0f);
    EXPECT_LT(box.color.r, 0.3f);
    // Y grows downwards: the box must start below 1344 of 1920 and still end above the bottom
    // edge.
    EXPECT_GT(box.position.y, 1920.0f * 0.7f);
    EXPECT_LT(box.position.y + box.size.y, 1920.0f);
    EXPECT_NEAR(box.position.x + box.size.x * 0.5f, 540.0f, 0.5f);
    // The text sits inside the box.
    EXPECT_GE(text.position.x, box.position.x);
    EXPECT_GE(text.position.y, box.position.y);
    EXPECT_LE(text.position.x + text.size.x, box.position.x + box.size.x);
    EXPECT_LE(text.position.y + text.size.y, box.position.y + box.size.y);
}

TEST_F(ToastTest, OverlayFadesInAndOut) {
    Toast::Show("fade", 0);
    auto alphaAt = [](double now) {
        DrawList list;
        Toast::AppendTo(list, now);
        // The last item is the text. -1 stands for nothing drawn, which keeps a finished toast
        // apart from one drawn with alpha 0.
        return list.screen.empty() ? -1.0f : list.screen.back().color.a;
    };
    // The calls run from left to right, and the one at 0.0 starts the toast, so each later time
    // equals its age.
    const float start = alphaAt(0.0), rising = alphaAt(0.07), full = alphaAt(1.0), falling = alphaAt(1.9);
    EXPECT_EQ(start, 0.0f);
    EXPECT_GT(rising, 0.0f);
    EXPECT_LT(rising, 1.0f);
    EXPECT_EQ(full, 1.0f);
    EXPECT_GT(falling, 0.0f);
    EXPECT_LT(falling, 1.0f);
    EXPECT_EQ(alphaAt(2.0), -1.0f);
}

TEST_F(ToastTest, LongMessageWrapsInsideTheCanvas) {
    const std::string message =
        "This message is far too long to fit on a single line of a phone screen, so it is wrapped";
    Toast::Show(message, 1);
    DrawList list;
    list.canvasSize = {1080.0f, 1920.0f};
    Toast::AppendTo(list, 0.5);
    ASSERT_EQ(list.screen.size(), 2u);
    const ScreenItem& box = list.screen[0];
    const std::string& text = list.screen[1].text;
    EXPECT_NE(text.find('\n'), std::string::npos);
    std::string unwrapped = text;
    // Turning each line break back into a space must restore the message exactly, so wrapping may
    // only swap spaces for breaks, never drop or add a character.
    for (char& c : unwrapped) c = c == '\n' ? ' ' : c;
    EXPECT_EQ(unwrapped, message);
    EXPECT_GT(box.position.x, 0.0f);
    EXPECT_LT(box.position.x + box.size.x, 1080.0f);
}
