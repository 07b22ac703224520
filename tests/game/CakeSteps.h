#pragma once
// The cake scenes played as a child plays them: the party room's cake icon, music box and bites,
// the batter's steps, the baking phases and the decoration's family taps, each driven by taps
// and drags at what is drawn. Shared by the tests of each cake scene and by the whole cake
// chain from the party room back to the party.
#include <string>
#include <vector>

#include "party/BirthdayScreen.h"
#include "party/CakeGlobals.h"
#include "party/CakeMake.h"
#include "SceneTest.h"

// Targets in the batter scene's layer.
namespace batter {
inline const engine::Vec2 kBowlHome{385, 230};
inline const engine::Vec2 kBowlHint{385, 390};
inline const engine::Vec2 kOvenHint{748.5f, 427.5f};

// Each item: its shelf picture (the k-th showing it) and its held copy.
struct ItemFiles {
    const char* shelf;
    size_t shelfIndex;
    const char* held;
    size_t heldIndex;
};
inline const ItemFiles kItems[] = {
    {},
    {"Flour.png", 0, "Flour_Open.png", 0},
    {"Sugar.png", 0, "Sugar_Open.png", 0},
    {"Milk.png", 0, "Milk_Open.png", 0},
    {"BakingSoda.png", 0, "BakingSoda_Open.png", 0},
    {"Solt.png", 0, "Solt.png", 1},
    {"Blander_Main.png", 0, "Blander_Main.png", 1},
};
}  // namespace batter

// Targets in the baking scene's layer.
namespace baking {
inline const engine::Vec2 kBowlHint{385, 390};
inline const engine::Vec2 kParkingHint{498.5f, 427.5f};
inline const engine::Vec2 kPourHint{529, 384};
inline const engine::Vec2 kOvenHint{342, 205};
inline const engine::Vec2 kStackHome{865, 200};
inline const engine::Vec2 kFlipHint{619.5f, 370};
inline const engine::Vec2 kScoop{50, 300};  // the knife's tip is then in the cream bowl's opening
}  // namespace baking

class CakeSteps : public SceneTest {
protected:
    // The k-th direct child of the layer showing `file`; null when there is none.
    static engine::Node* child(const std::string& file, size_t k = 0) {
        const auto all = probe::childrenShowing(layer(), file);
        return k < all.size() ? all[k] : nullptr;
    }

    // Frames until `done` holds (at most `limit`); how many passed.
    template <class Done>
    long framesUntil(Done done, long limit = 600) {
        long n = 0;
        while (!done() && n < limit) {
            session->frames(1);
            ++n;
        }
        return n;
    }

    // ---- the party room
    static engine::Node* cakeIcon() { return child("BgCake.png"); }
    static engine::Node* musicBoxZone() { return child("BirthdayGift_1.png", 2); }
    // The eating checkpoints: the layer's brush stamps at scale 0.5 (the bite probe is at 0.4,
    // the rising balloons' holders at 1).
    static std::vector<engine::Node*> checkpoints() {
        std::vector<engine::Node*> out;
        for (engine::Node* n : probe::childrenShowing(layer(), "brush.png"))
            if (n->getScaleX() == 0.5f) out.push_back(n);
        return out;
    }
    std::vector<std::string> openMusicBox() { return tapOn(musicBoxZone()); }
    std::vector<std::string> bite(int checkpoint) { return tapOn(checkpoints()[size_t(checkpoint)]); }
    std::vector<std::string> biteAt(engine::Vec2 layerPoint) { return tapAt(onScreen(layerPoint)); }

    // ---- the batter (items and steps numbered as CakeMake's)
    static engine::Node* shelf(int item) { return child(batter::kItems[item].shelf, batter::kItems[item].shelfIndex); }
    static engine::Node* held(int item) { return child(batter::kItems[item].held, batter::kItems[item].heldIndex); }
    static engine::Node* bowlBack() { return child("Boul_Back_1.png"); }
    // Drags the item from its shelf to `to` (a point of the layer).
    std::vector<std::string> dragItem(int item, engine::Vec2 to, double seconds = 0.5) {
        return dragOn(item == CakeMake::kBowl ? bowlBack() : shelf(item), onScreen(to), seconds);
    }
    // Drags the item onto its target and waits until its step is over and the item is back on
    // its shelf.
    std::vector<std::string> doStep(int item) {
        const size_t from = mark();
        dragItem(item, item == CakeMake::kBowl ? batter::kOvenHint : batter::kBowlHint);
        if (item != CakeMake::kBowl) session->wait(3);
        return since(from);
    }

    // ---- baking. Its nodes are found once, in the scene's start state: later their z-orders
    // (and so the drawing order) change.
    void findBakingNodes() {
        dish = find("Butter_Dish.png", 0);
        plate = find("Butter_Dish.png", 1);
        startButton = find("brush.png", 0);
        knifeTip = find("brush.png", 1);
        stopButton = find("brush.png", 2);
        shelfKnife = find("Knif.png", 0);
        heldKnife = find("Knif.png", 1);
        shelfBlender = find("Blander_Main.png", 0);
        for (int n = 0; n < 3; ++n) {
            panFronts[n] = find("Owen_Boul_Top.png", size_t(n));
            panBacks[n] = find("Owen_Boul_Back.png", size_t(n));
            layers[n] = find("Owan_Boul_Cake_2.png", size_t(n));
        }
        hintNodes = findAll("PutHint.plist");
    }
    engine::Node *dish = nullptr, *plate = nullptr, *startButton = nullptr, *stopButton = nullptr, *knifeTip = nullptr;
    engine::Node *shelfKnife = nullptr, *heldKnife = nullptr, *shelfBlender = nullptr;
    engine::Node* panFronts[3] = {};
    engine::Node* panBacks[3] = {};
    engine::Node* layers[3] = {};
    std::vector<engine::Node*> hintNodes;  // over the bowl, the parking place, the oven
    engine::Node* panFront(int n) const { return panFronts[n - 1]; }
    engine::Node* panBack(int n) const { return panBacks[n - 1]; }
    engine::Node* layerNode(int n) const { return layers[n - 1]; }
    static engine::Node* sugar() { return find("Sugar.png"); }
    static engine::Node* milk() { return find("Milk.png"); }
    static engine::Node* creamBowlFront() { return find("Boul_Top_2.png"); }
    static engine::Node* batterBowl() { return find("Boul_Back_1.png"); }
    static engine::Node* door() { return find("Main_Owen_Door.png"); }

    // Drags `node` (from its centre on screen) to a point of the layer.
    std::vector<std::string> dragTo(const engine::Node* node, engine::Vec2 layerPoint, double seconds = 0.3) {
        return dragOn(node, onScreen(layerPoint), seconds);
    }

    // The baking phases, each left when the next one can begin.
    void makeCream() {
        using namespace baking;
        dragTo(dish, kBowlHint);
        session->wait(1.3);
        dragTo(sugar(), kBowlHint);
        session->wait(2.7);
        dragTo(milk(), kBowlHint);
        session->wait(2.7);
        dragTo(shelfBlender, kBowlHint);
        session->wait(3);
        dragTo(creamBowlFront(), kParkingHint);
        session->wait(1);
    }
    void pourPans() {
        for (int n = 1; n <= 3; ++n) {
            dragTo(batterBowl(), baking::kPourHint);
            session->wait(2.3);
        }
        session->wait(1);  // the oven slides in, the pans stand beside it
    }
    void loadOven() {
        tapOn(door());
        session->wait(0.6);
        engine::Vec2 hint = baking::kOvenHint;
        for (int n = 3; n >= 1; --n, hint.y += 45) dragTo(panFront(n), hint);
        tapOn(door());
        session->wait(0.6);
    }
    void bake() {
        tapOn(startButton);
        session->wait(10.2);
        tapOn(stopButton);
        tapOn(door());
        session->wait(0.6);
    }
    void unloadOven() {
        // Pan 1 is carried 140 above the finger on pan 3: it reaches the place beside the plate.
        dragTo(panFront(3), baking::kStackHome - engine::Vec2(0, 140));
        session->wait(1.1);
    }
    // Turns pan n onto the plate and creams its layer, `rubs` moves over it.
    void makeLayer(int n, int rubs = 130) {
        dragTo(panFront(n), baking::kFlipHint);
        session->wait(1);
        session->down(probe::screenCentre(shelfKnife));
        session->move(onScreen(baking::kScoop));
        rub(n, rubs);
        session->up(onScreen(baking::kScoop));
    }
    // Moves the knife's tip back and forth over layer n.
    void rub(int n, int moves) {
        const engine::Vec2 over = layerNode(n)->getPosition() + engine::Vec2(-90, 50);  // the tip is 90 right, 50 below
        for (int i = 0; i < moves; ++i) session->move(onScreen(over + engine::Vec2(i % 2 ? 40 : -40, 0)));
    }

    // ---- decoration
    static engine::Node* familyButton(int k) { return find("CakeDec" + std::to_string(k) + ".png"); }
    static engine::Node* nextButton() { return find("Main_Next.png"); }
    // Taps family k's button and waits for its press to end (the topping changes then).
    std::vector<std::string> tapFamily(int k) {
        const size_t from = mark();
        tapOn(familyButton(k));
        session->wait(0.45);
        return since(from);
    }
};
