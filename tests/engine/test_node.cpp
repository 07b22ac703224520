/*
 * Builds small node trees and checks the transforms, draw order, tag lookup, running state and
 * opacity they report. Each test changes one kind of property through the node's setters and
 * compares the result with numbers worked out by hand. The tests hold their nodes in RefPtr, so a
 * node taken out of its parent can still be asked about its state. Running state is driven by
 * calling onEnter and onExit on the root directly, without a director running a scene.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "scene/Node.h"
#include "scene/Scene.h"

using namespace engine;

namespace {

RefPtr<Node> box(float w, float h) {
    RefPtr<Node> n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

// The tolerance of a thousandth of a unit takes up float rounding, since a quarter turn goes
// through sines and cosines that are not exact.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

}  // namespace

using NodeTest = EngineFixture;

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    auto n = box(100, 50);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 100);
    // The position places the anchor, not the corner: 200 - 0.5 * 100 = 150 and 100 - 0.5 * 50 =
    // 75.
    expectRect(n->getBoundingBox(), 150, 75, 100, 50);

    n->setScale(2, 0.5f);
    // The size becomes 200 x 25 around the same anchor point, so the corner moves to 200 - 100 =
    // 100 and 100 - 12.5 = 87.5.
    expectRect(n->getBoundingBox(), 100, 87.5f, 200, 25);

    n->setScale(1);
    n->setRotation(90);  // clockwise: the box turns on its side about the anchor
    expectRect(n->getBoundingBox(), 175, 50, 50, 100);
    // A point to the node's right ends up below its centre after a clockwise quarter turn.
    const Vec2 p = n->getNodeToParentTransform().apply(Vec2(100, 25));
    // The point lies 50 to the right of the anchor at (50, 25). Turned clockwise, that offset
    // becomes (0, -50), which from (200, 100) gives (200, 50).
    EXPECT_NEAR(p.x, 200, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
}

TEST_F(NodeTest, BoundingBoxHasNoSizeAtScaleZeroAndIgnoresVisibility) {
    auto n = box(100, 50);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 100);
    n->setVisible(false);
    expectRect(n->getBoundingBox(), 150, 75, 100, 50);
    n->setScale(0);
    const Rect r = n->getBoundingBox();
    EXPECT_EQ(r.size, Size(0, 0));
    EXPECT_FALSE(r.containsPoint(Vec2(190, 90)));
    EXPECT_FALSE(r.containsPoint(r.origin));  // not even its own corner
    // The empty box collapses onto the anchor's place in the parent, not onto the parent's origin.
    EXPECT_NEAR(r.origin.x, 200, 1e-3);
}

TEST_F(NodeTest, SqueezedLayerScalesAboutItsCentre) {
    RefPtr<Layer> layer = Layer::create();
    layer->setScaleX(0.75f);
    auto child = box(100, 100);
    child->setPosition(0, 0);
    layer->addChild(child.get());
    // The layer's own box shrinks toward the window's centre.
    expectRect(layer->getBoundingBox(), 128, 0, 768, 768);
    // A child at the layer's origin is drawn 128 units in on the screen...
    expectRect(child->getNodeToWorldTransform().apply(Rect(0, 0, 100, 100)), 128, 0, 75, 100);
    // ...and a screen point converts back into the layer's space exactly.
    const Vec2 local = layer->convertToNodeSpace(Vec2(512, 300));
    // The centre is the fixed point of the scaling: 128 + 0.75 * 512 = 512.
    EXPECT_NEAR(local.x, 512, 1e-3);
    EXPECT_NEAR(local.y, 300, 1e-3);
    const Vec2 edge = layer->convertToNodeSpace(Vec2(128, 0));
    EXPECT_NEAR(edge.x, 0, 1e-3);
}

TEST_F(NodeTest, SkewAndRotationSkewsRoundTrip) {
    auto n = box(10, 10);
    n->setRotationSkewX(30);
    n->setRotationSkewY(10);
    n->setSkewX(5);
    n->setSkewY(-5);
    const AffineTransform before = n->getNodeToParentTransform();
    const float rx = n->getRotationSkewX(), ry = n->getRotationSkewY();
    n->setRotationSkewX(0);
    n->setRotationSkewY(0);
    n->setSkewX(0);
    n->setSkewY(0);
    // With the four angles back at zero nothing of the earlier ones may linger in the matrix.
    EXPECT_EQ(n->getNodeToParentTransform(), AffineTransform::identity());
    n->setRotationSkewX(rx);
    n->setRotationSkewY(ry);
    n->setSkewX(5);
    n->setSkewY(-5);
    EXPECT_EQ(n->getNodeToParentTransform(), before);
}

TEST_F(NodeTest, ChildrenDrawByZThenArrival) {
    auto parent = box(1, 1);
    auto a = box(1, 1), b = box(1, 1), c = box(1, 1), d = box(1, 1);
    parent->addChild(a.get(), 1);
    parent->addChild(b.get(), -1);
    parent->addChild(c.get(), 1);
    parent->addChild(d.get(), 0);
    std::vector<Node*> expected{b.get(), d.get(), a.get(), c.get()};
    EXPECT_EQ(parent->getChildren(), expected);
    a->setLocalZOrder(1);  // unchanged z keeps its place
    EXPECT_EQ(parent->getChildren(), expected);
    d->setLocalZOrder(1);  // a new z counts as a new arrival
    expected = {b.get(), a.get(), c.get(), d.get()};
    EXPECT_EQ(parent->getChildren(), expected);
}

TEST_F(NodeTest, TagLookupTracksAddsRemovalsAndRetags) {
    auto parent = box(1, 1);
    auto a = box(1, 1), b = box(1, 1);
    parent->addChild(a.get(), 0, 7);
    parent->addChild(b.get(), 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), a.get());  // the first added wins
    a->setTag(8);
    EXPECT_EQ(parent->getChildByTag(7), b.get());
    EXPECT_EQ(parent->getChildByTag(8), a.get());
    parent->removeChild(b.get());
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    // The local RefPtr keeps b alive after its parent lets go of it.
    EXPECT_EQ(b->getParent(), nullptr);
    parent->removeChildByTag(8);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RunningStateFollowsTheTree) {
    RefPtr<Node> root = Node::create();
    auto child = box(1, 1);
    root->addChild(child.get());
    EXPECT_FALSE(child->isRunning());
    root->onEnter();
    EXPECT_TRUE(child->isRunning());
    auto late = box(1, 1);
    root->addChild(late.get());
    EXPECT_TRUE(late->isRunning());  // added to a running parent: enters at once
    root->removeChild(late.get());
    EXPECT_FALSE(late->isRunning());
    root->onExit();
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, CascadedOpacityMultipliesDownTheTree) {
    auto parent = box(1, 1), child = box(1, 1);
    parent->addChild(child.get());
    parent->setOpacity(128);
    child->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    child->setCascadeOpacityEnabled(true);
    // Cascading is off until enabled, so the child first shows its own 255; then 255 * 128 / 255 =
    // 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}
