#pragma once
// A node showing part of a sprite's picture as a bar that grows with a percentage (0 to 100).
//
// Bar geometry, in fractions of the content box: with p = percentage / 100, the visible part is
// (1 - rate + rate * p) of the box along each axis (so an axis with rate 0 is always full and
// one with rate 1 grows with p), placed so that the midpoint stays where it is: it starts at
// midpoint * (1 - visible fraction). Midpoint (0.5, 0) with rate (0, 1) fills upwards from the
// bottom edge; (0, 0.5) with (1, 0) fills rightwards from the left edge; (0.5, 0.5) with
// (1, 1) grows out of the centre. Reverse direction mirrors the midpoint on the axes that
// change, so the bar grows from the other side. The visible part shows the matching part of the
// picture: nothing is stretched.
//
// Only the bar type exists; there is no radial type.
//
// The sprite is the timer's own (retained, not a child): its picture, texture rectangle, flips
// and blend function are used; its position, anchor and transform are not. The tint is the
// timer's colour times the sprite's, the opacity the timer's displayed opacity times the
// sprite's. The content size is the sprite's (at the time it is set); the anchor is the centre.
// The timer is a PercentageDisplay, so the progress actions animate it.
#include <string>

#include "action/ProgressTo.h"
#include "base/Math.h"
#include "base/Ref.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace engine {

class ProgressTimer : public Node, public PercentageDisplay {
public:
    enum class Type { Bar };

    // A timer at 0 % (nothing shown) over the sprite, midpoint (0.5, 0.5) and rate (1, 1).
    // A null sprite gives an empty timer.
    static ProgressTimer* create(Sprite* sprite);

    const char* typeName() const override { return "ProgressTimer"; }
    // The sprite's file.
    std::string assetFile() const override { return sprite_ ? sprite_->assetFile() : std::string(); }
    void writeDumpFields(JsonWriter& out) const override;

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }

    // Each coordinate is kept within [0, 1].
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return rate_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    // PercentageDisplay: kept within [0, 100]; a value that is not a number is ignored.
    void setPercentage(float percentage) override;
    float getPercentage() const override { return percentage_; }

    // The visible part of the content box, in the node's own coordinates.
    Rect visibleRect() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer();

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    bool reverse_ = false;
    float percentage_ = 0;
};

}  // namespace engine
