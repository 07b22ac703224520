#pragma once
// The playground dream: a trampoline, a swing, a rocking car and a tub, all empty, and the baby
// standing in the middle, crying after a while. Four thumbnails along the top choose where the
// baby plays: that item shows the baby playing, the others are emptied and the standing baby
// goes. A tap on the baby on its item plays it again. The exit button pops the dream, so that
// the bedroom under it goes on where it stood; the back key opens a new bedroom instead.
#include <array>

#include "kit/SceneFrame.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"

class PlayGround : public FramedScene<PlayGround> {
public:
    static constexpr const char* kClassName = scenes::PlayGround;
    static constexpr const char* kBackKeyTarget = scenes::Sleeping_view;
    // The back key pops the dream first, so that the new bedroom replaces the one under it.
    static constexpr bool kBackKeyPopsFirst = true;
    static constexpr int kItemCount = 4;
    // The play items, in thumbnail order.
    enum Item { kTrampoline, kSwing, kRockingCar, kTub };

protected:
    void buildScene() override;
    void onTouchEnded(engine::Touch*, engine::Event*) override;

private:
    void buildItems();
    // A skeleton of the playground, logged, fitted to the screen, its first animation looping
    // on track 1.
    engine::SkeletonAnimation* addSkeleton(const char* name, engine::Vec2 position, int z, const char* animation);
    void buildThumbnails();

    // ---- the touch rules, in the order they are tried; each true when it acted
    bool chooseTappedItem();
    bool leave();
    bool playAgain();

    // The baby plays on `item`: the others are emptied and the standing baby goes.
    void choose(int item);

    engine::Sprite* background = nullptr;
    engine::Sprite* exitButton = nullptr;
    // The play items' skeletons in item order (built swing, tub, trampoline, standing baby,
    // rocking car).
    std::array<engine::SkeletonAnimation*, kItemCount> items{};
    engine::SkeletonAnimation* standingBaby = nullptr;
    std::array<engine::Sprite*, kItemCount> thumbnails{};
    // Invisible tap areas over the baby on each item, in item order; parked off-screen while
    // the baby plays elsewhere.
    std::array<engine::Sprite*, kItemCount> targets{};
};
