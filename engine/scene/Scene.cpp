/*
 * Gives scenes and layers the stage's design size through one shared helper, and draws the colour
 * layer as a solid rectangle. A scene is sized in its constructor but a layer in init(), so a
 * layer does not fill the window until init() has run.
 */
#include "scene/Scene.h"

#include "render/Renderer.h"
#include "scene/Stage.h"

namespace engine {

namespace {
// Scenes and layers fill the window and pivot on its centre.
void fillWindow(Node& node) {
    node.setIgnoreAnchorPointForPosition(true);
    node.setAnchorPoint(Vec2(0.5f, 0.5f));
    node.setContentSize(Stage::get().designSize());
}
}  // namespace

Scene* Scene::create() { return autoreleased(new Scene()); }

Scene::Scene() { fillWindow(*this); }

Layer* Layer::create() {
    auto* layer = new Layer();
    if (!layer->init()) {
        // The layer is not autoreleased yet, so a failed init() has to free it here.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Layer::Layer() = default;

bool Layer::init() {
    fillWindow(*this);
    return true;
}

LayerColor* LayerColor::create(Color4B color) {
    auto* layer = new LayerColor(color);
    layer->init();
    layer->autorelease();
    return layer;
}

LayerColor::LayerColor(Color4B color) {
    color_ = Color3B{color.r, color.g, color.b};
    opacity_ = color.a;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& toWorld) {
    const uint8_t a = getDisplayedOpacity();
    // Premultiplies a channel, rounding down: 200 at opacity 128 gives 100. The result cannot
    // exceed the opacity.
    auto pm = [a](uint8_t c) { return uint8_t(unsigned(c) * a / 255u); };
    renderer.drawSolidRect(toWorld, getContentSize(), Color4B{pm(color_.r), pm(color_.g), pm(color_.b), a});
}

}  // namespace engine
