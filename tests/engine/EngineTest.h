#pragma once
// The set-up the engine's input and pixel suites share, on top of the fixtures and pixel helpers
// of RenderTestSupport.h (in the same namespace, so that one using-directive brings a suite all
// of them):
//
//   using namespace rendertest;
//   class ButtonTest : public LayerSceneFixture {};      // a running scene with one layer
//   TEST_F(ButtonTest, ...) {
//       queueTouch(engine::InputEvent::Kind::TouchBegan, {40, 20});  // design units
//       step();
//       EXPECT_EQ(layerTouches, 1);                          // nothing above took it
//       EXPECT_TRUE(near(fromBottom(picture, 0, 0), kRed));
//   }
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "base/Color.h"
#include "base/Math.h"
#include "base/Ref.h"
#include "core/Director.h"
#include "platform/GLView.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Stage.h"

namespace rendertest {

// The opaque colours the pixel suites draw with.
constexpr engine::Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

// Queues a touch at a point in design units, as the platform delivers it: in view pixels, on
// the stage's view, for the next frame to dispatch.
inline void queueTouch(engine::InputEvent::Kind kind, engine::Vec2 at, int id = 0) {
    engine::Stage& stage = engine::Stage::get();
    stage.view()->queue({kind, id, stage.designToView(at), engine::KeyCode::None});
}

// A running scene holding one layer (over the temporary asset directory of AssetFixture), with a
// listener under everything on the layer, as a scene's own layer listener is: it claims every
// touch that reaches it and counts them in `layerTouches`.
class LayerSceneFixture : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        engine::Director::getInstance()->runWithScene(scene.get());
        step();
        auto* below = engine::EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++layerTouches;
            return true;
        };
        engine::Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(below, layer);
    }

    engine::RefPtr<engine::Scene> scene;
    engine::Layer* layer = nullptr;
    int layerTouches = 0;
};

}  // namespace rendertest
