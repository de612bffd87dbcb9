/*
 * Turns XML text into a flat list of strings or a map of named ones, or into a refusal with a
 * reason. A read from disk passes through the capped reader into the same parse function that
 * serves text in memory, so both meet the same checks. Those checks run from cheapest to dearest,
 * and the first to fail decides the state. Only then is the pugixml tree walked for its text, and
 * it is dropped when the parse function returns, so results hold copies. Escaping is the way back,
 * from a string to markup.
 */
#include "platform/files/XmlFile.h"

#include "platform/files/CappedFile.h"
#include "platform/files/Utf8.h"

#include <pugixml.hpp>

namespace engine::XmlFile {
namespace {

using State = XmlRead::State;

// Read is a result type built on XmlRead; whatever it adds, such as entries, stays empty in a
// refusal.
template <class Read>
Read Refused(State state, std::string reason) {
    Read read;
    read.state = state;
    read.reason = std::move(reason);
    return read;
}

// The deepest nesting of elements under `document`, walked without recursion; stops counting once
// past `limit`.
int Depth(const pugi::xml_node& document, int limit) {
    // Here depth is the number of ancestors between the node and the document. In <a><b/></a>, a
    // is met at 0 and counts as 1, b is met at 1 and counts as 2. Text nodes are walked too but
    // never raise the result.
    int depth = 0, deepest = 0;
    pugi::xml_node node = document.first_child();
    // With a limit of 32 the walk ends at the first element on level 33, so the result is at most
    // one past the limit, not the true depth.
    while (node && deepest <= limit) {
        if (node.type() == pugi::node_element) deepest = std::max(deepest, depth + 1);
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // Climbs until some ancestor has a next sibling; getting back to the document means
        // everything was visited.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == document) return deepest;
        }
        if (node) node = node.next_sibling();
    }
    return deepest;
}

// All text and character data under `element`, in document order.
std::string InnerText(const pugi::xml_node& element) {
    // Text inside child elements is joined in place: <s>a<b>c</b>d</s> gives "acd". Comments and
    // processing instructions add nothing.
    std::string text;
    pugi::xml_node node = element.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != element && !node.next_sibling()) node = node.parent();
        // Stops before the element's own siblings, whose text belongs to other entries.
        if (node == element) break;
        node = node.next_sibling();
    }
    return text;
}

// Checks the text and parses it into `document`; Good or the refusal.
template <class Read>
Read Parse(std::string_view text, const Limits& limits, pugi::xml_document& document) {
    if (text.size() > limits.maxBytes) {
        return Refused<Read>(State::TooLarge, "it is larger than the " + std::to_string(limits.maxBytes) + " bytes allowed");
    }
    // Must come before load_buffer, which is told that the text is UTF-8 and does not validate it.
    if (const std::size_t bad = Utf8::FirstBadByte(text); bad != std::string_view::npos) {
        return Refused<Read>(State::NotUtf8, "it is not UTF-8 text (byte " + std::to_string(bad) + ")");
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return Refused<Read>(State::Empty, "it is empty");
    }
    // Declarations, comments and processing instructions are kept as nodes, so that whatever comes
    // first is the root, as the files' format says.
    constexpr unsigned flags =
        pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi;
    // load_buffer parses a copy of its own, so the caller's text is left unchanged and need not
    // outlive the document.
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    // A file with a kept node but no element, such as a lone comment, does not stop here; it is
    // refused as NotXml below.
    if (result.status == pugi::status_no_document_element && !document.first_child()) {
        return Refused<Read>(State::Empty, "it holds no element");
    }
    if (!result) {
        return Refused<Read>(State::NotXml, std::string("it is not XML (") + result.description() + " at byte " +
                                                std::to_string(result.offset) + ")");
    }
    // The tree is already built at this point; the limit is inclusive, so 32 levels pass and 33
    // are refused.
    if (Depth(document, limits.maxDepth) > limits.maxDepth) {
        return Refused<Read>(State::TooDeep, "its elements are nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    }
    Read read;
    read.state = State::Good;
    return read;
}

// The parse function runs only on bytes that were read in full; the other states carry over one to
// one, with the reader's own reason.
template <class Read>
Read ReadFile(const std::string& path, const Limits& limits, Read (*parse)(std::string_view, const Limits&)) {
    Files::CappedRead file = Files::ReadCapped(path, limits.maxBytes);
    switch (file.state) {
    case Files::CappedRead::State::Good: return parse(file.bytes, limits);
    case Files::CappedRead::State::Missing: return Refused<Read>(State::Missing, std::move(file.reason));
    case Files::CappedRead::State::Unreadable: return Refused<Read>(State::Unreadable, std::move(file.reason));
    case Files::CappedRead::State::TooLarge: return Refused<Read>(State::TooLarge, std::move(file.reason));
    }
    // Reached only if the state is none of the listed values.
    return Refused<Read>(State::Unreadable, "it cannot be read");
}

NamedStringsRead ParseNamedStrings(std::string_view text, const Limits& limits) {
    pugi::xml_document document;
    NamedStringsRead read = Parse<NamedStringsRead>(text, limits, document);
    if (!read.Good()) return read;
    // Looked up by name, so a declaration or comment before the root does no harm here, unlike in
    // ParseEntries.
    const pugi::xml_node resources = document.child("resources");
    if (!resources) return Refused<NamedStringsRead>(State::NotXml, "it has no <resources> element");
    for (const pugi::xml_node& string : resources.children("string")) {
        // emplace leaves a key that is already there alone. A string with no name attribute is
        // stored under "".
        read.strings.emplace(string.attribute("name").value(), InnerText(string));
    }
    return read;
}

} // namespace

EntriesRead ParseEntries(std::string_view text, const Limits& limits) {
    pugi::xml_document document;
    EntriesRead read = Parse<EntriesRead>(text, limits, document);
    if (!read.Good()) return read;
    // A declaration or comment that comes first has no children, so the result is then Good with
    // no entries.
    for (const pugi::xml_node& entry : document.first_child().children()) {
        // An element without text still adds "", which keeps the positions of later entries.
        read.entries.push_back(entry.type() == pugi::node_element ? InnerText(entry) : std::string(entry.value()));
    }
    return read;
}

EntriesRead ReadEntries(const std::string& path, const Limits& limits) {
    return ReadFile<EntriesRead>(path, limits, &ParseEntries);
}

NamedStringsRead ReadNamedStrings(const std::string& path, const Limits& limits) {
    return ReadFile<NamedStringsRead>(path, limits, &ParseNamedStrings);
}

std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Whitespace alone between tags is dropped when read, and a lone carriage return is read as a
    // line feed, so those go as character references.
    if (!text.empty() && text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        // Two spaces become "&#32;&#32;". Only the four ASCII whitespace characters get here, so
        // the cast cannot give a negative number.
        for (const char c : text) out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        return out;
    }
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        // Bytes of multi-byte UTF-8 characters match no case above and pass through unchanged.
        default: out += c;
        }
    }
    return out;
}

} // namespace engine::XmlFile
