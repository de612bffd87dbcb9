/*
 * Turns JSON text or a file into a tree within limits on size and nesting, or into a reason for
 * refusal. Read gets the bytes through the capped reader and hands them to Parse, which drives the
 * library's event parser. The events go to a builder that adds each value to the innermost open
 * container and stops the parse by returning false. The fault it noted then selects the state and
 * the reason.
 */
#include "platform/files/JsonFile.h"

#include "platform/files/CappedFile.h"

#include <vector>

namespace engine::JsonFile {
namespace {

using Json = nlohmann::json;

// Builds the tree as the parser reads, refusing to open a container past the depth limit. The
// parser itself keeps its nesting on the heap, so neither side recurses.
class BoundedBuilder {
public:
    BoundedBuilder(Json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

    enum class Fault { None, TooDeep, HugeNumber, Syntax };
    Fault fault = Fault::None;
    std::size_t faultAt = 0;  // byte offset of a syntax fault

    // Add never returns null, so plain values always let the parse go on; only Open and
    // parse_error stop it.
    bool null() { return Add(nullptr) != nullptr; }
    bool boolean(bool value) { return Add(value) != nullptr; }
    bool number_integer(Json::number_integer_t value) { return Add(value) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t value) { return Add(value) != nullptr; }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Add(value) != nullptr; }
    bool string(Json::string_t& value) { return Add(std::move(value)) != nullptr; }
    bool binary(Json::binary_t& value) { return Add(Json::binary(std::move(value))) != nullptr; }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }
    // Held until the value arrives. An inner object may overwrite it, since the outer slot was
    // already created when that object opened.
    bool key(Json::string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        // The library reports a number beyond the range of a double, such as 1e999, as
        // out_of_range; other parse errors count as syntax.
        fault = dynamic_cast<const Json::out_of_range*>(&error) ? Fault::HugeNumber : Fault::Syntax;
        faultAt = position;
        return false;
    }

private:
    bool Open(Json container) {
        // Checked before the container is added. With a limit of 2, "[[1]]" opens at sizes 0 and 1
        // and passes, while "[[[1]]]" is refused at size 2. Plain values do not count as a level.
        if (static_cast<int>(open_.size()) >= maxDepth_) {
            fault = Fault::TooDeep;
            return false;
        }
        // The container goes into the tree while still empty and is filled in place through this
        // pointer.
        Json* added = Add(std::move(container));
        open_.push_back(added);
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }
    Json* Add(Json value) {
        // With nothing open, this is the outermost value, so it becomes the root.
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A repeated name keeps its last value, as the library's own parser does.
        Json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }

    Json& root_;
    int maxDepth_;
    // The path from the root to the innermost open container. Only the last one receives values,
    // so a parent's storage cannot move while a pointer to its open child is held here. Adding to
    // any other container would break that.
    std::vector<Json*> open_;
    Json::string_t key_;
};

JsonRead Refused(JsonRead::State state, std::string reason) {
    JsonRead read;
    read.state = state;
    read.reason = std::move(reason);
    return read;
}

} // namespace

JsonRead Parse(std::string_view text, const Limits& limits) {
    using State = JsonRead::State;
    if (text.size() > limits.maxBytes) {
        return Refused(State::TooLarge, "it is larger than the " + std::to_string(limits.maxBytes) + " bytes allowed");
    }
    // Gives blank text its own reason instead of a syntax error at some byte.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Refused(State::NotJson, "it is empty");

    JsonRead read;
    // The builder writes straight into read.value. The refusals below return a fresh JsonRead, so
    // a half-built tree does not reach the caller.
    BoundedBuilder builder(read.value, limits.maxDepth);
    // The parser also demands the end of the text after the value, so "1 2" is a syntax fault.
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (parsed && builder.fault == BoundedBuilder::Fault::None) {
        read.state = State::Good;
        return read;
    }
    switch (builder.fault) {
    case BoundedBuilder::Fault::TooDeep:
        return Refused(State::TooDeep, "it is nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    case BoundedBuilder::Fault::HugeNumber:
        return Refused(State::NotJson, "it holds a number too large to be stored");
    case BoundedBuilder::Fault::Syntax:
    case BoundedBuilder::Fault::None:
        break;
    }
    // The parser counts from 1 and points one past the end when the text breaks off.
    if (builder.faultAt > text.size()) {
        // For "[1," the parser reports position 4 in a text of 3 bytes, which leads here.
        return Refused(State::NotJson, "it is not complete JSON (it breaks off after byte " + std::to_string(text.size()) +
                                           "; truncated or overwritten)");
    }
    return Refused(State::NotJson, "it is not valid JSON (at byte " + std::to_string(builder.faultAt) + ")");
}

JsonRead Read(const std::string& path, const Limits& limits) {
    // The same cap applies here and in Parse, whose own check serves callers that already hold the
    // text.
    Files::CappedRead file = Files::ReadCapped(path, limits.maxBytes);
    switch (file.state) {
    case Files::CappedRead::State::Good: return Parse(file.bytes, limits);
    case Files::CappedRead::State::Missing: return Refused(JsonRead::State::Missing, std::move(file.reason));
    case Files::CappedRead::State::Unreadable: return Refused(JsonRead::State::Unreadable, std::move(file.reason));
    case Files::CappedRead::State::TooLarge: return Refused(JsonRead::State::TooLarge, std::move(file.reason));
    }
    return Refused(JsonRead::State::Unreadable, "it cannot be read");
}

} // namespace engine::JsonFile
