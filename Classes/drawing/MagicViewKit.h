#pragma once
// What the three magic colouring pictures share. A picture is cut into parts; each part shows
// as a white line drawing over its hidden coloured version. A touch colours the topmost part
// whose line drawing has a painted pixel under the finger (transparent pixels fall through to
// the parts below); when all parts but one are coloured, a clap, rising bubbles and two buttons
// to the other pictures appear. The exit button and the back key lead to the drawing page.
//
// A picture is a class on MagicViewKit::View with its description as data:
//
//   class Magic_View : public MagicViewKit::View<Magic_View> {
//   public:
//       static constexpr const char* kClassName = scenes::Magic_View;
//       static const MagicViewKit::Picture& picture();   // parts, pictures, buttons, ...
//   };
#include <span>
#include <vector>

#include "base/Math.h"
#include "kit/SceneFrame.h"
#include "scene/Sprite.h"

namespace MagicViewKit {

// Where a part stands and how high it is drawn.
struct Part {
    engine::Vec2 position;
    int z;
};

// A button to another picture.
struct Button {
    const char* picture;
    const char* opens;  // the scene name
};

// Everything in which the pictures differ.
struct Picture {
    const char* linePictures;    // the white line drawing of part k, with "%d" for k
    const char* colourPictures;  // its coloured version
    std::span<const Part> parts;  // parts 1..N in order
    Button first, second;
    bool buttonsOnTouchBegan = false;  // the buttons are handled as the touch begins, not ends
    int exitZ = 1000;
    float wideScreenScaleX = 0.75f;
    bool fullScreenAdOnCreation = false;
};

// A colour part that has been coloured carries this tag.
inline constexpr int kColouredTag = 100;

// The parts, the buttons and the colouring rules of one picture on its scene's layer.
class Board {
public:
    // Builds the picture's nodes on `layer`: the exit button, the two buttons off-screen, the
    // line parts and then the colour parts.
    void build(engine::Node* layer, const Picture& picture);

    // The touch-began work: the buttons when the picture takes them there, then colouring.
    // `location` is the touch in the engine's drawing coordinates, `point` in the layer's.
    void touchBegan(engine::Vec2 location, engine::Vec2 point);
    // The touch-ended work: the buttons (unless taken as the touch began), then the exit.
    void touchEnded(engine::Vec2 point);

    int partCount() const { return int(lineParts.size()); }
    int getColouredCount() const { return colouredCount; }
    engine::Sprite* linePart(int k) const { return lineParts.at(size_t(k - 1)); }
    engine::Sprite* colourPart(int k) const { return colourParts.at(size_t(k - 1)); }

private:
    // Colours the topmost part under the touch; true when a part took the touch.
    bool colourAt(engine::Vec2 location, engine::Vec2 point);
    void colour(int k, engine::Vec2 point);
    void celebrate();
    // The first and the second button: each under the point leads to its picture.
    void followButtons(engine::Vec2 point);
    void leaveExit(engine::Vec2 point);

    engine::Node* layer = nullptr;
    const Picture* picture = nullptr;
    std::vector<engine::Sprite*> lineParts;    // part k at k - 1
    std::vector<engine::Sprite*> colourParts;  // part k at k - 1
    int colouredCount = 0;
    engine::Sprite* exitButton = nullptr;
    engine::Sprite* firstButton = nullptr;
    engine::Sprite* secondButton = nullptr;
};

// A magic colouring picture's scene class, built from Derived::picture().
template <class Derived>
class View : public FramedScene<Derived> {
public:
    // The exit button and the back key lead to the drawing page.
    static constexpr const char* kBackKeyTarget = scenes::DrawPage;

    const Board& getBoard() const { return board; }

protected:
    void buildScene() override { board.build(this, Derived::picture()); }
    bool onTouchBegan(engine::Touch* touch, engine::Event*) override {
        board.touchBegan(touch->getLocation(), this->touchPoint);
        return true;
    }
    void onTouchEnded(engine::Touch*, engine::Event*) override { board.touchEnded(this->touchPoint); }
    float wideScreenScaleX() const override { return Derived::picture().wideScreenScaleX; }

    Board board;
};

}  // namespace MagicViewKit
