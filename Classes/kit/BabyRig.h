#pragma once
// The baby: one skeleton shared by every scene that shows it, dressed for each scene by showing
// and hiding slots, with the two animation routines several scenes share.
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "scene/SkeletonAnimation.h"

namespace BabyRig {

inline constexpr const char* kSkeletonFile = "baby.json";
inline constexpr const char* kAtlasFile = "baby.atlas";

// The props a scene hides when they do not belong in it.
inline constexpr const char* kPropSlots[] = {
    "1_1", "2", "Back_w", "Back_w2", "Bed", "Blue", "Bubble_Hand_thumb", "Tub_up", "Toy_Thumb_handle", "Eating",
    "Pillow", "Dress_d", "u_wear", "flower1", "flower2", "flower3", "flower4", "up_w", "up_w2", "Full_tub", "W",
};

// A new baby node at load scale 1, served from the skeleton cache.
engine::SkeletonAnimation* create();

// Hides every cap, goggle, pacifier, underwear, dress and mark slot, then shows dress `dress`
// (and its underwear when `withUnderwear`). The hair band is left alone.
void resetOutfit(engine::SkeletonAnimation* baby, std::optional<int> dress, bool withUnderwear);
// The kitchen's variant: no dress, and dress 1 with its sleeves keep the skeleton's own look.
void resetOutfitKeepingFirstDress(engine::SkeletonAnimation* baby);

void hideProps(engine::SkeletonAnimation* baby, std::span<const char* const> props);
void hideAllPropsExcept(engine::SkeletonAnimation* baby, std::span<const char* const> kept);
inline void hideProps(engine::SkeletonAnimation* baby, std::initializer_list<const char*> props) {
    hideProps(baby, std::span<const char* const>(props.begin(), props.size()));
}
inline void hideAllPropsExcept(engine::SkeletonAnimation* baby, std::initializer_list<const char*> kept) {
    hideAllPropsExcept(baby, std::span<const char* const>(kept.begin(), kept.size()));
}

// Cuts whatever plays and queues each of `clips` once, then `thenLoop` looping (none: the baby
// holds the last clip's pose).
//   BabyRig::play(baby, {"Drink", "Happy"}, "Idle");   BabyRig::play(baby, {}, "Sleep");
void play(engine::SkeletonAnimation* baby, std::initializer_list<const char*> clips, const char* thenLoop = nullptr);
// Cuts whatever plays, plays `animation` once, then loops "Idle_EB".
void playReaction(engine::SkeletonAnimation* baby, const char* animation);
// The baby drops what it plays and loops "Idle_EB".
void backToIdle(engine::SkeletonAnimation* baby);

// An idle playlist as data: `entries` entries in a row; every third is `everyThird`, each other
// one draws from the system random source: `oneInFour` one time in four, `otherwise` the rest.
struct Clip {
    const char* name;
    bool loop = false;
};
struct IdlePlaylist {
    int entries;
    std::initializer_list<Clip> everyThird;
    std::initializer_list<Clip> otherwise;
    std::initializer_list<Clip> oneInFour;
};
// The scenes' usual one: 500 entries, "Idle_EB" every third, otherwise "Random" one time in four
// and "Idle" the rest; the baby then holds its last pose.
inline const IdlePlaylist kIdlePlaylist{500, {{"Idle_EB"}}, {{"Idle"}}, {{"Random"}}};
// Cuts whatever plays and queues `playlist` (the usual one unless told).
void queueIdlePlaylist(engine::SkeletonAnimation* baby, const IdlePlaylist& playlist = kIdlePlaylist);

}  // namespace BabyRig
