#pragma once

namespace engine {

class Engine;

// SIGTERM, SIGINT and SIGHUP end the game as a normal quit does, so the player's progress is saved:
// the handler only raises a flag, and the frame loop turns it into Engine::Quit. A second signal
// of the same kind, while the first is being handled, ends the process at once. SIGPIPE is ignored,
// so a closed terminal or pipe is a failed write, not the game's end.
namespace QuitSignals {

// Installs the handlers; call it before the windowing library starts so that it keeps them.
void Install();
// Whether one of the signals arrived since Install.
bool Received();
// Turns a received signal into a quit of `engine` in every frame it runs.
void AttachTo(Engine& engine);

} // namespace QuitSignals
} // namespace engine
