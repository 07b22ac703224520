#pragma once
// The scene-test fixture: a scene opened headless by name on the generated asset pack, nodes
// found by the picture they show, taps and drags at their boxes on screen, and the trace read
// from a mark.
//
//   class BathTest : public SceneTest {};
//   TEST_F(BathTest, TheBubbleToyStartsTheGame) {
//       open("Bathview");
//       const auto events = tapNode("Bubble_Toy.png");
//       EXPECT_TRUE(inOrder(events, {"sfx play \"tap_button.mp3\""}));
//       EXPECT_EQ(find("Bubble_Toy.png")->getOpacity(), 150);
//   }
//
// Every session starts from a clean process state (skeleton cache, screen globals, store, sound
// ids), so a test needs no set-up of its own for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Dump.h"
#include "PackOptions.h"
#include "SceneProbe.h"
#include "SessionFixture.h"
#include "TraceMatch.h"
#include "base/JsonWriter.h"

class SceneTest : public SessionFixture {
protected:
    // Starts the game with `scene` in place of the splash on a `width` x `height` screen and
    // lets one frame pass, so that it is the running scene.
    void open(const std::string& scene, int width = 1024, int height = 768) {
        ASSERT_TRUE(std::filesystem::exists(assetPackDir() + "/.assetgen")) << "no asset pack at " << assetPackDir();
        start(packOptions(width, height, scene.c_str()));
        session->frames(1);
        ASSERT_EQ(probe::runningSceneName(), scene);
    }

    // The running scene's layer (during a transition, the incoming scene's).
    static engine::Node* layer() { return probe::layer(); }

    // Every node under the layer showing `file` (visible or not): parents before their children,
    // children in drawing order.
    static std::vector<engine::Node*> findAll(const std::string& file) {
        std::vector<engine::Node*> out;
        if (engine::Node* root = layer()) collect(root, file, out);
        return out;
    }
    // The `k`-th of them (from 0); the test fails when there is none.
    static engine::Node* find(const std::string& file, size_t k = 0) {
        const std::vector<engine::Node*> all = findAll(file);
        EXPECT_LT(k, all.size()) << "no node " << k << " showing " << file;
        return k < all.size() ? all[k] : nullptr;
    }
    template <class T>
    static T* findAs(const std::string& file, size_t k = 0) {
        return static_cast<T*>(find(file, k));
    }

    // A point of the scene's layer where it shows on screen (what taps and drags are given).
    static engine::Vec2 onScreen(engine::Vec2 layerPoint) { return layer()->convertToWorldSpace(layerPoint); }

    // ---- the trace
    size_t mark() const { return trace.size(); }
    // What the opened scene's set-up wrote: the lines after the launch's last stored key and its
    // flush, up to the scene's start.
    std::vector<std::string> setUpEvents() const {
        const std::vector<std::string> all = events();
        auto from = std::find(all.begin(), all.end(), "store set IsDraw bool false");
        if (from != all.end()) from += 2;
        auto to = std::find_if(from, all.end(), [](const std::string& l) { return startsWith(l, "scene run "); });
        return {from, to};
    }
    // Trace lines since `mark`, without their time stamps.
    std::vector<std::string> since(size_t from) const { return events(from); }

    // ---- input at what is drawn; each returns the trace lines it caused
    std::vector<std::string> tapAt(engine::Vec2 point) {
        const size_t from = mark();
        session->tap(point);
        return since(from);
    }
    std::vector<std::string> tapOn(const engine::Node* node) {
        return node ? tapAt(probe::screenCentre(node)) : std::vector<std::string>{};
    }
    std::vector<std::string> tapNode(const std::string& file, size_t k = 0) { return tapOn(find(file, k)); }
    // Down at the node's centre, one move a frame to `to` (design units on screen) for
    // `seconds`, up there.
    std::vector<std::string> dragOn(const engine::Node* node, engine::Vec2 to, double seconds = 0.5) {
        const size_t from = mark();
        if (node) session->drag(probe::screenCentre(node), to, seconds);
        return since(from);
    }
    // Drags `node` onto the centre of `target`.
    std::vector<std::string> dragOnto(const engine::Node* node, const engine::Node* target, double seconds = 0.5) {
        return target ? dragOn(node, probe::screenCentre(target), seconds) : std::vector<std::string>{};
    }

    // `grab` dragged to `letGo` (a layer point) and let go short of its target: while the parts
    // glide home, for |distance x 0.1 / 130| s, the lock node is busy and a tap on `grab` plays
    // nothing; then every part stands at `home`. A drop hint, when given, is hidden once `grab` is
    // let go. Returns what a tap on `grab` does afterwards.
    std::vector<std::string> expectGlidesHome(engine::Node* grab, const std::vector<engine::Node*>& parts,
                                              engine::Vec2 letGo, engine::Vec2 home, const engine::Node* lock,
                                              const engine::Node* dropHint = nullptr) {
        dragOn(grab, onScreen(letGo));
        if (dropHint) {
            EXPECT_FALSE(dropHint->isVisible()) << "the drop hint, once let go";
        }
        const long glideFrames = std::lround(letGo.distance(home) * 0.1 / 130 * 60);
        EXPECT_GT(glideFrames, 3);
        EXPECT_GT(lock->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(countStarting(tapOn(grab), "sfx play"), 0u) << "taken again while it glides";
        session->frames(glideFrames - 3);
        EXPECT_GT(lock->getNumberOfRunningActions(), 0u) << "still gliding";
        session->frames(3);
        EXPECT_EQ(lock->getNumberOfRunningActions(), 0u);
        for (const engine::Node* part : parts) EXPECT_LT(part->getPosition().distance(home), 0.01f);
        return tapOn(grab);
    }

    // A key release and what it caused.
    std::vector<std::string> key(int code) {
        const size_t from = mark();
        session->key(code);
        return since(from);
    }
    // Any key but the back key does nothing.
    void expectOtherKeysIgnored() { EXPECT_EQ(key(42), std::vector<std::string>{"key 42"}); }

    // A thumbnail of a menu (the hub unless told) opens its activity: once the thumbnails have
    // popped in, a tap on the one showing `thumbnail` asks for the host's ad and fades to `scene`,
    // which then runs.
    void expectThumbnailOpens(const std::string& thumbnail, const std::string& scene,
                              const std::string& menu = "Main_Level") {
        open(menu);
        session->wait(1.5);
        EXPECT_TRUE(inOrder(tapNode(thumbnail), {"host showFullAd", "scene replace " + scene + " fade=0.8"}));
        session->wait(1);
        EXPECT_EQ(probe::runningSceneName(), scene);
    }

    // One node as the driver's dump writes it.
    static std::string dump(const engine::Node* node) {
        engine::JsonWriter out;
        dumpNode(*node, out);
        return out.str();
    }

private:
    static void collect(engine::Node* node, const std::string& file, std::vector<engine::Node*>& out) {
        if (node->assetFile() == file) out.push_back(node);
        for (engine::Node* child : node->getChildren()) collect(child, file, out);
    }
};
