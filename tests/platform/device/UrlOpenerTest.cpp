#include "platform/device/ChildProcess.h"
#include "platform/device/Toast.h"
#include "platform/device/UrlOpener.h"

#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/ui/PlatformTexts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace {

class UrlOpenerTest : public ::testing::Test {
protected:
    // The toast is checked in English, whatever language a scene built earlier handed over.
    UrlOpenerTest() {
        Toast::Clear();
        PlatformTexts::Reset();
    }
    ~UrlOpenerTest() override {
        UrlOpener::SetProgram("xdg-open");
        Toast::Clear();
    }
    // A handler that writes each argument it got on a line of its own, then exits with `status`.
    std::string Handler(int status) const {
        const std::string script = dir.File("handler" + std::to_string(status));
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << dir.File("args")
                              << "\nexit " << status << "\n";
        ::chmod(script.c_str(), 0755);
        return script;
    }
    std::vector<std::string> Args() const {
        std::ifstream in(dir.File("args"));
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }
    velkar_test::ScratchDir dir;
};

TEST(UrlOpenerForms, OnlyHttpsLinksWithAHostAndNoBlanksAreLinks) {
    struct Case {
        const char* url;
        bool link;
    };
    const Case cases[] = {
        {"https://example.com/store/apps/details?id=com.example.velkar", true},
        {"https://example.com", true},
        {"https://a.example/;$(id)`x`", true}, // odd, but only ever an argument
        {"http://example.com", false},
        {"HTTPS://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://?q", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n", false},
        {"https://example.com/\x7f", false},
        {"file:///etc/passwd", false},
        {"-https://example.com", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlOpener::IsHttpsUrl(c.url), c.link) << c.url;
}

// The link reaches the handler as its one argument, shell characters and all, and no shell runs it.
TEST_F(UrlOpenerTest, TheLinkIsTheHandlersOnlyArgument) {
    UrlOpener::SetProgram(Handler(0));
    const std::string link = "https://example.com/a;touch " + dir.File("pwned");
    // A blank is not allowed in a link; the same with $IFS is, and stays text.
    const std::string hostile = "https://example.com/a;touch${IFS}" + dir.File("pwned") + "$(touch${IFS}" + dir.File("pwned") + ")";
    EXPECT_FALSE(UrlOpener::Open(link));
    ASSERT_TRUE(UrlOpener::Open(hostile));
    ASSERT_TRUE(ChildProcess::WaitForAll(10.0));
    EXPECT_EQ(Args(), std::vector<std::string>{hostile});
    EXPECT_FALSE(fs::exists(dir.File("pwned")));
    EXPECT_EQ(Toast::Current(0.0), "");
}

// No handler at all, or one that cannot open the link: the player is told, and the log warns of a
// desktop without a handler instead of reporting an error of the game.
TEST_F(UrlOpenerTest, APlayerIsToldWhenNothingCanOpenTheLink) {
    Log::Capture log;
    UrlOpener::SetProgram(dir.File("no-such-handler"));
    EXPECT_FALSE(UrlOpener::Open("https://example.com"));
    EXPECT_EQ(Toast::Current(0.0), PlatformTexts::English(PlatformText::LinkCannotOpen));
    Toast::Clear();

    UrlOpener::SetProgram(Handler(3));
    EXPECT_TRUE(UrlOpener::Open("https://example.com"));
    ASSERT_TRUE(ChildProcess::WaitForAll(10.0));
    EXPECT_EQ(Toast::Current(0.0), PlatformTexts::English(PlatformText::LinkCannotOpen));

    std::vector<std::string> warnings;
    for (const Log::Line& line : log.Lines()) {
        EXPECT_NE(line.level, Log::Level::Error) << line.text;
        if (line.level == Log::Level::Warning) warnings.push_back(line.text);
    }
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("no-such-handler"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("xdg-utils"), std::string::npos) << warnings[0];
}

} // namespace
