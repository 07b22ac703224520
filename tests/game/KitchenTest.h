#pragma once
// The fixture of the guided kitchen scenes (the juice bar, the milk bottle): their nodes found
// one by one, the baby's clip, the guide hand watched, and a visit played stage by stage.
//
//   class MilkMakeTest : public KitchenTest {
//       void openMilk() { open("MilkMake"); n.glassBack = only(layer(), "Juice_Glass_Back.png"); ... watch(n.baby, n.hand); }
//       void play(int first, int last) { playStages({{[&] { pourWater(); }, 3.7}, ...}, first, last); }
//   };
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GuideHand.h"
#include "scene/SkeletonAnimation.h"
#include "SceneTest.h"

class KitchenTest : public SceneTest {
protected:
    // The one child of `parent` showing `file`; the test fails when there is not exactly one.
    static engine::Node* only(const engine::Node* parent, const std::string& file) {
        const std::vector<engine::Node*> all = probe::childrenShowing(parent, file);
        EXPECT_EQ(all.size(), 1u) << file;
        return all.empty() ? nullptr : all.front();
    }

    // The baby and the guide hand the helpers below look at, once the scene is open.
    void watch(engine::SkeletonAnimation* baby, engine::Node* hand) {
        watchedBaby = baby;
        watchedHand = hand;
    }
    // The clip the baby plays now ("" when none).
    std::string playing() const {
        const auto current = watchedBaby->getState()->getCurrent(0);
        return current ? std::string(current->animation) : "";
    }
    // The clips the baby plays over `seconds`, each once in the order they come.
    std::vector<std::string> clipsOver(double seconds) {
        std::vector<std::string> clips{playing()};
        for (long i = 0; i < std::lround(seconds * 60); ++i) {
            session->frames(1);
            if (playing() != clips.back()) clips.push_back(playing());
        }
        return clips;
    }
    std::vector<HandFrame> watchHand(int frames) { return ::watchHand(*session, watchedHand, frames); }

    // One stage of a visit: what the child does, and how long the scene then needs.
    struct Stage {
        std::function<void()> act;
        double wait;
    };
    // Plays stages `first` to `last` (counted from 1) of `stages`.
    void playStages(const std::vector<Stage>& stages, int first, int last) {
        for (int k = first; k <= last && k <= int(stages.size()); ++k) {
            stages[size_t(k - 1)].act();
            session->wait(stages[size_t(k - 1)].wait);
        }
    }

private:
    engine::SkeletonAnimation* watchedBaby = nullptr;
    engine::Node* watchedHand = nullptr;
};
