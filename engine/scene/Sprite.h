#pragma once
// A node that shows a picture, or a rectangle of one. Its content size is the rectangle's size
// (one pixel of art is one design unit) and follows every change of picture; a sprite whose
// file is missing or broken exists with size 0 and draws nothing. The anchor defaults to the
// centre. Colour (tint) and opacity are the node's; the blend function is the sprite's own.
//
//   Sprite* duck = Sprite::create("duck.png");  // as large as the picture, anchored at its centre
//   duck->setPosition(220, 320);
//   duck->setFlippedX(true);                    // mirrored inside its box
//   duck->setColor({255, 200, 200});            // a tint, multiplied in
//   duck->setOpacity(128);
//   duck->setBlendFunc(BlendFunc::ADDITIVE);
//   duck->setTexture("duck_wet.png");           // another picture; the content size follows
//   layer->addChild(duck);
#include <string>

#include "action/ActionInstants.h"
#include "action/Animation.h"
#include "base/Ref.h"
#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "scene/Node.h"

namespace engine {

class Sprite : public Node, public FrameDisplay, public Flippable {
public:
    // A sprite with no picture (size 0).
    static Sprite* create();
    // The picture of a file (through the texture cache).
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    // `rect` in the texture's pixels, origin at the picture's top-left corner.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    const char* typeName() const override { return "Sprite"; }
    // The file the sprite was asked to show, also when it could not be read.
    std::string assetFile() const override { return file_; }

    // Shows another picture, all of it: the content size becomes the new picture's. Position,
    // anchor, scale, rotation, colour, opacity, flips and blend function are kept.
    void setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    // Shows a rectangle of the picture (pixels, origin top-left); the content size follows.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }

    // Flippable: mirrors the picture inside the node's box; the box does not move.
    void setFlippedX(bool flipped) override;
    void setFlippedY(bool flipped) override;
    bool isFlippedX() const override { return flippedX_; }
    bool isFlippedY() const override { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // FrameDisplay: a frame of a frame animation is a picture file.
    void showAnimationFrame(const std::string& file) override { setTexture(file); }
    std::string currentFrameFile() const override { return file_; }

    // The quad is stretched over the content size.
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();
    void show(Texture2D* texture, const Rect& rect, std::string file);
    void updateTexCoords();

    RefPtr<Texture2D> texture_;
    Rect rect_;
    std::string file_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_;
    QuadTexCoords texCoords_;
};

// The texture coordinates of a rectangle of a texture (pixels, origin top-left), mirrored as
// asked; a texture stored bottom-up (a render target's) comes out upright.
QuadTexCoords texCoordsFor(const Texture2D& texture, const Rect& rect, bool flipX, bool flipY);

// A node colour and displayed opacity as the premultiplied vertex colour.
Color4B premultipliedColor(Color3B color, uint8_t opacity);

}  // namespace engine
