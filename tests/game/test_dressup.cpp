// Dress-up, driven headless on the generated asset pack: the category buttons and their gate,
// the sliding panel, the scrolling thumbnail lists (a scroll never chooses), the outfit that
// adds up, the face, the home button and the back key. Positions come from node boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "BabySlots.h"
#include "bath/DressUP.h"
#include "kit/mHelper.h"
#include "kit/NumberedNames.h"
#include "scene/Button.h"
#include "scene/ScrollView.h"
#include "scene/SkeletonAnimation.h"
#include "SceneTest.h"
#include "TestScreens.h"

using namespace engine;

namespace {

// Ties a category to the asset of the button that opens it. The name serves only as a label in
// failure messages.
struct CategoryCase {
    DressUP::Category category;
    const char* button;
    const char* name;
};
// The order must follow the values of DressUP::Category, which start at 1 for toys: openCategory()
// takes row c - 1, and list() uses the same index for the scroll views. With caps as value 2, for
// example, both read index 1.
const CategoryCase kCategories[] = {
    {DressUP::kToys, "Toy_Buttons.png", "toys"},
    {DressUP::kCaps, "Cap_Buttons.png", "caps"},
    {DressUP::kGoggles, "Goggle_Buttons.png", "goggles"},
    {DressUP::kDresses, "Cloth_Buttons.png", "dresses"},
};
const char* const kButtonFiles[] = {"Toy_Buttons.png", "Cap_Buttons.png", "Goggle_Buttons.png", "Cloth_Buttons.png"};


// Trace lines without their effect ids, so that expected sessions read as the scene's events.
std::vector<std::string> withoutIds(const std::vector<std::string>& lines) {
    // The pattern is tied to the end of the line, so only a trailing id goes: a line ending in
    // "gain=1 id=12" keeps everything up to "gain=1". Lines without an id come through unchanged.
    static const std::regex id(" id=[0-9]+$");
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(std::regex_replace(l, id, ""));
    return out;
}

// A slot of the caps, goggles, underwear or dress families (not the baby's own "Dress_d").
bool inWornFamily(const std::string& s) {
    // The seventh character tells the families apart: "Dress_7_l_arm" has a digit there, "Dress_d"
    // a letter. The size test keeps that index within the string, and the cast is needed because
    // isdigit is undefined for negative char values. The match is case-sensitive, so the baby's
    // own "u_wear" is not taken for a "U_wear_" slot.
    return startsWith(s, "Cap_Thumb_") || startsWith(s, "Goggle_Thumb_") || startsWith(s, "U_wear_") ||
           (startsWith(s, "Dress_") && s.size() > 6 && std::isdigit(static_cast<unsigned char>(s[6])));
}

// Shared steps and lookups for the tests below. The helpers search the running layer on each call
// instead of keeping pointers, so they stay right when a test opens the scene again for the next
// screen or the next case.
class DressUpTest : public SceneTest {
protected:
    // Tests that pass no screen compare with unshifted positions, such as x = 790 for an open
    // list, so the first entry of kScreens must be one whose shift is 0.
    void openDressUp(const Screen& screen = kScreens[0]) { open("DressUP", screen.width, screen.height); }

    // The cast is unchecked, so this may be used only while DressUP is the running scene, not
    // after a test has left for the hub.
    static DressUP* scene() { return static_cast<DressUP*>(layer()); }
    static SkeletonAnimation* baby() { return findAs<SkeletonAnimation>("baby.json"); }
    // The tests read this as a switch: 1 means the slot shows, 0 means it is hidden.
    static float slot(const std::string& s) { return mHelper::GetItemOpacity(baby(), s.c_str()); }
    // Name of the animation on track 0, or an empty string when the track has none, so that a
    // comparison fails with a message instead of crashing.
    static std::string playing() {
        auto current = baby()->getState()->getCurrent(0);
        return current ? std::string(current->animation) : "";
    }
    // Counts the entries waiting after the current one on track 0. It needs a current entry;
    // playing() is the one to ask when there may be none.
    static size_t queuedBehind() { return baby()->getState()->getCurrent(0)->queued; }

    // The thumbnail lists, in category order.
    static ui::ScrollView* list(DressUP::Category c) {
        // The lists carry no name to search for, so they are picked out by type, and their order
        // among the layer's children decides which category each one is. If the count is wrong the
        // expectation reports it, and at() throws rather than reading past the end.
        std::vector<ui::ScrollView*> lists;
        for (Node* n : layer()->getChildren())
            if (auto* l = dynamic_cast<ui::ScrollView*>(n)) lists.push_back(l);
        EXPECT_EQ(lists.size(), 4u);
        return lists.at(c - 1);
    }
    // Items count from 1, as in the asset names. The tag is also what the scene logs for a touch:
    // dress 9 shows up in the trace as "log tag 209".
    static ui::Button* thumbnail(DressUP::Category c, int n) {
        return static_cast<ui::Button*>(list(c)->getChildByTag(DressUP::kThumbnailTagBase + n));
    }
    static Node* closeButton() { return find("Penal_Close_Button.png"); }

    // Opens a category and waits until the panel has slid in.
    void openCategory(DressUP::Category c) {
        tapNode(kCategories[c - 1].button);
        session->wait(0.6);
    }
    // Needs an open panel, because the button otherwise waits at x = 1400, where a tap cannot
    // reach it. The wait covers only part of what closing sets off: a test that checks the resting
    // places waits another half second.
    void closePanel() {
        tapOn(closeButton());
        session->wait(0.6);
    }
    // Scrolls the open list so that thumbnail n is in the middle of the view, then taps it.
    std::vector<std::string> choose(DressUP::Category c, int n) {
        // The container offset that centres an item is half the view height minus the item's
        // height in the list. For dress 7 that is 568 / 2 - 7 * 143 = -717, which puts the item at
        // 1001 - 717 = 284 in the view. Setting the offset directly, without a drag, keeps scroll
        // touches out of the trace, which the scripted visit compares line by line.
        ui::ScrollView* l = list(c);
        const float itemY = thumbnail(c, n)->getPositionY();
        l->setInnerContainerPosition({0, l->getContentSize().height / 2 - itemY});
        return tapOn(thumbnail(c, n));
    }
    // The sparkle bursts added so far, by where they are.
    static std::vector<Vec2> sparkles() {
        // Bursts at the same spot are listed separately, so the size of the result is the number
        // of bursts.
        std::vector<Vec2> out;
        for (Node* n : probe::childrenShowing(layer(), "bl.plist")) out.push_back(n->getPosition());
        return out;
    }
    // The small tolerance absorbs float rounding in places that are reached by sums or by running
    // moves.
    static void expectNear(const Node* node, Vec2 at) {
        EXPECT_NEAR(node->getPositionX(), at.x, 1e-3) << node->assetFile();
        EXPECT_NEAR(node->getPositionY(), at.y, 1e-3) << node->assetFile();
    }
};

}  // namespace

TEST_F(DressUpTest, StartsClosedWithTheBabyUndressedAndHappy) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        openDressUp(screen);
        const std::vector<std::string> all = events();
        const auto made = std::find(all.begin(), all.end(), "scene run DressUP");
        ASSERT_NE(made, all.end());
        // The range ends at the "scene run" line, so the music, the laugh and the log lines must
        // all come while the scene is being set up. The assertion above makes sure that the line
        // was found.
        EXPECT_TRUE(inOrder({all.begin(), made}, {"music stop", "music play \"bg_dark cartoon.mp3\" loop=true",
                                                  "music volume 0.01", "sfx play \"babylaugh.mp3\" loop=false",
                                                  "log skeleRendererCache", "log Idle_EB -> duration"}));
        // A screen with a shift shows the layer squeezed to three quarters of its width. Nodes
        // near the sides make up for it by moving outward by the shift: the home button to 70 -
        // shift, the open panel to 919.5 + shift.
        EXPECT_FLOAT_EQ(layer()->getScaleX(), screen.shift ? 0.75f : 1);

        for (const char* file : kButtonFiles) {
            EXPECT_EQ(find(file)->getTag(), DressUP::kButtonAvailable) << file;
            EXPECT_TRUE(find(file)->isVisible()) << file;
        }
        EXPECT_EQ(scene()->getOpenCategory(), DressUP::kNoCategory);
        expectNear(find("Main_Level.png"), {70 - screen.shift, 700});
        expectNear(find("Face_Tuch.png"), {547.82f, 560.13f});
        // The panel, its lists and the close button wait off-screen.
        expectNear(find("Penal.png"), {1400, 420.5f});
        expectNear(closeButton(), {1400, 714.5f});
        // The starting places differ: dresses wait at 1400, the other three at 1300. After the
        // first close all four rest at 1400, which the closing test checks.
        for (const auto& c : kCategories)
            expectNear(list(c.category), {c.category == DressUP::kDresses ? 1400.0f : 1300.0f, 140});
        for (const char* off : {"Penal.png", "Penal_Close_Button.png"})
            EXPECT_GT(probe::screenBox(find(off)).getMinX(), 1024) << off;

        // Every accessory slot is hidden; the props that dress-up keeps are as the skeleton has them.
        for (const std::string& s : babySlotNames()) {
            // Slots that the scene leaves alone at the start. The count below is 1 for a listed
            // name and 0 for any other, so it doubles as the expected opacity, and a slot added to
            // the skeleton is expected to be hidden unless it is listed here.
            static const std::vector<std::string> untouched = {"1_1",     "Toy_Thumb_handle", "Dress_d", "u_wear",
                                                               "flower1", "flower2",          "flower3", "flower4",
                                                               "Hair_band"};
            EXPECT_EQ(slot(s), std::count(untouched.begin(), untouched.end(), s) ? 1 : 0) << s;
        }
        EXPECT_EQ(playing(), "Full_Happy");
        EXPECT_EQ(queuedBehind(), 1u);
    }
}

TEST_F(DressUpTest, ThumbnailListsHoldTheirCategoryInRows) {
    openDressUp();
    const struct {
        DressUP::Category category;
        const char* file;
        // Item i sits at step * i, so the inner height must exceed step * items: ten dresses reach
        // 10 * 143 = 1430 of 1500, seven toys 7 * 93 = 651 of 700.
        float innerHeight, step, lineOffset;
        int items;
    } rows[] = {
        {DressUP::kToys, "Toy_Thumb_%d.png", 700, 93, 22, 7},
        {DressUP::kCaps, "Cap_Thumb_%d.png", 800, 93, 22, 8},
        {DressUP::kGoggles, "Goggle_Thumb_%d.png", 800, 93, 22, 8},
        {DressUP::kDresses, "Dreesup_Thumb_%d.png", 1500, 143, -3, 10},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        ui::ScrollView* l = list(r.category);
        EXPECT_EQ(l->getContentSize(), Size(200, 568));
        // The inner container is wider than the view, 800 against 200, so it is the vertical
        // direction checked next that keeps the list from sliding sideways.
        EXPECT_EQ(l->getInnerContainerSize(), Size(800, r.innerHeight));
        EXPECT_EQ(l->getDirection(), ui::ScrollView::Direction::Vertical);
        EXPECT_TRUE(l->isBounceEnabled());
        EXPECT_FALSE(l->isScrollBarEnabled());
        EXPECT_EQ(l->getLocalZOrder(), 10);
        ASSERT_EQ(l->getChildrenCount(), size_t(r.items));
        for (int i = 1; i <= r.items; ++i) {
            ui::Button* b = thumbnail(r.category, i);
            ASSERT_NE(b, nullptr) << i;
            EXPECT_EQ(b->assetFile(), numbered(r.file, i));
            EXPECT_EQ(b->getPosition(), Vec2(130, r.step * i));
            // Fatal on purpose: front() on an empty list of children would be undefined.
            ASSERT_EQ(b->getChildrenCount(), 1u);
            const Node* line = b->getChildren().front();
            EXPECT_EQ(line->assetFile(), "Dreessup_Thumb_line.png");
            EXPECT_EQ(line->getTag(), DressUP::kLineTag);
            const Size size = b->getContentSize();
            // The line is a child of the button, so its place is measured in the button's own
            // space: the centre plus the offset for that category.
            EXPECT_EQ(line->getPosition(), Vec2(size.width / 2, size.height / 2 + r.lineOffset));
        }
    }
}

TEST_F(DressUpTest, ACategoryButtonSlidesItsListInAndParksTheFaceAndTheHomeButton) {
    for (const Screen& screen : kScreens) {
        for (const auto& c : kCategories) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(screen.width));
            openDressUp(screen);
            // No time is waited after the tap, so the checks up to the pause see what the touch
            // itself changed, before the slide has finished.
            const std::vector<std::string> got = tapNode(c.button);
            EXPECT_TRUE(inOrder(got, {"touch began", "sfx play \"fill_color.mp3\"", "touch ended", "log Vec2("}));
            EXPECT_EQ(countStarting(got, "sfx"), 1u);
            EXPECT_EQ(scene()->getOpenCategory(), c.category);
            // All four buttons change their tag during the touch, while they are still on screen.
            // That closes the gate for a second tap before the buttons have faded from view.
            for (const char* file : kButtonFiles) EXPECT_EQ(find(file)->getTag(), DressUP::kButtonHidden) << file;
            // Parking adds 2000 to the height of the face and leaves its x alone. The home button
            // goes to x = -930 on either screen, without the shift that its normal place has.
            expectNear(find("Face_Tuch.png"), {547.82f, 2560.13f});
            expectNear(find("Main_Level.png"), {-930, 700});

            session->wait(0.6);
            for (const char* file : kButtonFiles) {
                EXPECT_FALSE(find(file)->isVisible()) << file;
                // The buttons stay at this smaller scale for as long as they are hidden; closing
                // the panel brings them back to 1.
                EXPECT_FLOAT_EQ(find(file)->getScaleX(), 0.8f) << file;
            }
            expectNear(closeButton(), {833.5f + screen.shift, 714.5f});
            expectNear(find("Penal.png"), {919.5f + screen.shift, 420.5f});
            // The unopened lists may stand at 1300 or 1400, depending on the category, so only a
            // lower bound is asked of them.
            for (const auto& other : kCategories)
                if (other.category == c.category) expectNear(list(other.category), {790 + screen.shift, 140});
                else EXPECT_GE(list(other.category)->getPositionX(), 1300) << other.name;
            // The list is on screen, inside the panel.
            const Rect view = probe::screenBox(list(c.category));
            // Only the middle of the list has to lie within the panel; the list may be taller than
            // the panel's art.
            EXPECT_TRUE(probe::screenBox(find("Penal.png")).containsPoint({view.getMidX(), view.getMidY()}));
            EXPECT_LT(view.getMaxX(), 1024);
        }
    }
}

TEST_F(DressUpTest, HiddenButtonsTheParkedFaceAndTheParkedHomeIgnoreTaps) {
    openDressUp();
    // The places are noted before the category opens, because the face and the home button are
    // moved away by it. The taps then land where these nodes used to be.
    std::vector<Vec2> places;
    for (const char* file : kButtonFiles) places.push_back(probe::screenCentre(find(file)));
    places.push_back(probe::screenCentre(find("Face_Tuch.png")));
    places.push_back(probe::screenCentre(find("Main_Level.png")));
    openCategory(DressUP::kDresses);
    for (Vec2 at : places) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        const std::vector<std::string> got = tapAt(at);
        EXPECT_EQ(countStarting(got, "sfx"), 0u);
        EXPECT_EQ(countStarting(got, "scene"), 0u);
        EXPECT_EQ(scene()->getOpenCategory(), DressUP::kDresses);
    }
    // Had the face still answered at its old place, the animation would now be "No".
    EXPECT_EQ(playing(), "Full_Happy");
    for (const char* file : kButtonFiles) EXPECT_EQ(find(file)->getTag(), DressUP::kButtonHidden);
}

TEST_F(DressUpTest, ClosingBringsTheButtonsBackAndTheyAnswerAtOnce) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.width);
        openDressUp(screen);
        openCategory(DressUP::kCaps);
        // Tapped directly rather than through closePanel(), whose wait would hide whether the
        // buttons come back within the touch.
        const std::vector<std::string> got = tapOn(closeButton());
        EXPECT_EQ(countStarting(got, "sfx play \"fill_color.mp3\""), 1u);
        for (const char* file : kButtonFiles) {
            EXPECT_EQ(find(file)->getTag(), DressUP::kButtonAvailable) << file;
            EXPECT_TRUE(find(file)->isVisible()) << file;
        }
        expectNear(find("Face_Tuch.png"), {547.82f, 560.13f});
        expectNear(find("Main_Level.png"), {70 - screen.shift, 700});
        // The value therefore tells which category was opened last, not whether the panel is open
        // now. The button tags are the sign for that.
        EXPECT_EQ(scene()->getOpenCategory(), DressUP::kCaps) << "the open category is not reset";

        // Before their show animation is over, the buttons open a category again.
        EXPECT_GT(find("Toy_Buttons.png")->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(countStarting(tapNode("Toy_Buttons.png"), "sfx play \"fill_color.mp3\""), 1u);
        EXPECT_EQ(scene()->getOpenCategory(), DressUP::kToys);
        closePanel();
        // Together with the wait in closePanel() this gives 1.1 seconds for the panel to slide out
        // and the buttons to grow back to full size.
        session->wait(0.5);
        expectNear(find("Penal.png"), {1400, 420.5f});
        expectNear(closeButton(), {1400, 714.5f});
        // The goggles list was not opened here and started at 1300, yet it is expected at 1400 as
        // well: closing sends all four lists there, not just the open one.
        for (const auto& c : kCategories) expectNear(list(c.category), {1400, 140});
        for (const char* file : kButtonFiles) EXPECT_FLOAT_EQ(find(file)->getScaleX(), 1) << file;
    }
}

TEST_F(DressUpTest, ATouchOnTheCloseButtonOverAHiddenButtonClosesAndOpensThatCategory) {
    openDressUp();
    openCategory(DressUP::kGoggles);
    // Puts two touch targets in one place. Closing makes the category buttons available during the
    // touch, so the toy button underneath passes its gate and answers the same touch.
    closeButton()->setPosition(find("Toy_Buttons.png")->getPosition());
    const std::vector<std::string> got = tapOn(closeButton());
    EXPECT_EQ(countStarting(got, "sfx play \"fill_color.mp3\""), 2u);  // closed, then opened
    EXPECT_EQ(scene()->getOpenCategory(), DressUP::kToys);
    for (const char* file : kButtonFiles) EXPECT_EQ(find(file)->getTag(), DressUP::kButtonHidden);
    expectNear(find("Face_Tuch.png"), {547.82f, 2560.13f});
    session->wait(0.6);
    // The panel ends up open with the new list, while the list that was open before has gone back
    // to its resting place.
    expectNear(list(DressUP::kToys), {790, 140});
    expectNear(list(DressUP::kGoggles), {1400, 140});
}

TEST_F(DressUpTest, ScrollingAListNeverChoosesOnlyACompletedTapDoes) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.width);
        openDressUp(screen);
        openCategory(DressUP::kDresses);
        ui::ScrollView* l = list(DressUP::kDresses);
        ui::Button* dress9 = thumbnail(DressUP::kDresses, 9);
        // Taken before the drag, so that the scroll can be measured as a difference whatever the
        // starting offset is.
        const Vec2 before = l->getInnerContainerPosition();

        // A drag that starts on a thumbnail scrolls the list: the thumbnail hears it begin and is
        // cancelled, nothing is chosen.
        const Vec2 from = probe::screenCentre(dress9);
        std::vector<std::string> got = dragOn(dress9, from + Vec2(0, 150), 0.5);
        // A lower bound, because the thumbnail also logs the moves it hears before it is
        // cancelled, and their number does not matter here.
        EXPECT_GE(countStarting(got, "log tag 209"), 2u);
        EXPECT_EQ(countStarting(got, "sfx"), 0u);
        EXPECT_EQ(slot("Dress_9"), 0);
        EXPECT_GT(l->getInnerContainerPosition().y, before.y + 100) << "the list did not scroll";

        // A press that slides sideways off the thumbnail (no scroll) is not a choice either.
        session->down(probe::screenCentre(dress9));
        // The slide is purely horizontal, so the vertical list stays put. The last point is a full
        // width from the centre, twice the distance to the edge, and so off the thumbnail on both
        // screens.
        session->move(probe::screenCentre(dress9) + Vec2(0.4f * dress9->getContentSize().width, 0));
        session->move(probe::screenCentre(dress9) + Vec2(dress9->getContentSize().width, 0));
        // Marked just before the release, so only what the release causes is counted. The "this->"
        // is needed because the new variable hides the method of the same name.
        size_t mark = this->mark();
        session->up(probe::screenCentre(dress9) + Vec2(dress9->getContentSize().width, 0));
        EXPECT_EQ(countStarting(since(mark), "sfx"), 0u);
        EXPECT_EQ(slot("Dress_9"), 0);

        // A tap on the same thumbnail, where it now stands, chooses it; every phase is logged.
        session->wait(0.5);  // the bounce back is over
        got = tapOn(dress9);
        EXPECT_TRUE(inOrder(got, {"touch began", "log tag 209", "touch ended", "log tag 209",
                                  "sfx play \"object_tap_sparkle.mp3\""}));
        EXPECT_EQ(slot("Dress_9"), 1);
    }
}

TEST_F(DressUpTest, EachChoiceChangesItsFamilyWithItsSparklesSoundsAndAnimation) {
    const struct {
        DressUP::Category category;
        int item;
        std::vector<std::string> sounds;  // after the sparkle cue
        Vec2 sparklesAt;
        size_t sparkleCount;
        const char* animation;
        bool loops;
        std::vector<std::string> shown;
    } cases[] = {
        {DressUP::kToys, 4, {}, {}, 0, "Toy4", true, {}},
        {DressUP::kCaps, 3, {}, {532, 634}, 8, "Idle_EB", true, {"Cap_Thumb_3"}},
        {DressUP::kGoggles, 5, std::vector<std::string>(8, "sfx play \"wow_goggles.mp3\""), {532, 534}, 8,
         "Goggle_Apply", false, {"Goggle_Thumb_5"}},
        {DressUP::kDresses, 7, {}, {532, 334}, 10, "Dress_Apply", false,
         {"Dress_7", "Dress_7_l_arm", "Dress_7_r_arm", "U_wear_7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animation);
        // Each case starts from a fresh scene, so the slot checks see the effect of a single
        // choice.
        openDressUp();
        openCategory(c.category);
        const std::vector<std::string> got = choose(c.category, c.item);
        std::vector<std::string> sounds;
        // Cuts a play line down to its file name. A line such as "sfx volume 0.1" has no " loop=",
        // so find() returns npos and the whole line is kept.
        for (const std::string& l : withoutIds(got))
            if (startsWith(l, "sfx")) sounds.push_back(l.substr(0, l.find(" loop=")));
        std::vector<std::string> want{"sfx play \"object_tap_sparkle.mp3\""};
        // A dress brings ten laughs, as many as its sparkle bursts, and each one sets the effects
        // volume again. The order matters, since the whole list is compared.
        if (c.category == DressUP::kDresses)
            for (int k = 0; k < 10; ++k) want.insert(want.end(), {"sfx play \"babylaugh.mp3\"", "sfx volume 0.1"});
        want.insert(want.end(), c.sounds.begin(), c.sounds.end());
        EXPECT_EQ(sounds, want);

        const std::vector<Vec2> bursts = sparkles();
        EXPECT_EQ(bursts.size(), c.sparkleCount);
        for (Vec2 at : bursts) EXPECT_EQ(at, c.sparklesAt);

        EXPECT_EQ(playing(), c.animation);
        EXPECT_EQ(baby()->getState()->getCurrent(0)->loop, c.loops);
        // A looping animation has nothing after it; a one-shot has exactly one entry queued.
        EXPECT_EQ(queuedBehind(), c.loops ? 0u : 1u) << "a reaction falls back to Idle_EB";
        for (const std::string& s : babySlotNames()) {
            const bool chosen = std::count(c.shown.begin(), c.shown.end(), s) > 0;
            // Slots outside the worn families that were not chosen are skipped in this loop; the
            // hair band and the baby's own clothes are checked separately below.
            if (chosen) {
                EXPECT_EQ(slot(s), 1) << s;
            } else if (inWornFamily(s)) {
                EXPECT_EQ(slot(s), 0) << s;
            }
        }
        // A cap replaces the hair band, while goggles, toys and dresses leave it showing.
        EXPECT_EQ(slot("Hair_band"), c.category == DressUP::kCaps ? 0 : 1);
        const bool ownClothes = c.category != DressUP::kDresses;
        for (const char* own : {"Dress_d", "u_wear", "flower1", "flower4"}) EXPECT_EQ(slot(own), ownClothes ? 1 : 0) << own;

        // The chosen thumbnail nods.
        ui::Button* chosen = thumbnail(c.category, c.item);
        // Six frames are a tenth of a second, which falls in the middle of the nod, so the scale
        // is below 1; after the longer wait it must be back exactly.
        session->frames(6);
        EXPECT_LT(chosen->getScaleX(), 1);
        session->wait(0.4);
        EXPECT_FLOAT_EQ(chosen->getScaleX(), 1);
    }
}

TEST_F(DressUpTest, CapsGogglesAndDressesAddUpToOneOutfit) {
    openDressUp();
    openCategory(DressUP::kCaps);
    choose(DressUP::kCaps, 6);
    closePanel();
    openCategory(DressUP::kGoggles);
    choose(DressUP::kGoggles, 2);
    choose(DressUP::kGoggles, 7);  // replaces the first goggles
    closePanel();
    openCategory(DressUP::kDresses);
    choose(DressUP::kDresses, 10);
    closePanel();
    openCategory(DressUP::kToys);
    choose(DressUP::kToys, 1);  // plays; the outfit stays

    std::vector<std::string> worn;
    // The two excluded slots show from the start without any choice. The baby's own clothes and
    // the hair band are not excluded, so the comparison also proves that the dress and the cap
    // have hidden them. The result follows the order of babySlotNames(), not the order of
    // choosing.
    for (const std::string& s : babySlotNames())
        if (slot(s) == 1 && s != "1_1" && s != "Toy_Thumb_handle") worn.push_back(s);
    EXPECT_EQ(worn, (std::vector<std::string>{"Cap_Thumb_6", "Goggle_Thumb_7", "U_wear_10", "Dress_10", "Dress_10_l_arm",
                                              "Dress_10_r_arm"}));
    EXPECT_EQ(playing(), "Toy1");

    // The same dress again replays its sequence; the look does not change.
    closePanel();
    openCategory(DressUP::kDresses);
    // Choosing a worn dress again is not a toggle: nothing is taken off, and the sounds and the
    // animation run once more.
    const std::vector<std::string> again = choose(DressUP::kDresses, 10);
    EXPECT_EQ(countStarting(again, "sfx play \"babylaugh.mp3\""), 10u);
    EXPECT_EQ(playing(), "Dress_Apply");
    std::vector<std::string> wornAgain;
    for (const std::string& s : babySlotNames())
        if (slot(s) == 1 && s != "1_1" && s != "Toy_Thumb_handle") wornAgain.push_back(s);
    EXPECT_EQ(wornAgain, worn);
}

TEST_F(DressUpTest, AfterADressChoiceEveryEffectPlaysAtATenth) {
    openDressUp();
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 1);
    openCategory(DressUP::kDresses);
    choose(DressUP::kDresses, 8);
    closePanel();
    openCategory(DressUP::kCaps);
    const std::vector<std::string> later = choose(DressUP::kCaps, 1);
    // The cap sets no volume itself, so the tenth measured next is what the dress choice left
    // behind.
    EXPECT_EQ(countStarting(later, "sfx volume"), 0u);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.1f);
    session->key(6);
    // The change of scene takes effect with the next frame, so one must pass before the running
    // scene is read.
    session->frames(1);
    EXPECT_EQ(probe::runningSceneName(), "Main_Level");
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.1f) << "not restored on leaving";
}

TEST_F(DressUpTest, TheFaceShakesItsHeadWhileThePanelIsClosed) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.width);
        openDressUp(screen);
        const std::vector<std::string> got = tapNode("Face_Tuch.png");
        EXPECT_TRUE(inOrder(got, {"touch began", "sfx play \"Front_No.mp3\"", "sfx play \"fill_color.mp3\"", "touch ended"}));
        EXPECT_EQ(countStarting(got, "sfx"), 2u);
        EXPECT_EQ(playing(), "No");
        EXPECT_EQ(queuedBehind(), 1u);
        // Again at once: no cooldown, the shake starts over.
        session->wait(0.5);
        tapNode("Face_Tuch.png");
        // Half a second has passed since the first tap, so a track time under 0.1 is possible only
        // if the animation was started again.
        EXPECT_LT(baby()->getState()->getCurrent(0)->trackTime, 0.1);
    }
}

TEST_F(DressUpTest, TheHomeButtonLeavesWhenATouchEndsOnIt) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.width);
        openDressUp(screen);
        Node* home = find("Main_Level.png");
        const Vec2 on = probe::screenCentre(home), off(512, 100);

        // Begun on it, ended elsewhere: nothing.
        session->down(on);
        // Marked after the press, so both counts cover the release alone.
        size_t mark = this->mark();
        session->up(off);
        EXPECT_EQ(countStarting(since(mark), "scene"), 0u);
        EXPECT_EQ(countStarting(since(mark), "sfx"), 0u);

        // Begun elsewhere, ended on it: home at once.
        session->down(off);
        // It is the place where the touch ends that decides, so a finger that slides onto the
        // button from elsewhere leaves as well.
        mark = this->mark();
        session->up(on);
        const std::vector<std::string> got = since(mark);
        EXPECT_TRUE(inOrder(got, {"touch ended", "log Vec2(", "sfx stopall", "music stop",
                                  "sfx play \"fill_color.mp3\" loop=false pitch=1 pan=0 gain=1",
                                  "scene replace Main_Level fade=0"}));
        EXPECT_EQ(countStarting(got, "scene replace"), 1u);
        EXPECT_EQ(countStarting(got, "host"), 0u);
        // Checked before the next frame, while the old layer is still in place; once the hub has
        // taken over, the pointer must not be used.
        EXPECT_EQ(home->getNumberOfRunningActions(), 1u) << "the press pulse";
        session->frames(1);
        EXPECT_EQ(probe::runningSceneName(), "Main_Level");
    }
}

TEST_F(DressUpTest, TheBackKeyLeavesForTheHubWithThePanelOpenOrClosed) {
    for (bool panelOpen : {false, true}) {
        SCOPED_TRACE(panelOpen ? "open" : "closed");
        openDressUp();
        if (panelOpen) openCategory(DressUP::kGoggles);
        size_t mark = this->mark();
        session->key(42);
        // Comparing the whole list shows that another key leaves no trace except its own line.
        EXPECT_EQ(since(mark), std::vector<std::string>{"key 42"});
        mark = this->mark();
        session->key(6);
        // The same sequence as for the home button, and an open panel does not make the key close
        // the panel first.
        EXPECT_TRUE(inOrder(since(mark), {"key 6", "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"",
                                          "scene replace Main_Level fade=0"}));
        session->frames(1);
        EXPECT_EQ(probe::runningSceneName(), "Main_Level");
    }
}

TEST_F(DressUpTest, TheHubsSecondThumbnailOpensDressUp) {
    expectThumbnailOpens("Main_Thumb_2.png", "DressUP");
    // A dynamic_cast, unlike the unchecked cast in scene(), because here the type of the layer is
    // the thing to be proved.
    EXPECT_NE(dynamic_cast<DressUP*>(layer()), nullptr);
}

// A whole visit, event by event: the room, a cap, a scroll through the dresses and a dress, the
// face, the home button.
TEST_F(DressUpTest, AScriptedVisitOnBothScreens) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.width);
        openDressUp(screen);
        // Marked after the scene is open, so its set-up sounds stay out of the comparison.
        const size_t from = mark();
        openCategory(DressUP::kCaps);
        choose(DressUP::kCaps, 2);
        closePanel();
        tapNode("Face_Tuch.png");
        openCategory(DressUP::kDresses);
        ui::Button* dress10 = thumbnail(DressUP::kDresses, 10);
        dragOn(dress10, probe::screenCentre(dress10) - Vec2(0, 200), 0.5);
        // Lets the list settle after the drag, so that the tap finds the thumbnail at rest.
        session->wait(0.5);
        tapOn(dress10);
        closePanel();
        tapNode("Main_Level.png");

        std::vector<std::string> got;
        // Touch lines and logged coordinates are dropped, which lets one expected list serve both
        // screens.
        for (const std::string& l : withoutIds(since(from)))
            if (startsWith(l, "sfx") || startsWith(l, "music") || startsWith(l, "scene") || startsWith(l, "log tag"))
                got.push_back(l);
        const std::string once = " loop=false pitch=1 pan=0 gain=1";
        std::vector<std::string> want = {
            "sfx play \"fill_color.mp3\"" + once,                                                 // caps open
            "log tag 202", "log tag 202", "sfx play \"object_tap_sparkle.mp3\"" + once,           // cap 2
            "sfx play \"fill_color.mp3\"" + once,                                                 // closed
            "sfx play \"Front_No.mp3\"" + once, "sfx play \"fill_color.mp3\"" + once,             // the face
            "sfx play \"fill_color.mp3\"" + once,                                                 // dresses open
            "log tag 210", "log tag 210", "log tag 210",                                          // scrolled: began, moved, cancelled
            "log tag 210", "log tag 210", "sfx play \"object_tap_sparkle.mp3\"" + once,           // dress 10
        };
        for (int k = 0; k < 10; ++k) want.insert(want.end(), {"sfx play \"babylaugh.mp3\"" + once, "sfx volume 0.1"});
        want.insert(want.end(), {"sfx play \"fill_color.mp3\"" + once,  // closed
                                 "sfx stopall", "music stop", "sfx play \"fill_color.mp3\"" + once});
        // Must be fatal, because the next lines step want.size() entries into the result.
        ASSERT_GE(got.size(), want.size());
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(want.size())), want);
        // Then the hub is made (its set-up starts its music) and replaces dress-up at once.
        const std::vector<std::string> rest(got.begin() + long(want.size()), got.end());
        EXPECT_TRUE(inOrder(rest, {"music play \"bg_dark cartoon.mp3\"", "scene replace Main_Level fade=0"}));
        // The click of the home button is the last effect: making the hub adds music but no
        // effect.
        EXPECT_EQ(countStarting(rest, "sfx"), 0u);
    }
}
