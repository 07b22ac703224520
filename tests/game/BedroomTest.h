#pragma once
// The bedroom's test fixture: its nodes found by their pictures, and the routine's steps done as
// a child does them, tapping and dragging what is drawn. Shared by the bedroom's and the
// dreams' tests.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "kit/NumberedNames.h"
#include "kit/ScenePatterns.h"
#include "scene/SkeletonAnimation.h"
#include "SceneTest.h"

class BedroomTest : public SceneTest {
protected:
    // The first node showing either picture (for nodes whose texture changes).
    static engine::Node* findEither(const char* a, const char* b) {
        return findAll(a).empty() ? find(b) : find(a);
    }

    static engine::Node* background() { return find("sleeping_Bg.png"); }
    static engine::Node* homeButton() { return find("Main_Level.png"); }
    static engine::Node* hand() { return find("Hand_indication.png"); }
    static engine::Node* blanket() { return find("Blanket.png"); }
    static engine::Node* bottle() { return findEither("Milk_Bottle_Filling_Icon.png", "Milk_Bottle_Unfilled_Icon.png"); }
    static engine::Node* mouthZone() { return find("head_dummy.png", 0); }
    static engine::Node* lampZone() { return find("head_dummy.png", 1); }
    static engine::Node* lamp() { return findEither("Table_Lamp_On.png", "Table_Lamp_Off.png"); }
    static engine::Node* nightSky() { return findEither("Nigh_Bg.png", "Day_Bg.png"); }
    static engine::Node* musicBoxZone() { return find("BirthdayGift_1.png"); }
    static engine::Node* pacifierIcon() { return find("Pacifier_icon.png"); }
    static engine::Node* choice(int i) { return find(numbered("Pacifier_Thumb_%d.png", i)); }
    static engine::Node* bedHint() { return find("Bed_Indication.png"); }
    static engine::Node* bubble(int i) { return find(numbered("dreem_%d.png", i)); }
    static engine::SkeletonAnimation* skeleton(const char* file) { return findAs<engine::SkeletonAnimation>(file); }
    static engine::SkeletonAnimation* baby() { return skeleton("baby.json"); }
    static engine::SkeletonAnimation* musicBox() { return skeleton("Music_Box.json"); }

    // What a skeleton plays on `track` ("" when nothing).
    static std::string playing(engine::SkeletonAnimation* s, int track = 0) {
        const auto current = s->getState()->getCurrent(track);
        return current ? std::string(current->animation) : "";
    }

    // The time of the last trace line from `from` on starting with `prefix` (-1: none).
    double lastTimeOf(size_t from, const std::string& prefix) const {
        double last = -1;
        for (size_t i = from; i < trace.size(); ++i) {
            const size_t space = trace[i].find(' ');
            if (startsWith(trace[i].substr(space + 1), prefix)) last = std::stod(trace[i].substr(0, space));
        }
        return last;
    }

    // Lets frames pass until the bedroom takes touches again and its next hint has been shown.
    void settle() {
        for (int i = 0; i < 600 && (!patterns::isIdle(background()) || layer()->isScheduled("set_indiction")); ++i)
            session->frames(1);
    }

    // ---- the routine, one step each, as a child does it
    void coverBaby() {
        tapOn(blanket());
        settle();
    }
    void feedBaby() {
        dragOnto(bottle(), mouthZone());
        settle();
    }
    void givePacifier(int k) {
        tapOn(pacifierIcon());
        session->wait(0.5);  // the choices come down
        tapOn(choice(k));
        settle();
    }
    void switchLampOff() {
        tapOn(lampZone());
        settle();
    }
    void startMusicBox() {
        tapOn(musicBoxZone());
        settle();
    }
    std::vector<std::string> rockTheBed() { return tapOn(bedHint()); }
    // From the first hint to the rocking; returns the rocking's trace lines.
    std::vector<std::string> putToSleep(int pacifier = 1) {
        session->wait(2);
        coverBaby();
        feedBaby();
        givePacifier(pacifier);
        switchLampOff();
        startMusicBox();
        return rockTheBed();
    }
    // Waits until dream bubble `i` has risen and taps it.
    std::vector<std::string> openDream(int i) {
        for (int f = 0; f < 600 && bubble(i)->getScaleX() < 1; ++f) session->frames(1);
        return tapOn(bubble(i));
    }
};
