/*
 * Turns the running scene into JSON text and writes finished text to a path. dumpRunningScene()
 * opens the outer object and hands the shown scene to dumpNode(), which calls itself for the
 * children; one JsonWriter goes down the whole tree, so the order of calls is the order of the
 * output. writeDumpFile() knows nothing of JSON and picks its way of writing from what already
 * stands at the path.
 */
#include "Dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ScreenNodes.h"
#include "action/ActionInstants.h"
#include "base/JsonWriter.h"
#include "core/Director.h"
#include "platform/FileUtils.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

using namespace engine;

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
    // A reader has to accept two shapes: skews of 30 and 30 give one number, 30 and 0 give the
    // pair.
    if (node.getRotationSkewX() == node.getRotationSkewY())
        out.field("rotation", node.getRotation());
    else
        out.numbers("rotation", {node.getRotationSkewX(), node.getRotationSkewY()});
    out.numbers("skew", {node.getSkewX(), node.getSkewY()});
    out.field("opacity", unsigned(node.getOpacity()));
    const Color3B c = node.getColor();
    out.numbers("color", {double(c.r), double(c.g), double(c.b)});
    out.field("visible", node.isVisible());
    // Null for a node that is not Flippable; the key is still written, with two false values.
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
    node.writeDumpFields(out);
    out.key("children").beginArray();
    for (const Node* child : node.getChildren()) dumpNode(*child, out);
    out.endArray();
    out.endObject();
}

std::string dumpRunningScene(uint64_t frames) {
    JsonWriter out;
    out.beginObject();
    out.field("time", double(frames) / 60.0);
    auto* transition = dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene());
    // During a transition the scene shown is the one it leads to.
    Scene* shown = shownScene();
    // "none" stands for a nameless scene as well as for no scene; "root", null in the second case,
    // tells them apart.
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

bool writeDumpFile(const std::string& file, const std::string& text, std::string& error) {
    struct stat st;
    // lstat looks at a link itself, not at its target. When it fails, as for a path not there yet,
    // the file counts as ordinary.
    const bool special = ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    if (!special) {
        if (FileUtils::writeFileAtomically(file, text)) return true;
        error = std::strerror(errno);
        return false;
    }
    // Replacing a device or a link by a file would be wrong; these take the bytes as they come.
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    int why = fd < 0 ? errno : 0;
    // Opened without waiting (a FIFO with no reader is refused at once), then written in full.
    if (fd >= 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) why = errno;
    // One write may take fewer bytes than asked: if 4 of 10 go out, the next turn offers the other
    // 6. A count of 0 becomes EIO, as retrying could loop forever.
    for (std::string_view rest = text; !why && !rest.empty();) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) why = n < 0 ? errno : EIO;
        else rest.remove_prefix(size_t(n));
    }
    // Closed even after a failed write, but its error counts only if why holds no earlier one.
    if (fd >= 0 && ::close(fd) != 0 && !why) why = errno;
    if (why) error = std::strerror(why);
    return why == 0;
}
