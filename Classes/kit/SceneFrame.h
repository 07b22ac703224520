#pragma once
// The frame every scene class is built on: a layer whose set-up builds the scene's nodes,
// squeezes the layer on wide screens and registers one swallowing touch listener and one key
// listener; touch handlers that first convert the touch into the layer's own space; the standard
// back key; and the shared conventions for sound, full-screen art and scene changes.
//
// A scene class derives from FramedScene<Itself>, names itself in kClassName (its name in
// kit/SceneNames), names where its back key leads in kBackKeyTarget, and overrides buildScene()
// and the handlers it needs:
//
//   class DressUP : public FramedScene<DressUP> {
//   public:
//       static constexpr const char* kClassName = scenes::DressUP;
//       static constexpr const char* kBackKeyTarget = scenes::Main_Level;
//   protected:
//       void buildScene() override;
//   };
#include <new>
#include <string>

#include "base/Math.h"
#include "kit/SceneNames.h"
#include "platform/Touch.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"

using SceneFactory = engine::Scene* (*)();

class SceneFrame : public engine::Layer {
public:
    bool init() override;

    // Where the standard back key leads: a scene class hides these with its own (a name of
    // kit/SceneNames; true when the back key pops the running scene first). None ignores the key.
    static constexpr const char* kBackKeyTarget = nullptr;
    static constexpr bool kBackKeyPopsFirst = false;

    void setTouchOn();
    void setTouchOff();

    // ---- shared conventions
    // Scales full-screen art so that the 1024 x 768 design covers the window.
    static void fitToScreen(engine::Node* node);
    // A sound effect, once, at pitch 1, pan 0 and gain 1.
    static unsigned playEffect(const std::string& file);
    // Stops the music (keeping its data), plays `file` looping and sets the music volume.
    static void changeMusic(const std::string& file, float volume);
    // Replaces the running scene, behind a fade through white of `fade` seconds (0: at once).
    static void changeScene(engine::Scene* next, float fade);
    // The same with a new scene of the class registered as `target` (a name of kit/SceneNames).
    static void changeScene(const char* target, float fade);
    // The standard back key: stop effects and music, a short cue, then the scene `target` at
    // once; with `popFirst` the running scene is popped off the stack before `target` is made.
    static void standardBack(const char* target, bool popFirst = false);

    // The last touch point, in the layer's own space.
    const engine::Vec2& getTouchPoint() const { return touchPoint; }

protected:
    SceneFrame() = default;

    // The scene's own nodes, built during set-up.
    virtual void buildScene() {}
    // The layer's x scale on wide screens.
    virtual float wideScreenScaleX() const { return 0.75f; }
    // Whether touch-ended logs the touch point before the scene's work.
    virtual bool logsTouchEnd() const { return true; }
    // The scene the back key leads to under the standard handler: the scene class's
    // kBackKeyTarget and kBackKeyPopsFirst, read by FramedScene.
    virtual const char* backKeyTarget() const { return nullptr; }
    virtual bool backKeyPopsFirst() const { return false; }

    // The scene's work, called with touchPoint already converted. Returning false from
    // onTouchBegan leaves the touch unclaimed.
    virtual bool onTouchBegan(engine::Touch*, engine::Event*) { return true; }
    virtual void onTouchMoved(engine::Touch*, engine::Event*) {}
    virtual void onTouchEnded(engine::Touch*, engine::Event*) {}
    // Key releases; the default is the standard back-key handler.
    virtual void onKeyReleased(engine::KeyCode code, engine::Event* event);

    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::Vec2 touchPoint;

private:
    void convertTouch(engine::Touch* touch);
    void registerListeners();
};

template <class Derived>
class FramedScene : public SceneFrame {
public:
    // A new scene holding a new, set-up instance of the scene class (an empty scene if the
    // instance cannot be made or set up).
    static engine::Scene* createScene() {
        engine::Scene* scene = engine::Scene::create();
        scene->setName(Derived::kClassName);
        Derived* layer = new (std::nothrow) Derived();
        if (layer && !layer->init()) {
            delete layer;
            layer = nullptr;
        }
        if (layer) {
            layer->autorelease();
            scene->addChild(layer);
        }
        return scene;
    }

    const char* typeName() const override { return Derived::kClassName; }

protected:
    const char* backKeyTarget() const override { return Derived::kBackKeyTarget; }
    bool backKeyPopsFirst() const override { return Derived::kBackKeyPopsFirst; }
};
