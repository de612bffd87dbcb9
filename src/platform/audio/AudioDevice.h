#pragma once
#include "platform/audio/AudioClip.h"

#include <cstdint>

namespace engine {

class Engine;

// The one sound output of the process, on SDL_mixer. Opened on first use (SDL's dummy driver
// serves where there is no sound card); when it cannot open, one error line is logged and every
// play is skipped. Main thread only.
namespace AudioDevice {

// One play of a clip on a mixer channel. The serial tells it apart from later plays that reuse
// the channel, so a stale voice never changes someone else's sound.
struct Voice {
    int channel = -1;
    uint64_t serial = 0;
    bool valid() const { return channel >= 0; }
};

// With false, closes the device and keeps it closed: Open says false and every play is skipped
// (headless play, which has no sound device). True lets the next Open try again.
void SetEnabled(bool enabled);
// Opens the device if that has not been tried yet; true when it is open.
bool Open();
bool IsOpen();
// The sample rate the mixer actually runs at (0 while closed).
int Frequency();
// Mixer channels currently allocated; more are added when every one is busy.
int ChannelCount();

// Plays `clip` once on a free channel at `volume` (0..1). Returns an invalid voice when nothing
// plays (device closed, empty clip, no channel left). The clip is converted to the device's
// format on its first play and the conversion kept while the clip lives. Finding the channel
// takes constant time until every channel sounds; then the oldest play makes way.
Voice Play(const AudioClipRef& clip, float volume);
// Whether that play is still sounding; constant time, without waiting for the mixer.
bool IsPlaying(Voice voice);
// Changes the volume of that play, if it is still sounding.
void SetVolume(Voice voice, float volume);
// The play's volume as the mixer holds it (0..1); -1 once it has finished.
float Volume(Voice voice);
void Stop(Voice voice);
// Plays of every source still sounding.
int PlayingCount();

// Holds every play where it is, and starts later plays held, until the resume; a held play
// still counts as playing.
void SetPaused(bool paused);
bool IsPaused();
// Follows the engine's application pause and resume.
void AttachTo(Engine& engine);

// Halts everything, frees the conversions and closes the device; a later Open opens it again.
// Also runs by itself at process exit, before SDL shuts down.
void Close();

} // namespace AudioDevice
} // namespace engine
