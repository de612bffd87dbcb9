#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine::XmlFile {

// How much one file may hold. Depth counts nested elements: <a><b/></a> is 2 deep.
struct Limits {
    std::size_t maxBytes = 1u << 20;
    int maxDepth = 32;
};

// What reading one XML file found. The reason never quotes the file's text; callers log it with
// the file's path and what they do instead.
struct XmlRead {
    enum class State { Good, Missing, Unreadable, TooLarge, NotUtf8, NotXml, TooDeep, Empty };
    State state = State::Missing;
    std::string reason;  // a sentence about "it" (the file) for every state but Good

    bool Good() const { return state == State::Good; }
};

// A file of entries: the document's first node is the root, whatever it is (an XML declaration or a
// comment before the root element is then the root), and each child node of the root is one entry,
// in document order: elements, comments, text and character-data sections alike. An element's entry
// is its inner text: all its text and character data, joined, with markup left out and character
// references and entities decoded; any other node's entry is its own text. Whitespace-only text
// between tags is dropped, so it makes no entry, and an element holding only whitespace reads as "".
struct EntriesRead : XmlRead {
    std::vector<std::string> entries;  // Good only
};

// The file is read through the capped reader: its size is checked before any byte is read, then its
// UTF-8, then its markup and nesting, and only a file that passes all of them gives its entries.
EntriesRead ReadEntries(const std::string& path, const Limits& limits = {});
// The same checks on text already in memory.
EntriesRead ParseEntries(std::string_view text, const Limits& limits = {});

// A file of named strings, as Android keeps its string resources:
// <resources><string name="key">value</string>...</resources>. The value is the element's inner text;
// of two strings with one name the first counts.
struct NamedStringsRead : XmlRead {
    std::map<std::string, std::string, std::less<>> strings;  // Good only
};
NamedStringsRead ReadNamedStrings(const std::string& path, const Limits& limits = {});

// Text made safe to stand between tags, so that it reads back exactly as given: &, < and > become
// their entities, and a carriage return or a text of whitespace alone become character references.
std::string Escaped(std::string_view text);

} // namespace engine::XmlFile
