#pragma once
// Leaving a scene from a button or thumbnail: the press-and-leave family. The steps run in one
// fixed order (full-screen ad, burst, stop effects, stop music, cue, press pulse, replace behind
// the fade); a scene's options say which of them it takes.
//
//   // The usual back button: burst, silence, the tap cue, the pulse, a 0.8 s fade to the hub.
//   SceneExit::pressAndLeave(this, backButton, scenes::Main_Level, SceneExit::kBackButton);
//   // A thumbnail that opens an activity behind the host's full-screen ad.
//   SceneExit::pressAndLeave(this, thumb, scenes::BabyFood, SceneExit::kThumbnail);
//   // The same silence and cue, but replaced at once and without a burst.
//   SceneExit::pressAndLeave(this, home, scenes::Main_Level, SceneExit::kHomeAtOnce);
#include "kit/SceneFrame.h"

namespace SceneExit {

inline constexpr const char* kBurst = "Blast_Creck.plist";
inline constexpr const char* kTapCue = "fill_color.mp3";

struct Steps {
    bool fullScreenAd = false;           // ask the host for its full-screen advertisement first
    const char* burst = nullptr;         // a particle burst at the pressed node
    bool stopEffects = false;            // stop every sound effect
    bool stopMusic = false;              // stop the background music (its data kept)
    const char* cue = nullptr;           // a sound effect played once
    bool pulse = false;                  // the press pulse on the pressed node
    float fade = 0;                      // seconds of the fade through white; 0 replaces at once
};

// Burst, stop everything, the tap cue, pulse, and a 0.8 s fade.
inline constexpr Steps kBackButton{false, kBurst, true, true, kTapCue, true, 0.8f};
// The same behind the host's full-screen ad.
inline constexpr Steps kThumbnail{true, kBurst, true, true, kTapCue, true, 0.8f};
// No burst; stop everything, the tap cue, pulse, and the new scene at once.
inline constexpr Steps kHomeAtOnce{false, nullptr, true, true, kTapCue, true, 0};

// Takes `steps` in order on `pressed` (a child of `scene`, where the burst goes) and replaces
// the running scene with a new scene of the class registered as `target` (a name of
// kit/SceneNames). `pressed` may be null when nothing is pressed.
void pressAndLeave(engine::Node* scene, engine::Node* pressed, const char* target, const Steps& steps);

// The same steps on `pressed`, then the running scene is popped off the scene stack instead of
// replaced, so that the scene it was pushed over resumes where it stood (`steps.fade` is unused:
// a pop has no transition). Nothing is popped when the running scene is the only one.
void pressAndReturn(engine::Node* scene, engine::Node* pressed, const Steps& steps);

// Pushes a new scene of the class registered as `target` over the running scene, which pauses
// under it and resumes where it stood when `target` is popped (pressAndReturn).
void push(const char* target);

}  // namespace SceneExit
