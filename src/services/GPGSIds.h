#pragma once
#include <string>

namespace velkar {

// The games service's identifiers of the achievements and the leaderboard. They are settings
// ("gamesService.ids.<name>"), read by Load; until then, and when the settings do not hold a
// usable set, each is empty and the service refuses what is reported to it.
struct GPGSIds {
    static inline std::string achievement_lvl_1__300_points;
    static inline std::string achievement_lvl_2__600_points;
    static inline std::string achievement_lvl_3__1000_points;
    static inline std::string achievement_lvl_4__1400_points;
    static inline std::string achievement_lvl_5__1900_points;
    static inline std::string achievement_lvl_6__2500_points;
    static inline std::string achievement_lvl_7__4500_points;
    static inline std::string achievement_5_games_in_the_row;
    static inline std::string achievement_15_games_in_the_row;
    static inline std::string achievement_30_games_in_the_row;
    static inline std::string achievement_10000_points_in_all_games;
    static inline std::string achievement_25000_points_in_all_games;
    static inline std::string leaderboard_highscore;

    // Every identifier is 18 characters, 16 of them a prefix common to all. Reads the settings;
    // when one is missing or the prefixes differ, logs which key and leaves all of them empty.
    // Returns whether the set is usable. Main thread.
    static bool Load();
};

} // namespace velkar
