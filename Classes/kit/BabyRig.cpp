/*
 * Dresses the shared baby skeleton by showing and hiding its slots, and drives its animations
 * through track 0. An outfit reset hides the numbered slots and then shows the chosen dress, while
 * props are hidden from a separate list. The playback routines clear the tracks before queueing,
 * so a new request replaces the old one instead of waiting behind it.
 */
#include "kit/BabyRig.h"

#include "kit/NumberedNames.h"

#include <algorithm>
#include <cstdio>

#include "base/Random.h"
#include "kit/mHelper.h"

namespace BabyRig {

namespace {

constexpr int kCaps = 8, kPacifiers = 5, kUnderwearFirstPass = 9, kDresses = 10, kMarks = 4;

void hideNumbered(engine::SkeletonAnimation* baby, const char* format, int n) {
    mHelper::hideSlot(baby, numbered(format, n).c_str());
}

void showNumbered(engine::SkeletonAnimation* baby, const char* format, int n) {
    mHelper::showSlot(baby, numbered(format, n).c_str());
}

// Hiding comes before showing because the loops also cover the chosen dress: with dress 3, its
// slots are hidden and then shown again.
void resetOutfit(engine::SkeletonAnimation* baby, std::optional<int> dress, bool withUnderwear, int firstDressHidden) {
    for (int i = 1; i <= kCaps; ++i) {
        hideNumbered(baby, "Cap_Thumb_%d", i);
        hideNumbered(baby, "Goggle_Thumb_%d", i);
    }
    for (int i = 1; i <= kPacifiers; ++i) hideNumbered(baby, "Pecifier_%d", i);
    // Stops at 9, as the dress loop below hides underwear 10. This pass also hides underwear 1
    // when that loop starts at 2.
    for (int i = 1; i <= kUnderwearFirstPass; ++i) hideNumbered(baby, "U_wear_%d", i);
    for (int i = firstDressHidden; i <= kDresses; ++i) {
        hideNumbered(baby, "Dress_%d", i);
        hideNumbered(baby, "Dress_%d_l_arm", i);
        hideNumbered(baby, "Dress_%d_r_arm", i);
        hideNumbered(baby, "U_wear_%d", i);
    }
    if (dress) {
        showNumbered(baby, "Dress_%d", *dress);
        showNumbered(baby, "Dress_%d_l_arm", *dress);
        showNumbered(baby, "Dress_%d_r_arm", *dress);
        if (withUnderwear) showNumbered(baby, "U_wear_%d", *dress);
    }
    for (int i = 1; i <= kMarks; ++i) hideNumbered(baby, "c_%d", i);
}

}  // namespace

engine::SkeletonAnimation* create() { return mHelper::createAnimation(kSkeletonFile, kAtlasFile, 1); }

void resetOutfit(engine::SkeletonAnimation* baby, std::optional<int> dress, bool withUnderwear) {
    resetOutfit(baby, dress, withUnderwear, 1);
}

void resetOutfitKeepingFirstDress(engine::SkeletonAnimation* baby) { resetOutfit(baby, std::nullopt, false, 2); }

void hideProps(engine::SkeletonAnimation* baby, std::span<const char* const> props) {
    for (const char* prop : props) mHelper::hideSlot(baby, prop);
}

void hideAllPropsExcept(engine::SkeletonAnimation* baby, std::span<const char* const> kept) {
    // Names are compared as text, since equal names may sit at different addresses.
    for (const char* prop : kPropSlots)
        if (std::none_of(kept.begin(), kept.end(), [prop](const char* k) { return std::string_view(k) == prop; }))
            mHelper::hideSlot(baby, prop);
}

void play(engine::SkeletonAnimation* baby, std::initializer_list<const char*> clips, const char* thenLoop) {
    if (!baby) return;
    baby->clearTracks();
    // Clips queue on one track and so run one after another; with no clips the loop is the first
    // thing queued.
    for (const char* clip : clips) baby->addAnimation(0, clip, false);
    if (thenLoop) baby->addAnimation(0, thenLoop, true);
}

void playReaction(engine::SkeletonAnimation* baby, const char* animation) { play(baby, {animation}, "Idle_EB"); }

void backToIdle(engine::SkeletonAnimation* baby) { play(baby, {}, "Idle_EB"); }

void queueIdlePlaylist(engine::SkeletonAnimation* baby, const IdlePlaylist& playlist) {
    if (!baby) return;
    baby->clearTracks();
    for (int entry = 1; entry <= playlist.entries; ++entry) {
        // Entries 3, 6, 9 and so on take everyThird without a random draw: 166 of the usual 500,
        // leaving 334 to chance.
        const std::initializer_list<Clip>* clips = &playlist.everyThird;
        if (entry % 3 != 0) clips = engine::Random::system32() % 4 == 0 ? &playlist.oneInFour : &playlist.otherwise;
        for (const Clip& clip : *clips) baby->addAnimation(0, clip.name, clip.loop);
    }
}

}  // namespace BabyRig
