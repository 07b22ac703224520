/*
 * Reads skeleton designs from JSON, builds a texture page, an atlas and a Spine-format skeleton
 * file from each, and renders sample poses for viewing. parseSkeletonDesigns comes first and
 * checks names, references and key order, which the writing code then relies on. buildSkeleton
 * packs and draws the attachments, writes both texts and loads them back through the engine's own
 * parsers to compare them with the design. renderPreviews needs the files that buildSkeleton
 * filled in and poses a skeleton loaded from them. The first stage that fails ends the work with a
 * message.
 */
#include "Skeletons.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/JsonWriter.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonGeometry.h"
#include "skeleton/SkeletonJson.h"

namespace assetgen {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// The version the files claim: the layout written here (skins as an object, rotations as
// "angle", curves absent, so linear) is that of the 3.7 exports.
constexpr const char* kSpineVersion = "3.7.94";
// Regions are packed with this many pixels between them and around the page's edge.
constexpr int kPadding = 2;
// A rotation key step larger than this is split: the 3.x format turns the short way between
// keys, so a turn of 180 degrees or more between two keys would be lost.
constexpr double kLargestTurnStep = 90;
// In the previews every prop is hidden except the ones held or worn on the body, so that the
// body's motion shows (the look of the title screen).
const std::set<std::string> kPropsKeptInPreviews = {"1_1", "Toy_Thumb_handle", "u_wear"};

// ---- reading skeletons.json ----------------------------------------------------------

class Reader {
public:
    // Keeps a reference to the caller's string, so that string must outlive the reader.
    explicit Reader(std::string& error) : error_(error) {}

    // Keeps the first message, which is the most exact one: a "page width is not a number" is not
    // replaced by the "bad page_size" that the caller reports next. It returns false so that
    // callers can fail in a single statement.
    bool fail(const std::string& why) {
        if (error_.empty()) error_ = context_ + why;
        return false;
    }
    void setContext(std::string c) { context_ = std::move(c); }

    bool str(object o, std::string_view key, std::string& out) {
        std::string_view v;
        // In simdjson, get() returns an error code that is zero on success, so the branch taken
        // here is the failing one. The view points into the parser's memory and is copied for that
        // reason.
        if (o[key].get_string().get(v)) return fail("\"" + std::string(key) + "\" is missing or not a string");
        out = std::string(v);
        return true;
    }
    // A string, or null for none.
    bool nullableStr(element e, std::optional<std::string>& out, std::string_view what) {
        if (e.is_null()) {
            out.reset();
            return true;
        }
        std::string_view v;
        if (e.get_string().get(v)) return fail(std::string(what) + " is neither a string nor null");
        out = std::string(v);
        return true;
    }
    // An absent optional number counts as success and leaves `out` at the caller's default. A
    // value that is present but not a number fails either way.
    bool num(object o, std::string_view key, double& out, bool required = true) {
        element e;
        if (o[key].get(e)) {
            if (required) return fail("\"" + std::string(key) + "\" is missing");
            return true;
        }
        if (e.get_double().get(out)) return fail("\"" + std::string(key) + "\" is not a number");
        return true;
    }
    bool num(element e, double& out, std::string_view what) {
        if (e.get_double().get(out)) return fail(std::string(what) + " is not a number");
        return true;
    }
    bool obj(object o, std::string_view key, object& out) {
        if (o[key].get_object().get(out)) return fail("\"" + std::string(key) + "\" is missing or not an object");
        return true;
    }
    bool arr(object o, std::string_view key, array& out) {
        if (o[key].get_array().get(out)) return fail("\"" + std::string(key) + "\" is missing or not an array");
        return true;
    }

private:
    std::string& error_;
    std::string context_;
};

bool readAttachment(Reader& r, const std::string& slot, std::string_view name, object o, AttachmentDesign& out) {
    out.name = std::string(name);
    double w = 0, h = 0;
    if (!r.num(o, "x", out.x) || !r.num(o, "y", out.y) || !r.num(o, "w", w) || !r.num(o, "h", h)) return false;
    // The sizes become the picture's pixel size and the region's size on the page, so 12.5 or 0 is
    // refused here instead of being cut down by the cast to int.
    if (w < 1 || h < 1 || w != std::floor(w) || h != std::floor(h)) return r.fail("attachment " + out.name + ": w and h must be whole pixels");
    PictureDesign& p = out.picture;
    // An attachment named like its slot is written once on its picture; otherwise both names
    // appear, as in "slot: name".
    p.name = out.name == slot ? slot : slot + ": " + out.name;
    p.width = int(w);
    p.height = int(h);
    std::string shape, colour;
    if (!r.str(o, "shape", shape) || !r.str(o, "color", colour)) return false;
    p.shape.name = shape;
    if (!parseColour(colour, p.colour)) return r.fail("attachment " + out.name + ": bad color " + colour);
    std::string_view text;
    // The text is optional: if it is missing or not a string, the label stays empty and no error
    // is raised.
    if (!o["text"].get_string().get(text)) p.label = std::string(text);
    double alpha = 1;
    if (!r.num(o, "alpha", alpha, false)) return false;
    p.alpha = float(alpha);
    return true;
}

// A key is an array that starts with its time. Attachment keys add a name or null, rotate keys an
// angle in `a`, and translate and scale keys two values in `a` and `b`.
bool readKeys(Reader& r, const std::string& type, array list, std::vector<KeyDesign>& out) {
    for (element e : list) {
        array key;
        if (e.get_array().get(key)) return r.fail(type + " key is not an array");
        // Copied into a vector so that the length can be checked before the items are reached by
        // index.
        std::vector<element> items(key.begin(), key.end());
        const size_t want = type == "attachment" ? 2 : type == "rotate" ? 2 : 3;
        if (items.size() != want) return r.fail(type + " key has " + std::to_string(items.size()) + " items, not " + std::to_string(want));
        KeyDesign k;
        if (!r.num(items[0], k.time, "key time")) return false;
        if (type == "attachment") {
            if (!r.nullableStr(items[1], k.name, "attachment key")) return false;
        } else {
            if (!r.num(items[1], k.a, "key value")) return false;
            if (want == 3 && !r.num(items[2], k.b, "key value")) return false;
        }
        out.push_back(std::move(k));
    }
    return true;
}

// Establishes what the writing code depends on: each timeline has keys, starts at 0, runs in order
// and ends within the duration. It needs the bones and slots of `sk` to be read already, because
// targets are looked up there.
bool checkAnimation(Reader& r, const SkeletonDesign& sk, const AnimationDesign& a) {
    if (!(a.duration > 0)) return r.fail("duration must be positive");
    std::set<std::pair<std::string, std::string>> seen;
    for (const TimelineDesign& t : a.timelines) {
        const std::string what = t.target + " " + t.type;
        // In the written file a target has one entry for each type, so a second timeline would
        // repeat a JSON key. The pair needs no slot flag, since slots take only attachment
        // timelines and bones never do.
        if (!seen.insert({t.target, t.type}).second) return r.fail(what + " is keyed twice");
        if (t.keys.empty()) return r.fail(what + " has no keys");
        if (t.keys.front().time != 0) return r.fail(what + " does not key t = 0 (every animation keys what it moves at 0)");
        for (size_t i = 1; i < t.keys.size(); ++i) {
            // Two keys at the same time are allowed; only going back is an error.
            if (t.keys[i].time < t.keys[i - 1].time) return r.fail(what + " keys are out of order");
        }
        // The small slack lets a last key that equals the duration pass despite rounding.
        if (t.keys.back().time > a.duration + 1e-9) return r.fail(what + " keys go past the duration");
        if (t.slot) {
            const auto slot = std::find_if(sk.slots.begin(), sk.slots.end(), [&](const SlotDesign& s) { return s.name == t.target; });
            if (slot == sk.slots.end()) return r.fail("unknown slot " + t.target);
            for (const KeyDesign& k : t.keys) {
                // A null name shows no attachment, so there is nothing to look up.
                if (!k.name) continue;
                const bool known = std::any_of(slot->attachments.begin(), slot->attachments.end(),
                                               [&](const AttachmentDesign& at) { return at.name == *k.name; });
                if (!known) return r.fail("slot " + t.target + " has no attachment " + *k.name);
            }
        } else if (std::none_of(sk.bones.begin(), sk.bones.end(), [&](const BoneDesign& b) { return b.name == t.target; })) {
            return r.fail("unknown bone " + t.target);
        }
    }
    return true;
}

// The order of reading matters: slots are checked against the bone names, and animations against
// both. The context set here goes in front of the messages and is narrowed to the animation while
// one is read.
bool readSkeleton(Reader& r, std::string_view file, object o, SkeletonDesign& sk) {
    sk.file = std::string(file);
    r.setContext("skeletons.json, " + sk.file + ": ");
    if (!r.str(o, "atlas", sk.atlas) || !r.str(o, "page", sk.page)) return false;
    array pageSize;
    if (!r.arr(o, "page_size", pageSize)) return false;
    std::vector<element> size(pageSize.begin(), pageSize.end());
    double pw = 0, ph = 0;
    // The count is tested first, so the two items are touched only when both exist.
    if (size.size() != 2 || !r.num(size[0], pw, "page width") || !r.num(size[1], ph, "page height")) return r.fail("bad page_size");
    sk.pageWidth = int(pw);
    sk.pageHeight = int(ph);

    array bones;
    if (!r.arr(o, "bones", bones)) return false;
    std::set<std::string> boneNames;
    for (element e : bones) {
        object b;
        if (e.get_object().get(b)) return r.fail("a bone is not an object");
        BoneDesign bone;
        if (!r.str(b, "name", bone.name) || !r.num(b, "x", bone.x) || !r.num(b, "y", bone.y)) return false;
        element parent;
        // A parent that is missing or null marks the root, which only the first bone may be.
        if (!b["parent"].get(parent) && !parent.is_null()) {
            std::string_view p;
            if (parent.get_string().get(p)) return r.fail("bone " + bone.name + ": parent is not a string");
            bone.parent = std::string(p);
            // Having parents listed first rules out cycles and lets skeletonJson add up the
            // positions in a single pass.
            if (!boneNames.count(bone.parent)) return r.fail("bone " + bone.name + ": its parent must come before it");
        } else if (!sk.bones.empty()) {
            return r.fail("bone " + bone.name + " has no parent: only the first bone is the root");
        }
        if (!boneNames.insert(bone.name).second) return r.fail("bone " + bone.name + " is listed twice");
        sk.bones.push_back(std::move(bone));
    }
    if (sk.bones.empty()) return r.fail("no bones");

    array slots;
    if (!r.arr(o, "slots", slots)) return false;
    std::set<std::string> slotNames;
    for (element e : slots) {
        object s;
        if (e.get_object().get(s)) return r.fail("a slot is not an object");
        SlotDesign slot;
        if (!r.str(s, "name", slot.name) || !r.str(s, "bone", slot.bone)) return false;
        if (!boneNames.count(slot.bone)) return r.fail("slot " + slot.name + ": unknown bone " + slot.bone);
        if (s["visible"].get_bool().get(slot.visible)) return r.fail("slot " + slot.name + ": visible is not true or false");
        element setup;
        std::optional<std::string> setupName;
        // The item must be there, but it may be null for a slot that starts empty; that is stored
        // as an empty name.
        if (s["attachment"].get(setup) || !r.nullableStr(setup, setupName, "attachment")) return r.fail("slot " + slot.name + ": no attachment");
        slot.attachment = setupName.value_or("");
        object attachments;
        if (!r.obj(s, "attachments", attachments)) return false;
        for (auto [name, value] : attachments) {
            object a;
            if (value.get_object().get(a)) return r.fail("attachment " + std::string(name) + " is not an object");
            AttachmentDesign att;
            if (!readAttachment(r, slot.name, name, a, att)) return false;
            slot.attachments.push_back(std::move(att));
        }
        if (slot.attachments.empty()) return r.fail("slot " + slot.name + " has no attachment to show");
        // The setup attachment must be one of those just read, since the skin is written from that
        // list alone.
        if (!slot.attachment.empty() &&
            std::none_of(slot.attachments.begin(), slot.attachments.end(), [&](const AttachmentDesign& a) { return a.name == slot.attachment; })) {
            return r.fail("slot " + slot.name + " shows " + slot.attachment + ", which it does not have");
        }
        if (!slotNames.insert(slot.name).second) return r.fail("slot " + slot.name + " is listed twice");
        sk.slots.push_back(std::move(slot));
    }

    object animations;
    if (!r.obj(o, "animations", animations)) return false;
    for (auto [name, value] : animations) {
        object a;
        if (value.get_object().get(a)) return r.fail("animation " + std::string(name) + " is not an object");
        AnimationDesign anim;
        anim.name = std::string(name);
        r.setContext("skeletons.json, " + sk.file + ", animation " + anim.name + ": ");
        array timelines;
        if (!r.num(a, "duration", anim.duration) || !r.arr(a, "timelines", timelines)) return false;
        for (element te : timelines) {
            object t;
            if (te.get_object().get(t)) return r.fail("a timeline is not an object");
            std::string_view target;
            // When a timeline names both a slot and a bone, the slot is used and the bone is not
            // read.
            const bool slot = !t["slot"].get_string().get(target);
            if (!slot && t["bone"].get_string().get(target)) return r.fail("a timeline names neither a bone nor a slot");
            // One object may carry several timelines for its target, for instance rotate and
            // translate. Each becomes a TimelineDesign of its own, and any key that is not a known
            // type is an error.
            for (auto [type, keys] : t) {
                if (type == "bone" || type == "slot") continue;
                const std::string kind(type);
                const bool known = slot ? kind == "attachment" : (kind == "rotate" || kind == "translate" || kind == "scale");
                if (!known) return r.fail(std::string(target) + ": unknown timeline " + kind);
                array list;
                if (keys.get_array().get(list)) return r.fail(kind + " keys are not an array");
                TimelineDesign timeline;
                timeline.slot = slot;
                timeline.target = std::string(target);
                timeline.type = kind;
                if (!readKeys(r, kind, list, timeline.keys)) return false;
                anim.timelines.push_back(std::move(timeline));
            }
        }
        if (!checkAnimation(r, sk, anim)) return false;
        sk.animations.push_back(std::move(anim));
    }
    // Back to the skeleton's own context, or a later message would name the last animation.
    r.setContext("skeletons.json, " + sk.file + ": ");

    array props;
    // The list is optional, so its absence is not reported; an item in it that is not a string is.
    if (!o["prop_slots"].get_array().get(props)) {
        for (element e : props) {
            std::string_view name;
            if (e.get_string().get(name)) return r.fail("prop_slots holds a non-string");
            if (!kPropsKeptInPreviews.count(std::string(name))) sk.previewHidden.emplace_back(name);
        }
    }
    return true;
}

// ---- packing the page ----------------------------------------------------------------

struct Placed {
    // Both pointers borrow from the SkeletonDesign, which must stay in place and unchanged while
    // the page, the atlas and the JSON are made.
    const SlotDesign* slot;
    const AttachmentDesign* attachment;
    std::string region;  // its name in the atlas
    int x = 0, y = 0;
};

// Tallest first, in shelves across the page.
bool packRegions(const SkeletonDesign& sk, std::vector<Placed>& placed, std::string& error) {
    // Names are counted over all slots before any region is named, so that both users of a shared
    // name get the prefix: "hand" in slots L and R becomes "L/hand" and "R/hand".
    std::map<std::string, int> uses;
    for (const SlotDesign& s : sk.slots)
        for (const AttachmentDesign& a : s.attachments) ++uses[a.name];
    for (const SlotDesign& s : sk.slots) {
        for (const AttachmentDesign& a : s.attachments) {
            // Regions are found by name: an attachment name used in two slots gets the slot's
            // name in front.
            placed.push_back({&s, &a, uses[a.name] > 1 ? s.name + "/" + a.name : a.name});
        }
    }
    // Equal heights are settled by width and then by region name, which keeps the page from
    // depending on the order of the slots.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        const PictureDesign &pa = a.attachment->picture, &pb = b.attachment->picture;
        if (pa.height != pb.height) return pa.height > pb.height;
        if (pa.width != pb.width) return pa.width > pb.width;
        return a.region < b.region;
    });
    // First fit: each region goes on the first shelf with room left, else on a new shelf.
    struct Shelf {
        int y, height, x;
    };
    std::vector<Shelf> shelves;
    int nextY = kPadding;
    for (Placed& p : placed) {
        const int w = p.attachment->picture.width, h = p.attachment->picture.height;
        // After the sort no region is taller than a shelf opened before it, so the width decides.
        // With x at 100, a region 50 wide needs 100 + 50 + 2 = 152 pixels of the page.
        auto shelf = std::find_if(shelves.begin(), shelves.end(),
                                  [&](const Shelf& s) { return h <= s.height && s.x + w + kPadding <= sk.pageWidth; });
        if (shelf == shelves.end()) {
            // A new shelf needs padding on both sides of the region and below it. Only here can
            // packing fail, and the message names the region that had no room.
            if (kPadding + w + kPadding > sk.pageWidth || nextY + h + kPadding > sk.pageHeight) {
                error = sk.file + ": the regions do not fit the " + std::to_string(sk.pageWidth) + " x " +
                        std::to_string(sk.pageHeight) + " page (at " + p.region + ")";
                return false;
            }
            shelves.push_back({nextY, h, kPadding});
            nextY += h + kPadding;
            // push_back may move the vector's storage, so the iterator is taken anew.
            shelf = shelves.end() - 1;
        }
        p.x = shelf->x;
        p.y = shelf->y;
        shelf->x += w + kPadding;
    }
    return true;
}

// Copies whole rows of four-byte pixels and replaces what was there, alpha included. It does no
// clipping; the positions from packRegions keep each picture inside the page.
void blit(const engine::Image& from, engine::Image& to, int x, int y) {
    for (int row = 0; row < from.height; ++row) {
        std::copy(from.pixels.begin() + ptrdiff_t(row) * ptrdiff_t(from.rowBytes()),
                  from.pixels.begin() + ptrdiff_t(row + 1) * ptrdiff_t(from.rowBytes()),
                  to.pixels.begin() + ptrdiff_t((size_t(y + row) * size_t(to.width) + size_t(x)) * 4));
    }
}

// ---- writing -------------------------------------------------------------------------

std::string atlasText(const SkeletonDesign& sk, const std::vector<Placed>& placed) {
    std::string out = "\n" + sk.page + "\n";
    out += "size: " + std::to_string(sk.pageWidth) + "," + std::to_string(sk.pageHeight) + "\n";
    out += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const Placed& p : placed) {
        const int w = p.attachment->picture.width, h = p.attachment->picture.height;
        // Pictures are packed untrimmed and unturned, so the original size equals the packed size
        // and the offset is zero.
        out += p.region + "\n";
        out += "  rotate: false\n";
        out += "  xy: " + std::to_string(p.x) + ", " + std::to_string(p.y) + "\n";
        out += "  size: " + std::to_string(w) + ", " + std::to_string(h) + "\n";
        out += "  orig: " + std::to_string(w) + ", " + std::to_string(h) + "\n";
        out += "  offset: 0, 0\n";
        out += "  index: -1\n";
    }
    return out;
}

// The keys as written: long turns split into steps, and the last key held to the end so that
// the animation lasts its duration (a Spine animation is as long as its last key).
std::vector<KeyDesign> writtenKeys(const TimelineDesign& t, double duration) {
    // Expects at least one key, sorted by time, as checkAnimation ensures; the last key is read
    // below without a test.
    std::vector<KeyDesign> keys;
    for (size_t i = 0; i < t.keys.size(); ++i) {
        if (i > 0 && t.type == "rotate") {
            const KeyDesign &k0 = t.keys[i - 1], &k1 = t.keys[i];
            // A turn from 0 to 360 in 2 seconds gives four steps, so keys of 90, 180 and 270
            // degrees are added at 0.5, 1 and 1.5 seconds, and the original key follows. A turn of
            // exactly 90 stays whole. The added keys lie on the straight line between their
            // neighbours, so the motion does not change.
            const int steps = int(std::ceil(std::fabs(k1.a - k0.a) / kLargestTurnStep));
            for (int s = 1; s < steps; ++s) {
                KeyDesign k;
                k.time = k0.time + (k1.time - k0.time) * s / steps;
                k.a = k0.a + (k1.a - k0.a) * s / steps;
                keys.push_back(k);
            }
        }
        keys.push_back(t.keys[i]);
    }
    if (keys.back().time < duration) {
        // A last key at 1.5 in an animation of 2 seconds is repeated at 2 with the same value.
        KeyDesign end = keys.back();
        end.time = duration;
        keys.push_back(end);
    }
    return keys;
}

void writeAnimation(engine::JsonWriter& w, const AnimationDesign& a) {
    w.key(a.name).beginObject();
    // Timelines grouped by slot and by bone, each group in the order it first appears.
    auto group = [&](bool slots) {
        // The first pass only collects the targets. The second writes each target's timelines
        // together, even when the design lists them apart, because a JSON object should hold a
        // target's name once.
        std::vector<std::string> order;
        for (const TimelineDesign& t : a.timelines)
            if (t.slot == slots && std::find(order.begin(), order.end(), t.target) == order.end()) order.push_back(t.target);
        // A group without timelines is left out instead of being written as an empty object.
        if (order.empty()) return;
        w.key(slots ? "slots" : "bones").beginObject();
        for (const std::string& target : order) {
            w.key(target).beginObject();
            for (const TimelineDesign& t : a.timelines) {
                if (t.slot != slots || t.target != target) continue;
                w.key(t.type).beginArray();
                for (const KeyDesign& k : writtenKeys(t, a.duration)) {
                    w.beginObject().field("time", k.time);
                    if (t.type == "attachment") {
                        w.key("name");
                        // The null is written out, since a key without an attachment is what
                        // empties the slot at that time.
                        if (k.name) w.value(*k.name);
                        else w.null();
                    } else if (t.type == "rotate") {
                        w.field("angle", k.a);
                    } else {
                        w.field("x", k.a).field("y", k.b);
                    }
                    w.endObject();
                }
                w.endArray();
            }
            w.endObject();
        }
        w.endObject();
    };
    group(true);
    group(false);
    w.endObject();
}

std::string skeletonJson(const SkeletonDesign& sk, const std::vector<Placed>& placed) {
    // The setup pose's bounds: bones carry no rotation or scale, so a bone's world position is
    // the sum of its offsets up to the root.
    std::map<std::string, std::pair<double, double>> world;
    for (const BoneDesign& b : sk.bones) {
        // readSkeleton has made sure that the parent is listed earlier, so its position is already
        // in the map.
        const auto parent = b.parent.empty() ? std::make_pair(0.0, 0.0) : world[b.parent];
        world[b.name] = {parent.first + b.x, parent.second + b.y};
    }
    // The limits start the wrong way round so that the first attachment replaces them all. If no
    // slot shows anything, x0 stays above x1 and the bounds become zero below.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const SlotDesign& s : sk.slots) {
        for (const AttachmentDesign& a : s.attachments) {
            if (a.name != s.attachment) continue;
            const auto [bx, by] = world[s.bone];
            // Attachments are centred on their own offset from the bone: a bone at 10 with an
            // offset of 5 and a width of 20 covers 5 to 25.
            x0 = std::min(x0, bx + a.x - a.picture.width / 2.0);
            x1 = std::max(x1, bx + a.x + a.picture.width / 2.0);
            y0 = std::min(y0, by + a.y - a.picture.height / 2.0);
            y1 = std::max(y1, by + a.y + a.picture.height / 2.0);
        }
    }
    if (x0 > x1) x0 = x1 = y0 = y1 = 0;

    engine::JsonWriter w;
    w.beginObject();
    w.key("skeleton").beginObject().field("spine", kSpineVersion).field("x", x0).field("y", y0)
        .field("width", x1 - x0).field("height", y1 - y0).field("images", "./").field("audio", "").endObject();
    w.key("bones").beginArray();
    for (const BoneDesign& b : sk.bones) {
        w.beginObject().field("name", b.name);
        if (!b.parent.empty()) w.field("parent", b.parent);
        // Zero offsets are left out, as zero is the format's default.
        if (b.x != 0) w.field("x", b.x);
        if (b.y != 0) w.field("y", b.y);
        w.endObject();
    }
    w.endArray();
    w.key("slots").beginArray();
    for (const SlotDesign& s : sk.slots) {
        w.beginObject().field("name", s.name).field("bone", s.bone);
        if (!s.visible) w.field("color", "ffffff00");  // hidden: the game shows slots by their alpha
        if (!s.attachment.empty()) w.field("attachment", s.attachment);
        w.endObject();
    }
    w.endArray();
    w.key("skins").beginObject().key("default").beginObject();
    for (const SlotDesign& s : sk.slots) {
        w.key(s.name).beginObject();
        for (const AttachmentDesign& a : s.attachments) {
            // Found by address, so `placed` must come from this same `sk` object. packRegions
            // places every attachment or fails, which is why the result is used without a test.
            const auto region = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.attachment == &a; });
            w.key(a.name).beginObject();
            // The attachment keeps its own name, which the animation keys use; the path is needed
            // only when the atlas knows the region under a prefixed name.
            if (region->region != a.name) w.field("path", region->region);
            w.field("x", a.x).field("y", a.y).field("width", a.picture.width).field("height", a.picture.height);
            w.endObject();
        }
        w.endObject();
    }
    w.endObject().endObject();
    w.key("animations").beginObject();
    for (const AnimationDesign& a : sk.animations) writeAnimation(w, a);
    w.endObject();
    w.endObject();
    return w.str() + "\n";
}

// ---- loading back --------------------------------------------------------------------

std::shared_ptr<const engine::skeleton::SkeletonData> loadBack(const SkeletonDesign& sk, const SkeletonFiles& files,
                                                               std::string& error) {
    using namespace engine::skeleton;
    std::string why;
    // Loading needs no real texture here: the callback hands over a null one together with the
    // page's size.
    auto atlas = parseAtlas(files.atlas, "", [&](const std::string&) {
        return AtlasTexture{nullptr, sk.pageWidth, sk.pageHeight};
    }, &why);
    if (!atlas) {
        error = sk.atlas + " does not load: " + why;
        return nullptr;
    }
    auto data = parseSkeletonData(files.json, atlas, 1, &why);
    if (!data) {
        error = sk.file + " does not load: " + why;
        return nullptr;
    }
    return data;
}

// Compares the loaded data with the design in order, so a slot's index means the same on both
// sides. It catches text that parses but says something else, such as a lost attachment or an
// animation of another length.
bool verify(const SkeletonDesign& sk, const engine::skeleton::SkeletonData& data, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = sk.file + " loads, but " + why;
        return false;
    };
    if (data.slots.size() != sk.slots.size()) return fail("with another number of slots");
    for (size_t i = 0; i < sk.slots.size(); ++i) {
        const SlotDesign& s = sk.slots[i];
        if (data.slots[i].name != s.name) return fail("slot " + std::to_string(i) + " is " + data.slots[i].name);
        // An exact comparison works because the setup alpha is either left at full or written as
        // 00.
        if (data.slots[i].color.a != (s.visible ? 1.0f : 0.0f)) return fail("slot " + s.name + " has the wrong setup alpha");
        for (const AttachmentDesign& a : s.attachments) {
            const auto* found = data.defaultSkin ? data.defaultSkin->find(int(i), a.name) : nullptr;
            // The type must be tested before the cast, which is only valid for region attachments.
            if (!found || found->type != engine::skeleton::AttachmentType::Region ||
                !static_cast<const engine::skeleton::RegionAttachment*>(found)->region) {
                return fail("slot " + s.name + " lacks attachment " + a.name + " with its region");
            }
        }
    }
    if (data.animations.size() != sk.animations.size()) return fail("with another number of animations");
    for (size_t i = 0; i < sk.animations.size(); ++i) {
        const AnimationDesign& a = sk.animations[i];
        if (data.animations[i].name != a.name) return fail("animation " + std::to_string(i) + " is " + data.animations[i].name);
        // A difference of up to a millisecond passes, to allow for rounding on the way through
        // text and back.
        if (std::fabs(data.animations[i].duration - a.duration) > 1e-3)
            return fail(a.name + " lasts " + std::to_string(data.animations[i].duration) + " s, not " + std::to_string(a.duration));
    }
    return true;
}

// ---- previews ------------------------------------------------------------------------

// Draws the posed skeleton's triangles, textured from the page, into `canvas`.
void rasterize(const engine::skeleton::SkeletonGeometry& g, const engine::Image& page, double scale, double left,
               double top, Canvas& canvas) {
    for (const auto& batch : g.batches) {
        for (uint32_t i = 0; i + 2 < batch.indexCount; i += 3) {
            const engine::skeleton::SkeletonVertex* v[3];
            double px[3], py[3];
            for (int k = 0; k < 3; ++k) {
                v[k] = &g.vertices[batch.firstVertex + g.indices[batch.firstIndex + i + uint32_t(k)]];
                px[k] = (v[k]->x - left) * scale;
                // Skeleton coordinates grow upwards and canvas rows downwards, so y is measured
                // from the top edge.
                py[k] = (top - v[k]->y) * scale;
            }
            // Twice the triangle's signed area. Nearly flat triangles are skipped because the
            // weights are divided by it; the sign is kept, so both winding directions work.
            const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
            if (std::fabs(area) < 1e-9) continue;
            // Only pixels of the triangle's bounding box that are on the canvas are visited.
            const int x0 = std::max(0, int(std::floor(std::min({px[0], px[1], px[2]}))));
            const int x1 = std::min(canvas.width() - 1, int(std::ceil(std::max({px[0], px[1], px[2]}))));
            const int y0 = std::max(0, int(std::floor(std::min({py[0], py[1], py[2]}))));
            const int y1 = std::min(canvas.height() - 1, int(std::ceil(std::max({py[0], py[1], py[2]}))));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const double cx = x + 0.5, cy = y + 0.5;
                    // The weights say how near the pixel's centre is to each corner and add up to
                    // 1. A negative one means that the centre lies outside the triangle.
                    const double w0 = ((px[1] - cx) * (py[2] - cy) - (px[2] - cx) * (py[1] - cy)) / area;
                    const double w1 = ((px[2] - cx) * (py[0] - cy) - (px[0] - cx) * (py[2] - cy)) / area;
                    const double w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const double u = w0 * v[0]->u + w1 * v[1]->u + w2 * v[2]->u;
                    const double t = w0 * v[0]->v + w1 * v[1]->v + w2 * v[2]->v;
                    // Takes the nearest texel without smoothing. The clamp is needed for u = 1,
                    // which would otherwise give page.width, one past the last column.
                    const int tx = std::clamp(int(u * page.width), 0, page.width - 1);
                    const int ty = std::clamp(int(t * page.height), 0, page.height - 1);
                    const uint8_t* texel = page.at(tx, ty);
                    // The first corner's colour is used for the whole triangle, without blending
                    // between corners.
                    const float tint[4] = {v[0]->r, v[0]->g, v[0]->b, v[0]->a};
                    float rgba[4];
                    for (int c = 0; c < 4; ++c) rgba[c] = texel[c] / 255.0f * tint[c];
                    canvas.blendPremultiplied(x, y, rgba);
                }
            }
        }
    }
}

}  // namespace

std::optional<std::vector<SkeletonDesign>> parseSkeletonDesigns(const std::string& json, std::string& error) {
    // The parser owns the memory behind the elements and string views, so it must live until the
    // last design is read. The designs hold copies and can leave the function.
    simdjson::dom::parser parser;
    element root;
    if (parser.parse(json).get(root)) {
        error = "skeletons.json is not JSON";
        return std::nullopt;
    }
    object skeletons;
    if (root["skeletons"].get_object().get(skeletons)) {
        error = "skeletons.json has no \"skeletons\" object";
        return std::nullopt;
    }
    // The reader writes a message only while `error` is empty, so callers should pass in an empty
    // string.
    Reader reader(error);
    std::vector<SkeletonDesign> out;
    for (auto [file, value] : skeletons) {
        object o;
        SkeletonDesign sk;
        if (value.get_object().get(o)) {
            error = "skeletons.json: " + std::string(file) + " is not an object";
            return std::nullopt;
        }
        // One bad skeleton rejects the whole text; designs read before it are dropped.
        if (!readSkeleton(reader, file, o, sk)) return std::nullopt;
        out.push_back(std::move(sk));
    }
    return out;
}

bool buildSkeleton(const SkeletonDesign& sk, TextPainter& text, SkeletonFiles& out, std::string& error) {
    std::vector<Placed> placed;
    // Packing runs before any drawing, because it sets the positions and can refuse a design
    // cheaply.
    if (!packRegions(sk, placed, error)) return false;
    out.pageImage = engine::Image(sk.pageWidth, sk.pageHeight);
    for (const Placed& p : placed) {
        engine::Image picture;
        if (!drawPicture(p.attachment->picture, text, picture, error)) {
            error = sk.file + ", " + p.attachment->picture.name + ": " + error;
            return false;
        }
        blit(picture, out.pageImage, p.x, p.y);
    }
    const auto png = engine::encodePng(out.pageImage);
    if (!png) {
        error = sk.page + ": the PNG encoder failed";
        return false;
    }
    out.page = *png;
    out.atlas = atlasText(sk, placed);
    out.json = skeletonJson(sk, placed);
    // The result counts only if the texts just written load and match the design; `out` is already
    // filled when this check fails.
    const auto data = loadBack(sk, out, error);
    return data && verify(sk, *data, error);
}

bool renderPreviews(const SkeletonDesign& sk, const SkeletonFiles& files, int cell, std::vector<PreviewRow>& rows,
                    std::string& error) {
    using namespace engine::skeleton;
    const auto data = loadBack(sk, files, error);
    if (!data) return false;
    Skeleton skeleton(data);
    auto pose = [&](const Animation* animation, double time, bool hideProps) {
        // The order matters. The reset clears the previous pose, hiding must follow it or be
        // undone, and the world transforms are updated last so that they include the animation.
        // Slots are written with attachment timelines only, so an animation does not bring back a
        // hidden slot's alpha.
        skeleton.setToSetupPose();
        if (hideProps) {
            for (const std::string& name : sk.previewHidden) {
                // A hidden slot keeps its attachment and is only made fully transparent; names
                // that the skeleton does not have are passed over.
                if (Slot* slot = skeleton.findSlot(name)) slot->color.a = 0;
            }
        }
        if (animation) animation->apply(skeleton, float(time), 1, true);
        skeleton.updateWorldTransform();
    };
    // The end itself is not sampled: four poses of a 2 second animation would fall at 0, 0.5, 1
    // and 1.5.
    auto sampleTime = [](const Animation& a, int k) { return a.duration * k / kPosesPerAnimation; };

    // The bounds of the given poses, with a margin.
    struct Bounds {
        // The limits start inverted, so empty() holds until a pose with something to show has been
        // added.
        double left = 1e9, bottom = 1e9, right = -1e9, top = -1e9;
        void grow(const Skeleton& s) {
            if (const auto box = computeBounds(s)) {
                left = std::min(left, double(box->origin.x));
                bottom = std::min(bottom, double(box->origin.y));
                right = std::max(right, double(box->origin.x + box->size.width));
                top = std::max(top, double(box->origin.y + box->size.height));
            }
        }
        bool empty() const { return left > right; }
    };
    const int drawn = cell * 2;  // drawn at twice the size, then averaged down
    SkeletonGeometry geometry;
    auto picture = [&](const Bounds& b) {
        Canvas canvas(drawn, drawn);
        if (!b.empty()) {
            // The view is a square around the middle of the bounds, 8% larger than the longer
            // side: 200 by 300 gives 324.
            const double side = std::max(b.right - b.left, b.top - b.bottom) * 1.08;
            const double scale = drawn / side;
            const double left = (b.left + b.right) / 2 - side / 2, top = (b.bottom + b.top) / 2 + side / 2;
            // Draws whatever pose the shared skeleton has at this moment, so pose() must be called
            // before picture().
            buildGeometry(skeleton, geometry, {true});
            rasterize(geometry, files.pageImage, scale, left, top, canvas);
        }
        return shrinkToFit(canvas.toImage(), cell, cell);
    };
    auto fitted = [&](const Animation* a, double t, bool hide) {
        pose(a, t, hide);
        Bounds b;
        b.grow(skeleton);
        return picture(b);
    };

    PreviewRow setup;
    setup.poses = {fitted(nullptr, 0, false), fitted(nullptr, 0, true)};
    setup.captions = {sk.file + " as set up", "with props hidden"};
    rows.push_back(std::move(setup));

    // Every pose of the animations at one scale, so that the motion reads from picture to picture.
    Bounds all;
    // This pass only gathers the bounds; each pose is set again below when it is drawn, as the one
    // skeleton holds a single pose at a time.
    for (const Animation& a : data->animations) {
        for (int k = 0; k < kPosesPerAnimation; ++k) {
            pose(&a, sampleTime(a, k), true);
            all.grow(skeleton);
        }
    }
    for (const Animation& a : data->animations) {
        PreviewRow row;
        for (int k = 0; k < kPosesPerAnimation; ++k) {
            const double t = sampleTime(a, k);
            pose(&a, t, true);
            row.poses.push_back(picture(all));
            char caption[96];
            // The first caption carries the name and duration for the whole row. snprintf cuts a
            // long name to fit the buffer.
            if (k == 0) std::snprintf(caption, sizeof caption, "%s (%.2f s)", a.name.c_str(), a.duration);
            else std::snprintf(caption, sizeof caption, "t = %.2f s", t);
            row.captions.push_back(caption);
        }
        rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace assetgen
