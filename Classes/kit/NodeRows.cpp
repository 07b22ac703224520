/*
 * Turns table rows into sprites: each is created, placed, scaled, given its start state and
 * attached to the parent. Scaling is a separate step that also works on any other node.
 */
#include "kit/NodeRows.h"

#include "kit/SceneFrame.h"

using namespace engine;

namespace NodeRows {

namespace {
constexpr float kWideBackgroundScaleX = 1.1f;
}  // namespace

void applyScale(Node* node, Scale scale) {
    switch (scale.kind) {
        case Scale::Kind::Fit: SceneFrame::fitToScreen(node); break;
        case Scale::Kind::Factor: node->setScale(scale.factor); break;
        case Scale::Kind::WideFit:
            SceneFrame::fitToScreen(node);
            // Must follow the fit, which sets both axes; this replaces x alone and keeps the
            // fitted y.
            node->setScaleX(kWideBackgroundScaleX);
            break;
        case Scale::Kind::FitTimes:
            SceneFrame::fitToScreen(node);
            // Reads back the scale the fit has just set: a fitted 0.8 with factor 1.5 gives 1.2.
            node->setScale(node->getScaleX() * scale.factor, node->getScaleY() * scale.factorY);
            break;
    }
}

Sprite* addSprite(Node* parent, const SpriteRow& row) {
    Sprite* sprite = Sprite::create(row.file);
    sprite->setPosition(row.position);
    applyScale(sprite, row.scale);
    if (row.start.opacity != 255) sprite->setOpacity(row.start.opacity);
    if (!row.start.visible) sprite->setVisible(false);
    if (row.start.tag != Node::kInvalidTag) sprite->setTag(row.start.tag);
    parent->addChild(sprite, row.z);
    return sprite;
}

void addDecorations(Node* parent, std::initializer_list<SpriteRow> rows) {
    for (const SpriteRow& row : rows) addSprite(parent, row);
}

}  // namespace NodeRows
