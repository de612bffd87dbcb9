#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::StringResources {

// String values by key, kept as Android keeps them: a folder of string files per locale,
// res/values-<language>[-r<REGION>]/strings.xml under the asset folder's "android", with res/values
// for every other locale. The locales are the desktop's: those LANGUAGE lists, in its order, then
// LC_ALL, else LC_MESSAGES, else LANG.

// The value under `key` for the desktop's locale, looked for from the most specific folder to the
// default one; nullopt when no folder has it. Unreadable files are logged and passed over.
std::optional<std::string> GetStringValueByKey(std::string_view key);

// The same for given locales in the desktop's form ("ja_JP.UTF-8", "ko", "C"), several of them
// separated by colons as LANGUAGE has them ("vi:ko_KR").
std::optional<std::string> GetStringValueByKey(std::string_view key, std::string_view locales);

// The desktop's locales, as its environment says, colon-separated; "" when none is set.
std::string DesktopLocale();

// The folders asked for the locales, each locale's most specific first and the default folder last:
// "pt_BR:de" asks "values-pt-rBR", "values-pt", "values-de", "values". Anything that is not a
// language code (and region) adds no folder.
std::vector<std::string> FoldersFor(std::string_view locales);

} // namespace engine::StringResources
