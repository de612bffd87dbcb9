#include "script/ObjectPath.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <charconv>
#include <functional>
#include <optional>
#include <vector>

namespace velkar::script {
namespace {

struct Part {
    std::string_view name;
    int index = 1;
    bool explicitIndex = false;
};

// "NAME" or "NAME[N]" with N a whole number from 1; nothing when the text is neither.
std::optional<Part> ReadPart(std::string_view text) {
    Part part{text, 1};
    if (!text.empty() && text.back() == ']') {
        const std::size_t open = text.rfind('[');
        if (open == std::string_view::npos || open == 0) return std::nullopt;
        const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
        int index = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || index < 1) return std::nullopt;
        part = {text.substr(0, open), index, true};
    }
    if (part.name.empty()) return std::nullopt;
    return part;
}

// Calls `visit` on each live object under `root` (not `root` itself), depth first in child
// order, until it returns true.
bool EachInside(const engine::GameObject& root, const std::function<bool(engine::GameObject&)>& visit) {
    for (engine::Transform* child : root.transform().children()) {
        engine::GameObject& object = child->gameObject();
        if (object.IsDestroyed()) continue;
        if (visit(object) || EachInside(object, visit)) return true;
    }
    return false;
}

// Calls `visit` on each live object of the scene, in creation order, until it returns true.
bool EachInScene(const engine::Engine& engine, const std::function<bool(engine::GameObject&)>& visit) {
    for (const auto& object : engine.Objects()) {
        if (!object->IsDestroyed() && visit(*object)) return true;
    }
    return false;
}

// The object the parts from `next` on lead to, looked for inside `inside` (the whole scene when
// null). A part without an index tries each object of its name in turn, so `Default/OwnedButton`
// finds the grid's entry even when a ball called Default was made before it.
engine::GameObject* Resolve(const engine::Engine& engine, const engine::GameObject* inside, const std::vector<Part>& parts,
                            std::size_t next) {
    const Part& part = parts[next];
    const bool last = next + 1 == parts.size();
    engine::GameObject* found = nullptr;
    int seen = 0;
    auto visit = [&](engine::GameObject& object) {
        if (object.name != part.name) return false;
        ++seen;
        if (part.explicitIndex && seen < part.index) return false;
        found = last ? &object : Resolve(engine, &object, parts, next + 1);
        return found != nullptr || part.explicitIndex;
    };
    if (inside) {
        EachInside(*inside, visit);
    } else {
        EachInScene(engine, visit);
    }
    return found;
}

// How many live objects named `name` there are, and where `object` stands among them (from 1),
// in the whole scene when `inside` is null.
std::pair<int, int> CountAndPlace(const engine::Engine& engine, const engine::GameObject* inside,
                                  const engine::GameObject& object) {
    int count = 0;
    int place = 0;
    auto visit = [&](engine::GameObject& other) {
        if (other.name != object.name) return false;
        ++count;
        if (&other == &object) place = count;
        return false;
    };
    if (inside) {
        EachInside(*inside, visit);
    } else {
        EachInScene(engine, visit);
    }
    return {count, place};
}

std::string Indexed(const std::string& name, int place, int count) {
    return count > 1 ? name + "[" + std::to_string(place) + "]" : name;
}

} // namespace

engine::GameObject* FindByPath(const engine::Engine& engine, std::string_view path) {
    if (engine::GameObject* exact = engine.Find(path, true)) return exact;
    std::vector<Part> parts;
    for (std::size_t from = 0;;) {
        const std::size_t slash = path.find('/', from);
        const std::optional<Part> part = ReadPart(path.substr(from, slash == std::string_view::npos ? path.npos : slash - from));
        if (!part) return nullptr;
        parts.push_back(*part);
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    return Resolve(engine, nullptr, parts, 0);
}

std::string PathTo(const engine::Engine& engine, const engine::GameObject& object) {
    const auto [count, place] = CountAndPlace(engine, nullptr, object);
    if (count <= 1) return object.name;
    for (const engine::Transform* up = object.transform().parent(); up; up = up->parent()) {
        const engine::GameObject& outer = up->gameObject();
        const auto [inside, at] = CountAndPlace(engine, &outer, object);
        const std::string path = outer.name + "/" + Indexed(object.name, at, inside);
        if (FindByPath(engine, path) == &object) return path;
    }
    return Indexed(object.name, place, count);
}

} // namespace velkar::script
