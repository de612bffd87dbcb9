/*
 * Fills the games service's identifiers from the settings as one set, all or none. Load walks a
 * table of names and targets, collects the values in a local array, checks each one's length and
 * shared prefix, and moves them to GPGSIds only after the last has passed.
 */
#include "services/GPGSIds.h"

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <array>
#include <string_view>
#include <utility>

namespace velkar {
namespace {

constexpr std::size_t IdLength = 18;
constexpr std::size_t PrefixLength = 16;

// Pairs each settings name with the address of the string it fills, so Load needs no code per
// identifier. The array size must match the rows: with fewer rows the remaining pointers would be
// null and Load would dereference them.
std::array<std::pair<std::string_view, std::string*>, 13> Table() {
    return {{
        {"achievement_lvl_1__300_points", &GPGSIds::achievement_lvl_1__300_points},
        {"achievement_lvl_2__600_points", &GPGSIds::achievement_lvl_2__600_points},
        {"achievement_lvl_3__1000_points", &GPGSIds::achievement_lvl_3__1000_points},
        {"achievement_lvl_4__1400_points", &GPGSIds::achievement_lvl_4__1400_points},
        {"achievement_lvl_5__1900_points", &GPGSIds::achievement_lvl_5__1900_points},
        {"achievement_lvl_6__2500_points", &GPGSIds::achievement_lvl_6__2500_points},
        {"achievement_lvl_7__4500_points", &GPGSIds::achievement_lvl_7__4500_points},
        {"achievement_5_games_in_the_row", &GPGSIds::achievement_5_games_in_the_row},
        {"achievement_15_games_in_the_row", &GPGSIds::achievement_15_games_in_the_row},
        {"achievement_30_games_in_the_row", &GPGSIds::achievement_30_games_in_the_row},
        {"achievement_10000_points_in_all_games", &GPGSIds::achievement_10000_points_in_all_games},
        {"achievement_25000_points_in_all_games", &GPGSIds::achievement_25000_points_in_all_games},
        {"leaderboard_highscore", &GPGSIds::leaderboard_highscore},
    }};
}

} // namespace

bool GPGSIds::Load() {
    const auto table = Table();
    std::array<std::string, table.size()> read;
    std::string prefix;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string key = "gamesService.ids." + std::string(table[i].first);
        read[i] = engine::Settings::Has(key) ? engine::Settings::GetString(key) : std::string();
        std::string problem;
        if (read[i].size() != IdLength) {
            problem = " is missing or not 18 characters";
        } else if (i == 0) {
            // The first identifier sets the prefix for the rest. Its length has already been
            // checked, and a failure at index 0 returns at once, so the prefix is never compared
            // while unset.
            prefix = read[i].substr(0, PrefixLength);
        } else if (read[i].compare(0, PrefixLength, prefix) != 0) {
            problem = " does not share the first 16 characters of the other identifiers";
        }
        if (!problem.empty()) {
            engine::Log::Error(key + problem + "; the games service gets no identifiers");
            // Clearing also removes what an earlier successful Load stored.
            for (const auto& [name, id] : table) id->clear();
            return false;
        }
    }
    for (std::size_t i = 0; i < table.size(); ++i) *table[i].second = std::move(read[i]);
    return true;
}

} // namespace velkar
