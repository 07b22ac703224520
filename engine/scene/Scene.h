#pragma once
// A scene is the root of what the director shows; its name is the scene class the game gave it
// (the trace and the dump use it). A layer fills the window, sits at the origin and scales about
// its centre.
#include <functional>
#include <string>
#include <vector>

#include "scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    const char* typeName() const override { return "Scene"; }
    // The scene this one leads to: itself; a transition names its incoming scene. Its nodes
    // hear the input while this one runs, and a scene change is named after it.
    virtual Scene* destination() { return this; }
    // How long the change to this scene takes: 0; a transition's duration.
    virtual float getTransitionDuration() const { return 0; }
    // The director hands over from `outgoing` (the scene that ran until now, or null) to this
    // one, before this one enters. Returns whether this scene ends `outgoing` itself (a
    // transition does, as it fades it out, and then calls `finished` with the scene that takes
    // its place); a plain scene returns false and the director ends `outgoing`.
    using TakeOverFinished = std::function<void(Scene* incoming)>;
    virtual bool takeOver(Scene* /*outgoing*/, TakeOverFinished /*finished*/) { return false; }

protected:
    Scene();
};

class Layer : public Node {
public:
    static Layer* create();
    const char* typeName() const override { return "Layer"; }
    virtual bool init();

protected:
    Layer();
};

// A full-window rectangle of one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B color);
    const char* typeName() const override { return "LayerColor"; }
    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

protected:
    explicit LayerColor(Color4B color);
};

}  // namespace engine
