#pragma once

namespace engine {
class GameObject;
}

namespace velkar {

class UiController;

// Builds the screens of the main scene under `canvas` for a portrait phone (1080 x 1920): the
// score and gem labels, the start screen, the tutorial, the result panels, the prompts and the
// shop's screens, named after the screen elements, with every control bound to its handler on
// `ui`, and fills the controller's scene references. The level bar and the steering halves are
// the scene's own and go under the canvas before these.
void BuildMenuScreens(engine::GameObject& canvas, UiController& ui);

} // namespace velkar
