#pragma once
// A scene is the root of what the director shows; its name is the scene class the game gave it
// (the trace and the dump use it). A layer fills the window, sits at the origin and scales about
// its centre.
#include <string>
#include <vector>

#include "scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    const char* typeName() const override { return "Scene"; }
    // The scenes whose nodes hear input while this one runs: itself; a transition names the
    // scene it leads to.
    virtual Scene* inputScene() { return this; }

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
