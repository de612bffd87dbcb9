#pragma once
#include <string>
#include <string_view>

namespace engine {
class Engine;
class GameObject;
} // namespace engine

namespace velkar::script {

// How a script names one object of the scene, including objects made during play (the shop's
// ball grid) and objects that share a name:
//   NAME            the first live object of that name, in creation order
//   NAME[N]         the N-th of them (from 1)
//   OUTER/NAME      the first object of that name inside an object named OUTER, trying those in
//                   creation order (`Cat/PrizeButton`: the prize button of the Cat ball in the
//                   shop's grid)
// Each part of a path takes an [N] of its own, which then picks that one OUTER only. An object
// whose own name is the whole text is found before the text is read as a path. Hidden objects
// count; destroyed ones do not. Null when no object answers to it.
engine::GameObject* FindByPath(const engine::Engine& engine, std::string_view path);

// A name that FindByPath resolves to `object` in this scene: its own name when no other live
// object bears it, else through the nearest enclosing object that tells it apart, else its
// position among the objects of its name.
std::string PathTo(const engine::Engine& engine, const engine::GameObject& object);

} // namespace velkar::script
