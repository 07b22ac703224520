/*
 * Writes the scene on display as JSON, with a header for the time, the scene's name and a running
 * transition, followed by the node tree. The tree comes from a recursive walk in which each node
 * writes its shared fields, then those of its own type, then its children. A single writer is
 * passed all the way down, so every object and array opened must be closed before control returns.
 */
#include "Dump.h"

#include "ScreenNodes.h"
#include "action/ActionInstants.h"
#include "base/JsonWriter.h"
#include "core/Director.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

using namespace engine;

// Writes one complete object as a value, so the caller must already have written a key or opened
// an array.
void dumpNode(const Node& node, JsonWriter& out) {
    out.beginObject();
    out.field("type", node.typeName());
    if (const std::string file = node.assetFile(); !file.empty()) out.field("file", file);
    out.field("tag", node.getTag());
    out.field("z", node.getLocalZOrder());
    out.numbers("pos", {node.getPositionX(), node.getPositionY()});
    out.numbers("anchor", {node.getAnchorPoint().x, node.getAnchorPoint().y});
    out.numbers("size", {node.getContentSize().width, node.getContentSize().height});
    out.numbers("scale", {node.getScaleX(), node.getScaleY()});
    // Equal skews give a single number, unequal ones a pair, so a reader of the dump must accept
    // both forms.
    if (node.getRotationSkewX() == node.getRotationSkewY())
        out.field("rotation", node.getRotation());
    else
        out.numbers("rotation", {node.getRotationSkewX(), node.getRotationSkewY()});
    out.numbers("skew", {node.getSkewX(), node.getSkewY()});
    out.field("opacity", unsigned(node.getOpacity()));
    const Color3B c = node.getColor();
    out.numbers("color", {double(c.r), double(c.g), double(c.b)});
    out.field("visible", node.isVisible());
    // A node that is not Flippable gives a null cast and is written as two false values, so "flip"
    // is present for every node.
    const auto* flippable = dynamic_cast<const Flippable*>(&node);
    out.key("flip").beginArray()
        .value(flippable && flippable->isFlippedX())
        .value(flippable && flippable->isFlippedY())
        .endArray();
    out.field("actions", unsigned(node.getNumberOfRunningActions()));
    const Rect box = node.getBoundingBox();
    out.numbers("box", {box.origin.x, box.origin.y, box.size.width, box.size.height});
    const Rect screen = screenBox(node);
    out.numbers("screen", {screen.origin.x, screen.origin.y, screen.size.width, screen.size.height});
    // Runs while the node's object is still open, so the type's own fields land between "screen"
    // and "children".
    node.writeDumpFields(out);
    out.key("children").beginArray();
    for (const Node* child : node.getChildren()) dumpNode(*child, out);
    out.endArray();
    out.endObject();
}

std::string dumpRunningScene(uint64_t frames) {
    JsonWriter out;
    out.beginObject();
    // Frames count as sixtieths of a second: 90 gives 1.5.
    out.field("time", double(frames) / 60.0);
    auto* transition = dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene());
    // During a transition the scene shown is the one it leads to.
    Scene* shown = shownScene();
    // An unnamed scene and no scene both read "none"; "root" tells them apart, being null only
    // when there is no scene.
    out.field("scene", shown && !shown->getName().empty() ? shown->getName() : std::string("none"));
    if (transition) {
        out.key("transition").beginObject();
        out.field("type", transition->typeName());
        out.field("duration", transition->getDuration());
        out.field("elapsed", transition->getElapsed());
        out.endObject();
    }
    out.key("root");
    if (shown) dumpNode(*shown, out);
    else out.null();
    out.endObject();
    return out.str();
}
