#pragma once

namespace velkar {

// The font family a language needs; the values are stored with the languages.
enum class CustomFontType { regualar = 0, regularExtended = 1, thai = 2 };

} // namespace velkar
