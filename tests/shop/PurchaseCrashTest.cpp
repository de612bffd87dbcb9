#include "app/GameProcess.h"

#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using velkar_test::GameProcess;
using velkar_test::ScratchDir;

namespace {

const std::string Tool = std::string(VELKAR_TOOLS_DIR) + "/purchase_flow";

// A missing file reads as an empty object. Malformed text yields a discarded value instead of a
// parse exception; contains() is false on it, while value() throws and so fails the test.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) return nlohmann::json::object();
    return nlohmann::json::parse(in, nullptr, false);
}

// The transactions of the store's log lines that `pattern` matches, its first group each.
std::vector<std::string> Transactions(const std::string& output, const std::regex& pattern) {
    std::vector<std::string> out;
    for (std::sregex_iterator it(output.begin(), output.end(), pattern), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}

// The transactions the store had recorded as paid, by its log, before the process died.
std::vector<std::string> BoughtTransactions(const std::string& output) {
    static const std::regex bought(R"(Local store: bought .* \(([^()]+)\))");
    return Transactions(output, bought);
}

// The transactions the store still owed at a start, by its log.
std::vector<std::string> OwedTransactions(const std::string& output) {
    static const std::regex owed(R"(Local store: purchase (\S+) is still owed)");
    return Transactions(output, owed);
}

} // namespace

// The purchase flow is killed at a spread of moments between the first confirm and the last
// completion; after every kill the next start holds each paid pack's gems exactly once. The
// moments that matter (a purchase paid and not yet completed) are short, and where they fall
// depends on the machine's speed, so the spread goes on, shifted a little each round, until a
// kill has hit one, within a bound.
TEST(PurchaseCrash, AKilledPurchaseIsCreditedExactlyOnceAtTheNextStart) {
    constexpr int PackGems = 100;
    constexpr int Spread = 12;
    constexpr int MostKills = 60;
    int killedWhileOwed = 0;
    int killedBeforeAnyPurchase = 0;
    int kills = 0;
    for (int k = 0; k < MostKills && (k < Spread || killedWhileOwed == 0); ++k) {
        ++kills;
        const auto delay = std::chrono::milliseconds(5 + 23 * (k % Spread) + 7 * (k / Spread));
        SCOPED_TRACE("killed " + std::to_string(delay.count()) + " ms after the store was ready");
        ScratchDir dir;
        std::string output;
        {
            GameProcess buyer(Tool, {dir.Path().string(), "buy", "30"}, dir.File("buy.log"));
            ASSERT_TRUE(buyer.Started());
            ASSERT_TRUE(velkar_test::WaitUntil([&] { return buyer.Output().find("ready") != std::string::npos || !buyer.Running(); }, 60s));
            ASSERT_TRUE(buyer.Running()) << buyer.Output();
            std::this_thread::sleep_for(delay);
            buyer.Signal(SIGKILL);
            ASSERT_TRUE(buyer.WaitForExit(10s));
            output = buyer.Output();
        }
        const std::vector<std::string> bought = BoughtTransactions(output);
        const nlohmann::json ledgerAtKill = ReadJson(dir.File("store-ledger.json"));
        if (ledgerAtKill.contains("owed") && !ledgerAtKill["owed"].empty()) ++killedWhileOwed;
        if (bought.empty()) ++killedBeforeAnyPurchase;

        GameProcess recovery(Tool, {dir.Path().string(), "recover"}, dir.File("recover.log"));
        ASSERT_TRUE(recovery.WaitForExit(60s));
        ASSERT_TRUE(WIFEXITED(recovery.Status()) && WEXITSTATUS(recovery.Status()) == 0) << recovery.Output();

        const nlohmann::json prefs = ReadJson(dir.File("prefs.json"));
        const nlohmann::json ledger = ReadJson(dir.File("store-ledger.json"));
        EXPECT_TRUE(ledger.value("owed", nlohmann::json::array()).empty()) << "nothing stays owed";
        // Every purchase the store recorded: those its log showed bought, and one whose line the
        // kill may have cut off, which the next start finds owed.
        std::set<std::string> recorded(bought.begin(), bought.end());
        const std::vector<std::string> owed = OwedTransactions(recovery.Output());
        recorded.insert(owed.begin(), owed.end());
        EXPECT_LE(recorded.size(), bought.size() + 1);
        const int gems = prefs.value("ints", nlohmann::json::object()).value("VelkarGemsAmount", 0);
        EXPECT_EQ(gems, PackGems * static_cast<int>(recorded.size())) << "each recorded purchase paid once";
        // What the next start completed is forgotten; what remains was completed just before the
        // kill, which came before the preferences were saved again.
        const std::string kept = prefs.value("strings", nlohmann::json::object()).value("VelkarCreditedPurchases", "");
        for (const std::string& transaction : owed) EXPECT_EQ(kept.find(transaction), std::string::npos) << transaction;
    }
    // The spread reached the moments that matter: a purchase paid and not yet completed.
    EXPECT_GT(killedWhileOwed, 0);
    std::printf("kills with a purchase owed: %d of %d; before any purchase: %d\n", killedWhileOwed, kills,
                killedBeforeAnyPurchase);
}
