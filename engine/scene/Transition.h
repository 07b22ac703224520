#pragma once
// Scene transitions. While one runs, touch input is off. The incoming scene enters when the
// transition starts; the outgoing one keeps running until the end, then exits and is released.
//
//   Director::getInstance()->replaceScene(TransitionFade::create(1, next));  // through white
//   Director::getInstance()->replaceScene(TransitionFade::create(0.5f, next, Color3B::black()));
#include "scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    const char* typeName() const override { return "Transition"; }
    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }
    float getElapsed() const { return float(elapsed_); }
    Scene* destination() override { return in_; }
    float getTransitionDuration() const override { return duration_; }
    // Keeps `outgoing` running, to show it until the middle, and ends it when it is over.
    bool takeOver(Scene* outgoing, TakeOverFinished finished) override;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    TransitionScene(float duration, Scene* in);
    void finish();

    Scene* in_ = nullptr;   // retained
    Scene* out_ = nullptr;  // retained; the scene running when the transition started
    TakeOverFinished whenFinished_;  // tells the director who takes over
    float duration_;
    double elapsed_ = 0;
    bool finished_ = false;
};

// Fades the outgoing scene to a colour over the first half, then the incoming scene in from it
// over the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* in, Color3B color = Color3B::white());
    const char* typeName() const override { return "TransitionFade"; }
    // How much of the colour covers the screen now, 0..255.
    uint8_t coverOpacity() const;
    bool showsIncoming() const { return elapsed_ * 2 >= duration_; }
    Color3B getColor() const { return color_; }
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    TransitionFade(float duration, Scene* in, Color3B color);
    Color3B color_;
};

}  // namespace engine
