/*
 * Looks up a string by trying one strings.xml after another until a folder has the key. The
 * environment's locale variables become a colon-separated list, the list becomes folder names, and
 * each folder's file is read in turn. Nothing is cached, so every lookup reads the environment
 * (unless locales are given) and parses files again.
 */
#include "platform/device/StringResources.h"

#include "platform/device/AssetFiles.h"
#include "platform/files/XmlFile.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cstdlib>

namespace engine::StringResources {
namespace {

constexpr XmlFile::Limits StringFileLimits{256u << 10, 8};

bool AllLetters(std::string_view text, std::size_t minLength, std::size_t maxLength) {
    return text.size() >= minLength && text.size() <= maxLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Written out for ASCII, so the result does not depend on the process's C locale as std::tolower's
// does.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::string DesktopLocale() {
    // An empty variable counts as unset, as for the C library.
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    std::string locales = variable("LANGUAGE");
    // Only the first of these that is set counts, and it goes after LANGUAGE's entries: "vi:ko"
    // with LANG "ja_JP.UTF-8" gives "vi:ko:ja_JP.UTF-8".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = variable(name);
        if (value.empty()) continue;
        locales += (locales.empty() ? "" : ":") + value;
        break;
    }
    return locales;
}

std::vector<std::string> FoldersFor(std::string_view locales) {
    std::vector<std::string> folders;
    auto add = [&folders](std::string folder) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
    };
    while (true) {
        const std::size_t colon = locales.find(':');
        // language[_REGION][.codeset][@modifier]
        std::string_view locale = locales.substr(0, colon);
        // npos is the largest value, so the smaller position is the first mark present, or the
        // whole text when there is none: "ca_ES.UTF-8@valencia" becomes "ca_ES".
        locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
        const std::size_t underscore = locale.find('_');
        const std::string_view language = locale.substr(0, underscore);
        const std::string_view region =
            underscore == std::string_view::npos ? std::string_view() : locale.substr(underscore + 1);
        // The length check drops "C" and "POSIX" as well as empty entries, so they lead to the
        // default folder alone.
        if (AllLetters(language, 2, 3)) {
            std::string code;
            for (char c : language) code += Lower(c);
            // A region that is not two letters is left out but its language still counts: "es_419"
            // adds only "values-es".
            if (AllLetters(region, 2, 2)) {
                std::string r;
                for (char c : region) r += Upper(c);
                add("values-" + code + "-r" + r);
            }
            add("values-" + code);
        }
        if (colon == std::string_view::npos) break;
        locales.remove_prefix(colon + 1);
    }
    // Needs no duplicate check, because every name added above starts with "values-".
    folders.push_back("values");
    return folders;
}

std::optional<std::string> GetStringValueByKey(std::string_view key, std::string_view locales) {
    for (const std::string& folder : FoldersFor(locales)) {
        const std::string relative = "android/res/" + folder + "/strings.xml";
        const XmlFile::NamedStringsRead read = XmlFile::ReadNamedStrings(Assets::Root() + "/" + relative, StringFileLimits);
        // Most locales have no folder of their own, so a missing file is passed over without a log
        // line.
        if (read.state == XmlFile::XmlRead::State::Missing) continue;
        if (!read.Good()) {
            Log::Error("String resources " + relative + " passed over: " + read.reason);
            continue;
        }
        if (const auto it = read.strings.find(key); it != read.strings.end()) return it->second;
    }
    return std::nullopt;
}

std::optional<std::string> GetStringValueByKey(std::string_view key) { return GetStringValueByKey(key, DesktopLocale()); }

} // namespace engine::StringResources
