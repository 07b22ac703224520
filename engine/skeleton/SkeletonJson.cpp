/*
 * Turns skeleton JSON from several generations of the format into one SkeletonData, and reports
 * what stopped the load or what was left out. JsonLoader parses the document and reads its
 * sections in a fixed order, because later ones name things from earlier ones: slots name bones,
 * constraints name both, skins name slots and constraints, and animations name all of these. The
 * steps share the data being built, the first error and running totals checked against the limits;
 * after a failure no data comes out. The functions at the end wrap the loader for text in memory,
 * with or without logging, and for files.
 */
#include "skeleton/SkeletonJson.h"

#include <simdjson.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <set>

#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace engine::skeleton {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// Mesh triangles index vertices with 16 bits, as GL ES 2 draws them.
constexpr size_t kMaxMeshVertices = 65535;

// A linked mesh shares its parent's geometry; the parent may be in a skin read later.
struct PendingLinkedMesh {
    // Borrowed from the skin that owns the attachment. Moving the owning pointer into the skin
    // does not move the mesh, so this stays valid until the links are resolved.
    MeshAttachment* mesh;
    // The parent is looked up under this same slot, in the skin named below.
    int slot;
    // Names are copied into strings because they are looked up only after all skins have been
    // read.
    std::string skin;  // "" for the default skin
    std::string parent;
    bool inheritDeform;
};

// Reads the document into a SkeletonData. The first problem found is kept in error_ and every
// later read is skipped, so each step can simply return ok().
class JsonLoader {
public:
    // A loader serves one document: its totals, error and pending lists are not reset between
    // loads.
    JsonLoader(std::shared_ptr<const Atlas> atlas, float scale) : atlas_(std::move(atlas)), scale_(scale) {}

    // The report is filled in on success and on failure alike. The error and the budget flag
    // describe the first problem, while the skipped features may be a partial list if reading
    // stopped early.
    std::shared_ptr<SkeletonData> load(std::string_view json, SkeletonLoadReport& report) {
        auto data = loadData(json);
        report.error = error_;
        report.overBudget = overBudget_;
        report.skipped = std::move(skipped_);
        return data;
    }

private:
    std::shared_ptr<SkeletonData> loadData(std::string_view json) {
        // Lengths are multiplied by the scale all through the load, so a NaN or infinity here
        // would spread into the whole pose. The comma after fail() makes the return value a null
        // pointer.
        if (!std::isfinite(scale_)) return fail("load scale is not finite"), nullptr;
        // The parser owns the parsed document, and the objects and string views handed around
        // below point into it. It dies with this function, so names that are kept must be copied
        // into std::string.
        simdjson::dom::parser parser;
        element root;
        // In simdjson get() returns an error code, so a true condition means failure here and in
        // the accessors below.
        if (parser.parse(json.data(), json.size()).get(root)) return fail("not JSON"), nullptr;
        object top;
        if (root.get_object().get(top)) return fail("not a JSON object"), nullptr;
        data_ = std::make_shared<SkeletonData>();
        noteUnknownSections(top);
        // The && chain fixes the order and stops at the first step that fails. Constraints are
        // sorted before orderConstraints stores their indices, and linked meshes are resolved once
        // all skins exist but before deform timelines ask for a mesh's vertex count.
        const bool loaded = readSkeletonInfo(top) && readBones(top) && readSlots(top) && readIk(top) &&
                            readTransformConstraints(top) && readPathConstraints(top) && readPhysicsConstraints(top) && orderConstraints() &&
                        readSkins(top) && resolveLinkedMeshes() && readEvents(top) && readAnimations(top);
        if (!loaded) return nullptr;
        data_->atlas = atlas_;
        // data_ is a member, so without the move the return would copy the pointer. The
        // SkeletonData itself stays where it is, which keeps the owner pointers in its animations
        // valid.
        return std::move(data_);
    }

    // ---- failure, budgets, skipped features and typed field access ------------------------

    bool ok() const { return error_.empty(); }
    // Always returns false, so callers can write "return fail(...)" or join it with ||. Later
    // messages are dropped because they are often just consequences of the first.
    bool fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    // False, and the file refused, once `count` passes `cap`.
    bool withinBudget(size_t count, size_t cap, const char* what) {
        if (count <= cap) return true;
        // The flag is set only when the limit is the first problem, so that it matches the message
        // kept in error_.
        if (ok()) overBudget_ = true;
        return fail(std::to_string(count) + " " + what + " (at most " + std::to_string(cap) + ")");
    }
    // A feature left out: named once in the report.
    void skip(std::string feature) {
        // A linear search is enough to keep the list free of repeats, as it holds one entry per
        // kind of feature, not one per use.
        if (std::find(skipped_.begin(), skipped_.end(), feature) == skipped_.end()) skipped_.push_back(std::move(feature));
    }
    // Top-level sections this runtime does not read at all.
    void noteUnknownSections(object top) {
        static constexpr std::string_view known[] = {"skeleton", "bones", "slots", "ik", "transform",
                                                     "path", "physics", "skins", "events", "animations"};
        // An unknown section is noted, not refused, so a file with newer features still loads with
        // the parts that are understood.
        for (auto [name, value] : top) {
            const std::string_view key = name;
            if (std::find(std::begin(known), std::end(known), key) == std::end(known)) skip("section " + quote(key));
        }
    }
    static std::string quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

    // A key whose value is null counts as present; callers that accept null have to test for it
    // themselves.
    static bool has(object o, std::string_view key, element& out) { return !o.at_key(key).get(out); }

    float toFloat(element e, std::string_view what) {
        double v = 0;
        // get_double also accepts JSON integers, so 1 and 1.0 read the same.
        if (e.get_double().get(v)) return fail(std::string(what) + " is not a number"), 0.0f;
        // Written as a negated <= so that a NaN, for which every comparison is false, would be
        // refused as well. The test also keeps the conversion to float in range.
        if (!(std::fabs(v) <= double(FLT_MAX))) return fail(std::string(what) + " is out of range"), 0.0f;
        return float(v);
    }
    // The fallback is only for a missing key. A value of the wrong type records an error and gives
    // 0, so a caller can read a whole group of fields and test ok() once at the end.
    float number(object o, std::string_view key, float fallback) {
        element e;
        return has(o, key, e) ? toFloat(e, key) : fallback;
    }
    // A whole number within [low, high], written as an integer or as a number with no fraction.
    bool isWhole(double v, double low, double high) { return v >= low && v <= high && v == std::floor(v); }
    // Goes through double, which holds each 32-bit integer exactly. With the default bounds 3 and
    // 3.0 are accepted, while 3.5 or 3000000000 is refused.
    int integer(object o, std::string_view key, int fallback, int low = INT_MIN, int high = INT_MAX) {
        element e;
        if (!has(o, key, e)) return fallback;
        double v = 0;
        if (e.get_double().get(v) || !isWhole(v, low, high)) return fail(std::string(key) + " is not a valid integer"), 0;
        return int(v);
    }
    bool boolean(object o, std::string_view key, bool fallback) {
        element e;
        if (!has(o, key, e)) return fallback;
        bool v = false;
        if (e.get_bool().get(v)) return fail(std::string(key) + " is not a boolean"), false;
        return v;
    }
    // The view points into the parsed document, or is the fallback itself, so it must not outlive
    // either of them.
    std::string_view string(object o, std::string_view key, std::string_view fallback) {
        element e;
        if (!has(o, key, e)) return fallback;
        std::string_view v;
        if (e.get_string().get(v)) return fail(std::string(key) + " is not a string"), std::string_view();
        return v;
    }
    // Null means "none" for attachment names.
    std::string_view nullableString(object o, std::string_view key) {
        element e;
        // A missing key and an explicit null both give the empty name; a number or an object still
        // fails in string().
        if (!has(o, key, e) || e.is_null()) return {};
        return string(o, key, {});
    }
    std::string_view requiredString(object o, std::string_view key, std::string_view what) {
        element e;
        // Only the presence and type are enforced: an empty string passes as a value.
        if (!has(o, key, e)) return fail(std::string(what) + " has no " + std::string(key)), std::string_view();
        return string(o, key, {});
    }
    bool asObject(element e, std::string_view what, object& out) {
        // get() returns 0 on success, so the negation is true then and fail() runs only for the
        // wrong type.
        return !e.get_object().get(out) || fail(std::string(what) + " is not an object");
    }
    bool asArray(element e, std::string_view what, array& out) {
        return !e.get_array().get(out) || fail(std::string(what) + " is not an array");
    }
    // True when the field is there and of the right type; a field of another type fails.
    bool optionalObject(object o, std::string_view key, object& out) {
        element e;
        // False has two meanings, absent or wrong type. Callers that treat the field as optional
        // therefore return ok() instead of true when this is false.
        return has(o, key, e) && asObject(e, key, out) && ok();
    }
    bool optionalArray(object o, std::string_view key, array& out) {
        element e;
        return has(o, key, e) && asArray(e, key, out) && ok();
    }

    // "RRGGBBAA", or "RRGGBB" with alpha 1.
    Color4F parseColor(std::string_view hex) {
        // Two hex digits make one channel: "80" gives 8 * 16 + 0 = 128, then 128 / 255, about
        // 0.502. With six digits the loop runs three times and alpha keeps the value it had by
        // default.
        Color4F c;
        float* channels[4] = {&c.r, &c.g, &c.b, &c.a};
        if (hex.size() != 8 && hex.size() != 6) return fail("bad colour " + quote(hex)), c;
        for (size_t i = 0; i < hex.size() / 2; ++i) {
            int value = 0;
            for (size_t j = 0; j < 2; ++j) {
                const char ch = hex[2 * i + j];
                int digit = -1;
                if (ch >= '0' && ch <= '9') digit = ch - '0';
                else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
                else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
                if (digit < 0) return fail("bad colour " + quote(hex)), c;
                value = value * 16 + digit;
            }
            *channels[i] = float(value) / 255.0f;
        }
        return c;
    }
    Color4F color(object o, std::string_view key) {
        element e;
        // A missing colour is the default Color4F, not an error; a malformed one fails.
        return has(o, key, e) ? parseColor(string(o, key, {})) : Color4F{};
    }

    int boneNamed(std::string_view name) {
        const int i = data_->findBone(name);
        // The comma expression records the error and yields -1. Callers may store that -1 for a
        // moment, but must test ok() or the sign before using it as an index.
        return i >= 0 ? i : (fail("unknown bone " + quote(name)), -1);
    }
    int slotNamed(std::string_view name) {
        const int i = data_->findSlot(name);
        return i >= 0 ? i : (fail("unknown slot " + quote(name)), -1);
    }

    template <class Named>
    bool addName(StringMap<int>& index, const Named& item, size_t position, const char* what) {
        // try_emplace leaves the first entry alone when the name is taken, and its false result
        // becomes the error. The position must be the item's final one, since lookups by name
        // return it.
        return index.try_emplace(item.name, int(position)).second || fail(std::string("duplicate ") + what + " " + quote(item.name));
    }

    // ---- setup pose ---------------------------------------------------------------------

    bool readSkeletonInfo(object top) {
        object info;
        // The section is optional: without it the version stays empty and the bounds stay 0.
        if (optionalObject(top, "skeleton", info)) {
            data_->version = std::string(string(info, "spine", ""));
            data_->hash = std::string(string(info, "hash", ""));
            data_->x = number(info, "x", 0) * scale_;
            data_->y = number(info, "y", 0) * scale_;
            data_->width = number(info, "width", 0) * scale_;
            data_->height = number(info, "height", 0) * scale_;
        }
        // 4.x writes curve handles in absolute units. Without a version, the skins layout tells
        // the generations apart (array skins came with the formats that use absolute handles;
        // 3.8, which also has array skins, writes its curves in a form of its own).
        element skins;
        const bool arraySkins = has(top, "skins", skins) && skins.is_array();
        // atoi stops at the first dot, so "4.1.20" gives 4 and selects absolute handles, while
        // "3.8.99" gives 3 and does not. readCurve and the unwrapping of rotations depend on this
        // flag, so it is set before animations are read.
        if (!data_->version.empty()) absoluteCurves_ = std::atoi(data_->version.c_str()) >= 4;
        else absoluteCurves_ = arraySkins;
        return ok();
    }

    bool parseInherit(std::string_view mode, Inherit& out) {
        static constexpr std::pair<std::string_view, Inherit> modes[] = {
            {"normal", Inherit::Normal}, {"onlyTranslation", Inherit::OnlyTranslation},
            {"noRotationOrReflection", Inherit::NoRotationOrReflection}, {"noScale", Inherit::NoScale},
            {"noScaleOrReflection", Inherit::NoScaleOrReflection}};
        for (const auto& [name, value] : modes) {
            // The comma expression assigns the mode and then returns true; on an unknown name
            // `out` is left untouched.
            if (mode == name) return out = value, true;
        }
        return fail("unknown transform inheritance " + quote(mode));
    }

    // Inheritance modes cannot be blended, so these keys have no curves: the times and modes are
    // two lists of equal length, one entry per key.
    bool readInheritTimeline(int bone, array keys, Animation& animation) {
        InheritTimeline timeline;
        timeline.bone = bone;
        for (element e : keys) {
            object k;
            Inherit mode = Inherit::Normal;
            if (!asObject(e, "inherit key", k) || !readTime(k, timeline.times)) return false;
            // If the field is not a string, the empty view is unknown to parseInherit too, so the
            // key is refused and the first message is the one kept.
            if (!parseInherit(string(k, "inherit", "normal"), mode)) return false;
            timeline.modes.push_back(uint8_t(mode));
        }
        if (!timeline.times.empty()) animation.inheritTimelines.push_back(std::move(timeline));
        return true;
    }

    // The newest key is tried first: "inherit", then "transform", then the pair of flags.
    bool readInherit(object o, BoneData& bone) {
        element e;
        std::string_view mode;
        if (has(o, "inherit", e)) mode = string(o, "inherit", {});
        else if (has(o, "transform", e)) mode = string(o, "transform", {});
        else {
            // The oldest layout: two flags.
            const bool rotation = boolean(o, "inheritRotation", true);
            const bool scale = boolean(o, "inheritScale", true);
            // A flag set to false removes that part of the inheritance: with inheritRotation true
            // and inheritScale false the result is NoScale, and with both false only the
            // translation is left.
            bone.inherit = rotation && scale ? Inherit::Normal
                           : rotation        ? Inherit::NoScale
                           : scale           ? Inherit::NoRotationOrReflection
                                             : Inherit::OnlyTranslation;
            return ok();
        }
        return ok() && parseInherit(mode, bone.inherit);
    }

    bool readBones(object top) {
        array bones;
        // Bones are required, unlike the other sections. If "bones" exists with the wrong type,
        // that error was recorded first and "no bones" is discarded.
        if (!optionalArray(top, "bones", bones)) return fail("no bones");
        if (!withinBudget(bones.size(), SkeletonLimits::kBones, "bones")) return false;
        data_->bones.reserve(bones.size());
        for (element e : bones) {
            object o;
            if (!asObject(e, "bone", o)) return false;
            BoneData bone;
            bone.name = std::string(requiredString(o, "name", "bone"));
            // The index equals the position in the list, as the bone is appended at the end of
            // this same pass.
            bone.index = int(data_->bones.size());
            const std::string_view parent = string(o, "parent", "");
            // A bone is added to the name index only after it has been read, so naming itself or a
            // later bone fails as unknown. This is what guarantees parents before children and
            // rules out cycles.
            if (!parent.empty()) bone.parent = boneNamed(parent);  // only earlier bones are known
            bone.length = number(o, "length", 0) * scale_;
            bone.x = number(o, "x", 0) * scale_;
            bone.y = number(o, "y", 0) * scale_;
            // Rotation, scale and shear are angles or factors and are not touched by the load
            // scale; only the length and position are.
            bone.rotation = number(o, "rotation", 0);
            bone.scaleX = number(o, "scaleX", 1);
            bone.scaleY = number(o, "scaleY", 1);
            bone.shearX = number(o, "shearX", 0);
            bone.shearY = number(o, "shearY", 0);
            bone.skinRequired = boolean(o, "skin", false);
            if (!ok() || !readInherit(o, bone)) return false;
            if (!addName(data_->boneIndex, bone, data_->bones.size(), "bone")) return false;
            data_->bones.push_back(std::move(bone));
        }
        return !data_->bones.empty() || fail("no bones");
    }

    bool readSlots(object top) {
        array slots;
        // A skeleton without slots is accepted, so a missing section returns ok(), which is false
        // only if the field had the wrong type.
        if (!optionalArray(top, "slots", slots)) return ok();
        if (!withinBudget(slots.size(), SkeletonLimits::kSlots, "slots")) return false;
        data_->slots.reserve(slots.size());
        for (element e : slots) {
            object o;
            if (!asObject(e, "slot", o)) return false;
            SlotData slot;
            slot.name = std::string(requiredString(o, "name", "slot"));
            slot.index = int(data_->slots.size());
            slot.bone = boneNamed(requiredString(o, "bone", "slot"));
            slot.color = color(o, "color");
            // The dark colour is parsed only to refuse a malformed one; the result is dropped
            // because SlotData has no place for it.
            if (element dark; has(o, "dark", dark)) parseColor(string(o, "dark", {}));
            slot.attachmentName = std::string(nullableString(o, "attachment"));
            // A missing blend means normal. The last branch tests ok() because a non-string value
            // arrives here as an empty name with its error already recorded.
            const std::string_view blend = string(o, "blend", "normal");
            if (blend == "normal") slot.blendMode = BlendMode::Normal;
            else if (blend == "additive") slot.blendMode = BlendMode::Additive;
            else if (blend == "multiply") slot.blendMode = BlendMode::Multiply;
            else if (blend == "screen") slot.blendMode = BlendMode::Screen;
            else if (ok()) fail("unknown blend mode " + quote(blend));
            // Tests the fields read above in one go, so a slot with an unknown bone (-1) is not
            // added to the list.
            if (!ok() || !addName(data_->slotIndex, slot, data_->slots.size(), "slot")) return false;
            data_->slots.push_back(std::move(slot));
        }
        return ok();
    }

    bool readIk(object top) {
        array list;
        if (!optionalArray(top, "ik", list)) return ok();
        // The count is added to a total shared by all kinds of constraint, before any entry is
        // read.
        if (!countConstraints(list.size())) return false;
        for (element e : list) {
            object o;
            if (!asObject(e, "IK constraint", o)) return false;
            IkConstraintData ik;
            ik.name = std::string(requiredString(o, "name", "IK constraint"));
            ik.order = integer(o, "order", 0);
            if (!ok() || !readConstrainedBones(o, "IK constraint " + quote(ik.name), ik.bones)) return false;
            // The constraint takes one bone or a pair, so an empty list or three bones are refused
            // while loading.
            if (ik.bones.empty() || ik.bones.size() > 2) return fail("IK constraint " + quote(ik.name) + " needs one or two bones");
            ik.target = boneNamed(requiredString(o, "target", "IK constraint"));
            ik.mix = number(o, "mix", 1);
            ik.softness = number(o, "softness", 0) * scale_;
            ik.bendPositive = boolean(o, "bendPositive", true);
            ik.skinRequired = boolean(o, "skin", false);
            ik.stretch = boolean(o, "stretch", false);
            ik.compress = boolean(o, "compress", false);
            ik.uniform = boolean(o, "uniform", false);
            if (!ok()) return false;
            data_->ikConstraints.push_back(std::move(ik));
        }
        // Names are indexed only after sorting, because the index stores positions in the sorted
        // list. The stable sort keeps the file's order among constraints with equal order.
        std::stable_sort(data_->ikConstraints.begin(), data_->ikConstraints.end(),
                         [](const IkConstraintData& a, const IkConstraintData& b) { return a.order < b.order; });
        for (size_t i = 0; i < data_->ikConstraints.size(); ++i) {
            if (!addName(data_->ikIndex, data_->ikConstraints[i], i, "IK constraint")) return false;
        }
        return true;
    }

    // The bones a constraint moves: a list of names.
    bool readConstrainedBones(object o, const std::string& what, std::vector<int>& out) {
        array bones;
        // The list must be present, though this helper lets it be empty; a caller that needs a
        // certain number of bones checks that itself.
        if (!optionalArray(o, "bones", bones)) return fail(what + " has no bones");
        for (element b : bones) {
            std::string_view name;
            if (b.get_string().get(name)) return fail(what + ": a bone name is not a string");
            // Bones keep the order of the file, and a name listed twice is stored twice.
            out.push_back(boneNamed(name));
            if (!ok()) return false;
        }
        return true;
    }

    bool readTransformConstraints(object top) {
        array list;
        if (!optionalArray(top, "transform", list)) return ok();
        if (!countConstraints(list.size())) return false;
        for (element e : list) {
            object o;
            if (!asObject(e, "transform constraint", o)) return false;
            TransformConstraintData c;
            c.name = std::string(requiredString(o, "name", "transform constraint"));
            c.order = integer(o, "order", 0);
            if (!ok() || !readConstrainedBones(o, "transform constraint " + quote(c.name), c.bones)) return false;
            c.target = boneNamed(requiredString(o, "target", "transform constraint"));
            // 3.8 names the mixes rotateMix, translateMix, scaleMix, shearMix; 4.x splits
            // translation and scale by axis, the y mix defaulting to the x one.
            c.mixRotate = number(o, "mixRotate", number(o, "rotateMix", 1));
            // The inner call is evaluated first, so the older key gives the fallback for the newer
            // one, and 1 applies if both are missing. With only translateMix 0.5 in the file, mixX
            // is 0.5 and the next line gives mixY 0.5 too.
            c.mixX = number(o, "mixX", number(o, "translateMix", 1));
            c.mixY = number(o, "mixY", c.mixX);
            c.mixScaleX = number(o, "mixScaleX", number(o, "scaleMix", 1));
            c.mixScaleY = number(o, "mixScaleY", c.mixScaleX);
            c.mixShearY = number(o, "mixShearY", number(o, "shearMix", 1));
            c.offsetRotation = number(o, "rotation", 0);
            // Only the x and y offsets are lengths, so only they follow the load scale; the others
            // are angles or scale amounts.
            c.offsetX = number(o, "x", 0) * scale_;
            c.offsetY = number(o, "y", 0) * scale_;
            c.offsetScaleX = number(o, "scaleX", 0);
            c.offsetScaleY = number(o, "scaleY", 0);
            c.offsetShearY = number(o, "shearY", 0);
            c.local = boolean(o, "local", false);
            c.relative = boolean(o, "relative", false);
            c.skinRequired = boolean(o, "skin", false);
            if (!ok()) return false;
            data_->transformConstraints.push_back(std::move(c));
        }
        return sortAndIndex(data_->transformConstraints, data_->transformIndex, "transform constraint");
    }

    // Sorts constraints of one kind by their order and indexes them by name.
    template <class Constraint>
    bool sortAndIndex(std::vector<Constraint>& list, StringMap<int>& index, const char* what) {
        // Sorting first and indexing second makes the position found by name match the list, and
        // ConstraintRef and the timelines rely on the same positions.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
        for (size_t i = 0; i < list.size(); ++i) {
            if (!addName(index, list[i], i, what)) return false;
        }
        return true;
    }

    bool readPathConstraints(object top) {
        array list;
        if (!optionalArray(top, "path", list)) return ok();
        if (!countConstraints(list.size())) return false;
        for (element e : list) {
            object o;
            if (!asObject(e, "path constraint", o)) return false;
            PathConstraintData c;
            c.name = std::string(requiredString(o, "name", "path constraint"));
            c.order = integer(o, "order", 0);
            if (!ok() || !readConstrainedBones(o, "path constraint " + quote(c.name), c.bones)) return false;
            // For a path constraint the target is a slot, not a bone, so it is resolved among the
            // slots.
            c.target = slotNamed(requiredString(o, "target", "path constraint"));
            const std::string_view position = string(o, "positionMode", "percent");
            const std::string_view spacing = string(o, "spacingMode", "length");
            const std::string_view rotate = string(o, "rotateMode", "tangent");
            if (!ok()) return false;
            // The modes are settled before position and spacing are read, since positionUnit and
            // spacingUnit look at them. The default names need no assignment: PathConstraintData
            // already starts with Percent, Length and Tangent.
            if (position == "fixed") c.positionMode = PositionMode::Fixed;
            else if (position != "percent") return fail("unknown position mode " + quote(position));
            if (spacing == "fixed") c.spacingMode = SpacingMode::Fixed;
            else if (spacing == "percent") c.spacingMode = SpacingMode::Percent;
            else if (spacing == "proportional") c.spacingMode = SpacingMode::Proportional;
            else if (spacing != "length") return fail("unknown spacing mode " + quote(spacing));
            if (rotate == "chain") c.rotateMode = RotateMode::Chain;
            else if (rotate == "chainScale") c.rotateMode = RotateMode::ChainScale;
            else if (rotate != "tangent") return fail("unknown rotate mode " + quote(rotate));
            c.offsetRotation = number(o, "rotation", 0);
            // At load scale 0.5 a fixed position of 200 becomes 100, whereas a percent position of
            // 0.25 stays 0.25.
            c.position = number(o, "position", 0) * positionUnit(c);
            c.spacing = number(o, "spacing", 0) * spacingUnit(c);
            // 3.8: rotateMix and one translateMix; 4.x: mixRotate, mixX and mixY (defaulting to mixX).
            c.mixRotate = number(o, "mixRotate", number(o, "rotateMix", 1));
            c.mixX = number(o, "mixX", number(o, "translateMix", 1));
            c.mixY = number(o, "mixY", c.mixX);
            c.skinRequired = boolean(o, "skin", false);
            if (!ok()) return false;
            data_->pathConstraints.push_back(std::move(c));
        }
        return sortAndIndex(data_->pathConstraints, data_->pathIndex, "path constraint");
    }
    // Lengths scale with the skeleton; fractions of the path do not.
    float positionUnit(const PathConstraintData& c) const { return c.positionMode == PositionMode::Fixed ? scale_ : 1; }
    // Length and Fixed spacing are distances; Percent and Proportional are ratios and keep their
    // value.
    float spacingUnit(const PathConstraintData& c) const {
        return c.spacingMode == SpacingMode::Length || c.spacingMode == SpacingMode::Fixed ? scale_ : 1;
    }

    // Physics constraints: the weights and the spring. A rate or a mass that is not positive
    // takes the default, so a step never runs away or divides by nothing. One the skin must
    // bring is left out (skins do not list them here).
    bool readPhysicsConstraints(object top) {
        array list;
        if (!optionalArray(top, "physics", list)) return ok();
        if (!countConstraints(list.size())) return false;
        for (element e : list) {
            object o;
            if (!asObject(e, "physics constraint", o)) return false;
            PhysicsConstraintData c;
            c.name = std::string(requiredString(o, "name", "physics constraint"));
            c.order = integer(o, "order", 0);
            c.bone = boneNamed(requiredString(o, "bone", "physics constraint"));
            // These five are weights that say how much of the lag each part takes on, so even x
            // and y are not multiplied by the scale.
            c.x = number(o, "x", 0);
            c.y = number(o, "y", 0);
            c.rotate = number(o, "rotate", 0);
            c.scaleX = number(o, "scaleX", 0);
            c.shearX = number(o, "shearX", 0);
            // The limit is a speed in skeleton units, so it follows the scale; a negative one
            // becomes 0.
            c.limit = std::max(number(o, "limit", 5000), 0.0f) * scale_;
            const float fps = number(o, "fps", 60);
            // Rates from 1 to 1000 per second are taken: 50 gives a step of 0.02 seconds. Zero, a
            // negative rate or 5000 falls back to 1/60.
            c.step = fps >= 1 && fps <= 1000 ? 1 / fps : 1 / 60.0f;
            c.inertia = number(o, "inertia", 1);
            c.strength = std::max(number(o, "strength", 100), 0.0f);
            c.damping = std::max(number(o, "damping", 1), 0.0f);
            const float mass = number(o, "mass", 1);
            // A mass of 2 gives 0.5. A mass of 0.001 or less, zero and negatives included, counts
            // as mass 1, which keeps the inverse finite and positive.
            c.massInverse = mass > 1e-3f ? 1 / mass : 1;
            c.wind = number(o, "wind", 0) * scale_;
            c.gravity = number(o, "gravity", 0) * scale_;
            c.mix = number(o, "mix", 1);
            const bool skinRequired = boolean(o, "skin", false);
            // Errors are tested before the skin check, so a malformed constraint refuses the file
            // even if it would have been left out.
            if (!ok()) return false;
            // The constraint is dropped before it is added or indexed, so it takes no place in the
            // apply order and its name stays free. It still counted towards the constraint budget
            // above.
            if (skinRequired) {
                skip("skin-required physics constraints");
                continue;
            }
            data_->physicsConstraints.push_back(std::move(c));
        }
        return sortAndIndex(data_->physicsConstraints, data_->physicsIndex, "physics constraint");
    }

    // Every constraint in the order they apply: by their order, IK first among equals.
    bool orderConstraints() {
        // The kinds are appended in the order IK, transform, path, physics, and that decides ties,
        // because the sort below is stable. The two lists run in parallel: orders[i] belongs to
        // refs[i].
        auto& refs = data_->constraintOrder;
        std::vector<int> orders;
        for (size_t i = 0; i < data_->ikConstraints.size(); ++i) {
            refs.push_back({ConstraintRef::Ik, int(i)});
            orders.push_back(data_->ikConstraints[i].order);
        }
        for (size_t i = 0; i < data_->transformConstraints.size(); ++i) {
            refs.push_back({ConstraintRef::Transform, int(i)});
            orders.push_back(data_->transformConstraints[i].order);
        }
        for (size_t i = 0; i < data_->pathConstraints.size(); ++i) {
            refs.push_back({ConstraintRef::Path, int(i)});
            orders.push_back(data_->pathConstraints[i].order);
        }
        for (size_t i = 0; i < data_->physicsConstraints.size(); ++i) {
            refs.push_back({ConstraintRef::Physics, int(i)});
            orders.push_back(data_->physicsConstraints[i].order);
        }
        // Sorts positions instead of the refs, as a ref does not carry its order. IK orders 0 and
        // 2 with one transform of order 1 give positions 0, 2, 1, so the result is the first IK,
        // the transform, then the second IK.
        std::vector<size_t> byOrder(refs.size());
        for (size_t i = 0; i < byOrder.size(); ++i) byOrder[i] = i;
        std::stable_sort(byOrder.begin(), byOrder.end(), [&](size_t a, size_t b) { return orders[a] < orders[b]; });
        std::vector<ConstraintRef> sorted;
        for (size_t i : byOrder) sorted.push_back(refs[i]);
        refs.swap(sorted);
        return true;
    }

    bool countConstraints(size_t count) {
        // The limit holds for the sum of all kinds, so the total is kept across the calls.
        constraintCount_ += count;
        return withinBudget(constraintCount_, SkeletonLimits::kConstraints, "constraints");
    }

    // ---- skins and attachments ----------------------------------------------------------

    bool readSkins(object top) {
        element skins;
        if (!has(top, "skins", skins)) return true;
        object byName;
        array list;
        // Two layouts are accepted: an object that maps skin names to their slots, and an array of
        // skins that carry a name and may list the bones and constraints they bring.
        if (!skins.get_object().get(byName)) {
            for (auto [name, value] : byName) {
                object attachments;
                if (!asObject(value, "skin", attachments) || !readSkin(name, &attachments)) return false;
            }
        } else if (!skins.get_array().get(list)) {
            for (element e : list) {
                object o;
                if (!asObject(e, "skin", o)) return false;
                const std::string_view name = requiredString(o, "name", "skin");
                object attachments;
                // An array skin may have no attachments and just bring bones or constraints; a
                // null pointer tells readSkin so.
                const bool present = optionalObject(o, "attachments", attachments);
                if (!ok() || !readSkin(name, present ? &attachments : nullptr)) return false;
                // readSkin has just appended the skin, so back() is the one this object describes.
                if (!readSkinRequired(o, *data_->skins.back())) return false;
            }
        } else {
            return fail("skins are neither an object nor an array");
        }
        // Null when no skin is called "default". The skins are held by unique_ptr, so the pointer
        // does not depend on the list's storage.
        data_->defaultSkin = data_->findSkin("default");
        return true;
    }

    // The skin-required bones and constraints a skin brings, by name.
    bool readSkinRequired(object o, Skin& skin) {
        // One routine for the four lists, differing only in the key and in the lookup that turns a
        // name into an index. A missing list is fine.
        auto names = [&](const char* key, std::vector<int>& out, auto&& lookup) {
            array list;
            if (!optionalArray(o, key, list)) return ok();
            for (element e : list) {
                std::string_view name;
                if (e.get_string().get(name)) return fail(std::string("skin ") + key + ": a name is not a string");
                const int index = lookup(name);
                if (index < 0) return fail(std::string("skin ") + key + ": unknown " + quote(name));
                // A name listed twice is stored once, so the result has no repeats.
                if (std::find(out.begin(), out.end(), index) == out.end()) out.push_back(index);
            }
            return true;
        };
        const SkeletonData& d = *data_;
        return names("bones", skin.bones, [&](std::string_view n) { return d.findBone(n); }) &&
               names("ik", skin.ikConstraints, [&](std::string_view n) { return d.findIkConstraint(n); }) &&
               names("transform", skin.transformConstraints, [&](std::string_view n) { return d.findTransformConstraint(n); }) &&
               names("path", skin.pathConstraints, [&](std::string_view n) { return d.findPathConstraint(n); });
    }

    bool readSkin(std::string_view name, const object* attachments) {
        // The second limit bounds skins times slots, as a skin is built for the full slot count:
        // 10 skins over 200 slots count as 2000. Both are tested before the Skin is created.
        if (!withinBudget(data_->skins.size() + 1, SkeletonLimits::kSkins, "skins") ||
            !withinBudget((data_->skins.size() + 1) * data_->slots.size(), SkeletonLimits::kSkinSlots, "skin slots")) {
            return false;
        }
        auto skin = std::make_unique<Skin>(std::string(name), data_->slots.size());
        if (attachments) {
            for (auto [slotName, entries] : *attachments) {
                const int slot = slotNamed(slotName);
                object map;
                // The sign is tested before anything is read for the slot, as -1 must not reach
                // skin->add.
                if (slot < 0 || !asObject(entries, "skin slot", map)) return false;
                for (auto [attachmentName, value] : map) {
                    object o;
                    if (!asObject(value, "attachment", o)) return false;
                    std::unique_ptr<Attachment> attachment = readAttachment(o, attachmentName, slot);
                    if (!ok()) return false;
                    // With no error recorded, a null result means the type is not supported. The
                    // key is remembered so that forEachDeform can tell timelines of a left-out
                    // attachment from a misspelled name.
                    if (!attachment) skippedAttachments_.insert(attachmentKey(name, slot, attachmentName));
                    // add() returning false is taken to mean that the slot already has an
                    // attachment of this name in this skin.
                    if (attachment && !skin->add(slot, std::move(attachment))) {
                        return fail("duplicate attachment " + quote(attachmentName));
                    }
                }
            }
        }
        // The index receives the position the skin is about to take, so the push below must follow
        // with nothing in between.
        if (!data_->skinIndex.try_emplace(std::string(name), int(data_->skins.size())).second) {
            return fail("duplicate skin " + quote(name));
        }
        data_->skins.push_back(std::move(skin));
        return true;
    }

    const AtlasRegion* regionFor(std::string_view path) {
        // Loading without an atlas is allowed: attachments get a null region, which buildGeometry
        // leaves out. With an atlas, a name it does not have is an error.
        if (!atlas_) return nullptr;
        const AtlasRegion* region = atlas_->findRegion(path);
        return region ? region : (fail("no atlas region " + quote(path)), nullptr);
    }

    static std::string framePath(std::string_view path, int number, int digits) {
        std::string frame = std::to_string(number);
        // Pads with zeros on the left up to `digits`: 7 with three digits becomes "007". A number
        // that is already longer, such as 1234, is kept whole.
        if (frame.size() < size_t(digits)) frame.insert(0, size_t(digits) - frame.size(), '0');
        return std::string(path) + frame;
    }

    // A frame's region: named by the path and the frame number ("flame01"), or, in an atlas
    // packed with indexes, named by the path with the number as its index.
    const AtlasRegion* frameRegion(std::string_view path, int number, int digits) {
        if (!atlas_) return nullptr;
        // The name with its number is tried first; only if that fails are the regions searched one
        // by one for the index.
        if (const AtlasRegion* region = atlas_->findRegion(framePath(path, number, digits))) return region;
        for (const AtlasRegion& region : atlas_->regions()) {
            if (region.index == number && region.name == path) return &region;
        }
        return fail("no atlas region " + quote(framePath(path, number, digits))), nullptr;
    }

    // An image sequence's frames; the attachment shows its setup frame (whose path is returned
    // in `setupPath`). Null for an attachment without one.
    std::unique_ptr<Sequence> readSequence(object o, std::string_view path, std::string& setupPath) {
        // The plain path is stored before anything can return, so an attachment without a sequence
        // gets its own path back.
        object data;
        setupPath = std::string(path);
        // Null can also mean that an error was found, so the caller must test ok() before taking
        // it for "no sequence".
        if (!optionalObject(o, "sequence", data)) return nullptr;
        auto sequence = std::make_unique<Sequence>();
        const int count = integer(data, "count", 1, 1, INT_MAX);
        // The count is limited before the loop below looks up a region for each frame.
        if (!ok() || !withinBudget(size_t(count), SkeletonLimits::kSequenceFrames, "sequence frames")) return nullptr;
        sequence->start = integer(data, "start", 1, 0, 1 << 24);
        // setup counts from 0 within the sequence and is kept below the count, so it can index
        // `regions` later.
        sequence->setup = integer(data, "setup", 0, 0, count - 1);
        sequence->digits = integer(data, "digits", 0, 0, 16);
        if (!ok()) return nullptr;
        for (int i = 0; i < count && ok(); ++i) sequence->regions.push_back(frameRegion(path, sequence->start + i, sequence->digits));
        // For path "flame", start 1, setup 2 and digits 2 the setup frame is number 3, giving
        // "flame03".
        setupPath = framePath(path, sequence->start + sequence->setup, sequence->digits);
        return sequence;
    }

    std::unique_ptr<Attachment> readAttachment(object o, std::string_view key, int slot) {
        const std::string_view type = string(o, "type", "region");
        // The name defaults to the key in the skin and the path defaults to the name, so an
        // attachment that gives neither uses its key to find the region.
        const std::string_view name = string(o, "name", key);
        std::string path;
        std::unique_ptr<Sequence> sequence = readSequence(o, string(o, "path", name), path);
        // Once this passes, a sequence has one region entry for each of its frames, which makes
        // the indexing by its setup frame below valid.
        if (!ok()) return nullptr;

        if (type == "region") {
            auto region = std::make_unique<RegionAttachment>();
            region->path = path;
            region->x = number(o, "x", 0) * scale_;
            region->y = number(o, "y", 0) * scale_;
            region->rotation = number(o, "rotation", 0);
            region->scaleX = number(o, "scaleX", 1);
            region->scaleY = number(o, "scaleY", 1);
            region->width = number(o, "width", 32) * scale_;
            region->height = number(o, "height", 32) * scale_;
            region->color = color(o, "color");
            region->sequence = std::move(sequence);
            // A sequence has already looked up its regions; without one the path names a single
            // region. This comes before updateGeometry, as do the size and transform fields set
            // above.
            region->region = region->sequence ? region->sequence->regions[size_t(region->sequence->setup)] : regionFor(path);
            region->updateGeometry();
            return finish(std::move(region), key);
        }
        if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh" || type == "linkedmesh" ||
            type == "weightedlinkedmesh") {
            auto mesh = std::make_unique<MeshAttachment>();
            mesh->path = path;
            mesh->color = color(o, "color");
            mesh->width = number(o, "width", 0) * scale_;
            mesh->height = number(o, "height", 0) * scale_;
            mesh->sequence = std::move(sequence);
            mesh->region = mesh->sequence ? mesh->sequence->regions[size_t(mesh->sequence->setup)] : regionFor(path);
            // A failed region lookup ends here, before a linked mesh could be put on the pending
            // list.
            if (!ok()) return nullptr;
            if (type == "linkedmesh" || type == "weightedlinkedmesh") {
                const std::string_view parent = requiredString(o, "parent", "linked mesh");
                const std::string_view skin = string(o, "skin", "");
                // 3.x calls the flag "deform", 4.x "timelines".
                const bool inherit = boolean(o, "timelines", boolean(o, "deform", true));
                // The raw pointer is taken before the mesh is moved into finish(). The geometry
                // remains empty until resolveLinkedMeshes copies it from the parent, which may
                // itself not have been read yet.
                pending_.push_back({mesh.get(), slot, std::string(skin), std::string(parent), inherit});
                return finish(std::move(mesh), key);
            }
            if (!readMeshGeometry(o, *mesh)) return nullptr;
            // updateUVs comes after the region and the regionUVs are set; a linked mesh gets the
            // same call once it has been resolved.
            mesh->updateUVs();
            return finish(std::move(mesh), key);
        }
        if (type == "boundingbox") {
            auto box = std::make_unique<BoundingBoxAttachment>();
            if (!readPolygon(o, box->vertices)) return nullptr;
            box->color = color(o, "color");
            return finish(std::move(box), key);
        }
        if (type == "clipping") {
            auto clip = std::make_unique<ClippingAttachment>();
            if (!readPolygon(o, clip->vertices)) return nullptr;
            const std::string_view end = string(o, "end", "");
            // Without an "end" the attachment keeps its default end slot; an unknown name fails.
            if (!end.empty()) clip->endSlot = slotNamed(end);
            clip->color = color(o, "color");
            return finish(std::move(clip), key);
        }
        if (type == "point") {
            auto point = std::make_unique<PointAttachment>();
            point->x = number(o, "x", 0) * scale_;
            point->y = number(o, "y", 0) * scale_;
            point->rotation = number(o, "rotation", 0);
            point->color = color(o, "color");
            return finish(std::move(point), key);
        }
        if (type == "path") {
            auto path = std::make_unique<PathAttachment>();
            if (!readPolygon(o, path->vertices)) return nullptr;
            path->closed = boolean(o, "closed", false);
            path->constantSpeed = boolean(o, "constantSpeed", true);
            path->color = color(o, "color");
            array lengths;
            std::vector<double> numbers;
            // The lengths are optional, and `numbers` stays empty without them. Being distances,
            // they follow the load scale.
            if (optionalArray(o, "lengths", lengths) && !readNumbers(lengths, numbers)) return nullptr;
            for (double length : numbers) path->lengths.push_back(float(length) * scale_);
            // Three vertices per point: its incoming handle, the point, its outgoing handle.
            if (path->vertices.vertexCount % 3 != 0 || path->vertices.vertexCount < 3) {
                return fail("bad path " + quote(key)), nullptr;
            }
            return finish(std::move(path), key);
        }
        // An unknown type returns null without an error, which readSkin takes as "left out".
        skip("attachment type " + quote(type));
        return nullptr;
    }

    // The outline of a bounding box or clipping polygon: a vertex count and its vertices.
    bool readPolygon(object o, VertexData& out) {
        // The fallback -1 lies outside the allowed range, so a missing count can be told from a
        // count of 0.
        const int count = integer(o, "vertexCount", -1, 0, int(kMaxMeshVertices));
        array vertices;
        if (count < 0 || !optionalArray(o, "vertices", vertices)) return fail("bad polygon attachment");
        return readVertices(vertices, size_t(count), out);
    }

    std::unique_ptr<Attachment> finish(std::unique_ptr<Attachment> attachment, std::string_view key) {
        // The last check of an attachment: the fields above were read without testing each one,
        // and an error in any of them is caught here. The name kept is the key in the skin, not
        // the "name" field.
        if (!ok()) return nullptr;
        attachment->name = std::string(key);
        return attachment;
    }

    bool readNumbers(array list, std::vector<double>& out) {
        // The vector is cleared first, so callers can reuse one buffer for several lists.
        out.clear();
        out.reserve(list.size());
        for (element e : list) {
            // toFloat refuses values beyond the float range, so the later casts back to float stay
            // finite. Whole numbers such as vertex indices pass through exactly up to 2^24.
            out.push_back(toFloat(e, "vertex value"));
            if (!ok()) return false;
        }
        return true;
    }

    bool readMeshGeometry(object o, MeshAttachment& mesh) {
        array uvs, vertices, triangles;
        if (!optionalArray(o, "uvs", uvs) || !optionalArray(o, "vertices", vertices) ||
            !optionalArray(o, "triangles", triangles)) {
            return fail("mesh without uvs, vertices or triangles");
        }
        std::vector<double> numbers;
        if (!readNumbers(uvs, numbers)) return false;
        // The uvs decide the vertex count, an x and y pair each, and the limit keeps the indices
        // within 16 bits.
        if (numbers.size() % 2 != 0 || numbers.size() / 2 > kMaxMeshVertices) return fail("bad mesh uvs");
        const size_t count = numbers.size() / 2;
        mesh.regionUVs.assign(numbers.begin(), numbers.end());
        // Must come before the next readNumbers call in meaning only: the vertices use their own
        // buffer, while `numbers` is about to be replaced by the triangle list.
        if (!readVertices(vertices, count, mesh.vertices)) return false;
        if (!readNumbers(triangles, numbers)) return false;
        if (numbers.size() % 3 != 0) return fail("bad mesh triangles");
        mesh.triangles.reserve(numbers.size());
        for (double index : numbers) {
            // The range is checked before the narrowing cast. With four vertices, indices 0 to 3
            // pass; with none the upper bound is -1, so any index is refused.
            if (!isWhole(index, 0, double(count) - 1)) return fail("mesh triangle index out of range");
            mesh.triangles.push_back(uint16_t(index));
        }
        mesh.hullVertexCount = integer(o, "hull", 0, 0, int(count));
        return ok();
    }

    // Unweighted when there are exactly two values per vertex; otherwise each vertex is its
    // influence count followed by (bone, x, y, weight) per influence.
    bool readVertices(array list, size_t count, VertexData& out) {
        std::vector<double> numbers;
        // The declared count is charged to the budget before the values are read.
        if (!addVertices(count) || !readNumbers(list, numbers)) return false;
        out.vertexCount = int(count);
        if (numbers.size() == count * 2) {
            // An unweighted list is stored as plain x, y pairs; `bones` and `weights` stay empty.
            out.values.reserve(numbers.size());
            for (double v : numbers) out.values.push_back(float(v) * scale_);
            return true;
        }
        const double boneCount = double(data_->bones.size());
        size_t i = 0;
        for (size_t vertex = 0; vertex < count; ++vertex) {
            if (i >= numbers.size()) return fail("weighted vertices too short");
            const double influences = numbers[i++];
            // An influence takes four numbers, so the count may not exceed a quarter of what is
            // left. A vertex with two influences takes nine numbers: after the count eight remain,
            // and 8 / 4 = 2 is allowed. This keeps the reads in the loop below inside the list.
            if (!isWhole(influences, 0, double(numbers.size() - i) / 4)) return fail("bad weighted vertices");
            // The list is split in three. At scale 1 the numbers 2, 5, 10, 0, 0.75, 6, -3, 0, 0.25
            // give bones {2, 5, 6}, values {10, 0, -3, 0} and weights {0.75, 0.25}.
            out.bones.push_back(int(influences));
            for (int j = 0; j < int(influences); ++j, i += 4) {
                if (!isWhole(numbers[i], 0, boneCount - 1)) return fail("weighted vertex bone out of range");
                out.bones.push_back(int(numbers[i]));
                out.values.push_back(float(numbers[i + 1]) * scale_);
                out.values.push_back(float(numbers[i + 2]) * scale_);
                out.weights.push_back(float(numbers[i + 3]));
            }
        }
        // Leftover numbers mean that the vertex count and the list disagree, so the file is
        // refused.
        if (i != numbers.size()) return fail("weighted vertices too long");
        return addInfluences(out.weights.size());
    }

    bool addVertices(size_t count) {
        // The total runs over the whole file, copies made for linked meshes included.
        vertexCount_ += count;
        return withinBudget(vertexCount_, SkeletonLimits::kVertices, "vertices");
    }
    bool addInfluences(size_t count) {
        influenceCount_ += count;
        return withinBudget(influenceCount_, SkeletonLimits::kInfluences, "vertex weights");
    }

    bool resolveLinkedMeshes() {
        // A parent can itself be a linked mesh; resolve in passes until nothing changes.
        while (!pending_.empty()) {
            // Remembering the size shows whether a pass resolved anything. If A links to B and B
            // to the plain mesh C, with A first in the list, the first pass skips A and fills B,
            // and the second fills A.
            const size_t before = pending_.size();
            for (auto it = pending_.begin(); it != pending_.end();) {
                const Skin* skin = it->skin.empty() ? data_->findSkin("default") : data_->findSkin(it->skin);
                if (!skin) return fail("unknown skin " + quote(it->skin));
                const Attachment* found = skin->find(it->slot, it->parent);
                // The type test is what makes the cast below valid. A parent that was left out or
                // is of another type is an error.
                if (!found || found->type != AttachmentType::Mesh) return fail("no parent mesh " + quote(it->parent));
                const auto* parent = static_cast<const MeshAttachment*>(found);
                // A parent that is still on the list has no geometry to copy yet. A mesh that
                // names itself as its parent is found here too and ends as a cycle.
                const bool parentPending = std::any_of(pending_.begin(), pending_.end(),
                                                       [&](const PendingLinkedMesh& p) { return p.mesh == parent; });
                if (parentPending) {
                    ++it;
                    continue;
                }
                MeshAttachment& mesh = *it->mesh;
                // A linked mesh holds a copy of its parent's geometry.
                if (!addVertices(size_t(parent->vertices.vertexCount)) || !addInfluences(parent->vertices.weights.size())) {
                    return false;
                }
                mesh.vertices = parent->vertices;
                mesh.regionUVs = parent->regionUVs;
                mesh.triangles = parent->triangles;
                mesh.hullVertexCount = parent->hullVertexCount;
                // Null means that the mesh keeps its deforms to itself; otherwise the parent names
                // the mesh whose deforms are followed. The parent is resolved by now, so its own
                // link is already set.
                mesh.deformParent = it->inheritDeform ? parent->deformSource() : nullptr;
                mesh.updateUVs();
                // erase returns the next entry, which is why the loop header does not advance the
                // iterator.
                it = pending_.erase(it);
            }
            // A full pass without progress means that the remaining meshes wait for each other,
            // and another pass would change nothing.
            if (pending_.size() == before) return fail("linked meshes form a cycle");
        }
        return true;
    }

    // ---- events -------------------------------------------------------------------------

    bool readEvents(object top) {
        object events;
        if (!optionalObject(top, "events", events)) return ok();
        for (auto [name, value] : events) {
            object o;
            if (!asObject(value, "event", o)) return false;
            EventData event;
            event.name = std::string(name);
            // These values are the defaults of the event; readEventKeys uses them for fields that
            // a key leaves out.
            event.intValue = integer(o, "int", 0);
            event.floatValue = number(o, "float", 0);
            event.stringValue = std::string(string(o, "string", ""));
            event.audioPath = std::string(string(o, "audio", ""));
            event.volume = number(o, "volume", 1);
            event.balance = number(o, "balance", 0);
            // The index takes the event's position before it is appended, and event keys later
            // refer to that position.
            if (!ok() || !addName(data_->eventIndex, event, data_->events.size(), "event")) return false;
            data_->events.push_back(std::move(event));
        }
        return true;
    }

    // ---- animations ---------------------------------------------------------------------

    bool readAnimations(object top) {
        object animations;
        if (!optionalObject(top, "animations", animations)) return ok();
        data_->animations.reserve(animations.size());
        for (auto [name, value] : animations) {
            object o;
            if (!asObject(value, "animation", o)) return false;
            Animation animation;
            animation.name = std::string(name);
            // The address of the shared data, which stays the same when loadData hands out the
            // pointer.
            animation.owner = data_.get();
            if (!readAnimation(o, animation)) return false;
            // Called once all timelines are in place and before the animation is moved into the
            // list.
            animation.computeDuration();
            if (!addName(data_->animationIndex, animation, data_->animations.size(), "animation")) return false;
            data_->animations.push_back(std::move(animation));
        }
        return true;
    }

    // Calls f(name, value) for each member of the object at `key`, if there is one.
    template <class F>
    bool forEachMember(object o, std::string_view key, F&& f) {
        object members;
        // A missing object is not an error, so this returns ok(): true if absent, false if the
        // field had the wrong type.
        if (!optionalObject(o, key, members)) return ok();
        for (auto [name, value] : members) {
            // A callback returns false only after recording an error, so stopping here ends the
            // whole load.
            if (!f(name, value)) return false;
        }
        return ok();
    }

    // Animation sections this runtime does not read.
    void noteUnknownTimelines(object o) {
        static constexpr std::string_view known[] = {"bones", "slots", "ik", "transform", "path", "deform", "ffd", "attachments",
                                                     "drawOrder", "draworder", "events"};
        for (auto [key, value] : o) {
            if (std::find(std::begin(known), std::end(known), key) != std::end(known)) continue;
            // Physics timelines get a name of their own in the report, since the constraints
            // themselves are read.
            if (key == "physics") skip("physics constraint timelines");
            else skip("animation section " + quote(key));
        }
    }

    bool readAnimation(object o, Animation& animation) {
        noteUnknownTimelines(o);
        // The sections are chained through the flags below: once one has failed, the following
        // ones are not read.
        const bool bones = forEachMember(o, "bones", [&](std::string_view boneName, element value) {
            const int bone = boneNamed(boneName);
            object timelines;
            if (bone < 0 || !asObject(value, "bone timelines", timelines)) return false;
            for (auto [type, keys] : timelines) {
                array list;
                if (!asArray(keys, "bone timeline", list) || !readBoneTimeline(bone, type, list, animation)) return false;
            }
            return true;
        });
        const bool slots = bones && forEachMember(o, "slots", [&](std::string_view slotName, element value) {
            const int slot = slotNamed(slotName);
            object timelines;
            if (slot < 0 || !asObject(value, "slot timelines", timelines)) return false;
            for (auto [type, keys] : timelines) {
                array list;
                if (!asArray(keys, "slot timeline", list) || !readSlotTimeline(slot, type, list, animation)) return false;
            }
            return true;
        });
        const bool ik = slots && forEachMember(o, "ik", [&](std::string_view name, element value) {
            const int constraint = data_->findIkConstraint(name);
            array list;
            // Constraints are looked up directly rather than through a helper that fails, so the
            // error is raised here, before the index is used.
            if (constraint < 0) return fail("unknown IK constraint " + quote(name));
            return asArray(value, "IK timeline", list) && readIkTimeline(constraint, list, animation);
        });
        const bool transform = ik && forEachMember(o, "transform", [&](std::string_view name, element value) {
            const int constraint = data_->findTransformConstraint(name);
            array list;
            if (constraint < 0) return fail("unknown transform constraint " + quote(name));
            return asArray(value, "transform timeline", list) && readTransformTimeline(constraint, list, animation);
        });
        const bool path = transform && forEachMember(o, "path", [&](std::string_view name, element value) {
            const int constraint = data_->findPathConstraint(name);
            object timelines;
            if (constraint < 0) return fail("unknown path constraint " + quote(name));
            if (!asObject(value, "path timelines", timelines)) return false;
            for (auto [type, keys] : timelines) {
                array list;
                if (!asArray(keys, "path timeline", list) || !readPathTimeline(constraint, type, list, animation)) return false;
            }
            return true;
        });
        if (!path) return false;
        // Deform keys: 3.x "deform" (older "ffd") by skin, slot and attachment; 4.x nests them
        // one level deeper, under "attachments" with a "deform" list per attachment.
        for (const char* key : {"deform", "ffd"}) {
            // A file may hold either key; the one that is missing is passed over by forEachMember.
            if (!forEachDeform(o, key, [&](int slot, const Attachment* a, element keys) {
                    array list;
                    // A null target has already recorded its error, so the false result ends the
                    // load.
                    const VertexAttachment* target = deformTarget(a);
                    return target && asArray(keys, "deform timeline", list) && readDeformTimeline(slot, target, list, animation);
                })) {
                return false;
            }
        }
        const bool nested = forEachDeform(o, "attachments", [&](int slot, const Attachment* a, element value) {
            object timelines;
            if (!asObject(value, "attachment timelines", timelines)) return false;
            for (auto [type, keys] : timelines) {
                array list;
                // Other kinds of attachment timeline are noted once in the report and passed over,
                // without checking the type of their keys.
                if (type != "deform" && type != "sequence") {
                    skip("attachment timeline " + quote(type));
                    continue;
                }
                if (!asArray(keys, "attachment timeline", list)) return false;
                if (type == "sequence") {
                    if (!readSequenceTimeline(slot, a, list, animation)) return false;
                    continue;
                }
                // The target is resolved here and not at the top, as a sequence timeline may
                // belong to a region, which has no vertices to deform.
                const VertexAttachment* target = deformTarget(a);
                if (!target || !readDeformTimeline(slot, target, list, animation)) return false;
            }
            return true;
        });
        if (!nested) return false;
        // Both spellings write to the animation's single draw order timeline.
        for (const char* key : {"drawOrder", "draworder"}) {
            array list;
            if (optionalArray(o, key, list) && !readDrawOrder(list, animation)) return false;
        }
        array events;
        if (optionalArray(o, "events", events) && !readEventKeys(events, animation)) return false;
        return ok();
    }

    const VertexAttachment* deformTarget(const Attachment* a) {
        // Of the types readAttachment creates, only these two have no vertices. The others, mesh,
        // bounding box, clipping and path, can be cast to VertexAttachment.
        if (a->type == AttachmentType::Region || a->type == AttachmentType::Point) {
            return fail("deform of an attachment without vertices " + quote(a->name)), nullptr;
        }
        return static_cast<const VertexAttachment*>(a);
    }

    template <class F>
    bool forEachDeform(object o, std::string_view key, F&& f) {
        return forEachMember(o, key, [&](std::string_view skinName, element slots) {
            // Resolves skin, slot and attachment in turn, then hands the keys to f. The three
            // levels are the same in the old and new layouts; only what lies below them differs,
            // and that is left to f.
            const Skin* skin = data_->findSkin(skinName);
            object bySlot;
            if (!skin) return fail("unknown skin " + quote(skinName));
            if (!asObject(slots, "deform skin", bySlot)) return false;
            for (auto [slotName, attachments] : bySlot) {
                const int slot = slotNamed(slotName);
                object byAttachment;
                if (slot < 0 || !asObject(attachments, "deform slot", byAttachment)) return false;
                for (auto [attachmentName, value] : byAttachment) {
                    const Attachment* a = skin->find(slot, attachmentName);
                    // The keys of an attachment that was left out go with it.
                    if (!a && skippedAttachments_.count(attachmentKey(skinName, slot, attachmentName))) continue;
                    if (!a) return fail("unknown attachment " + quote(attachmentName));
                    if (!f(slot, a, value)) return false;
                }
            }
            return true;
        });
    }

    // Reads the keys of a curve timeline: the time, `channels` values through readValues, and
    // the curve to the next key. Handles end up in absolute units, their times inside their
    // segment. A percent curve (deform) runs from 0 to 1 between any two keys.
    template <class ReadValues>
    bool readCurveFrames(array keys, int channels, CurveFrames& out, ReadValues&& readValues,
                         bool percent = false, bool unwrapAngles = false) {
        out.channels = channels;
        // Refilled for each timeline, one entry per key, and read by finishCurves at the end of
        // this call.
        normalized_.clear();
        for (element e : keys) {
            object k;
            if (!asObject(e, "key", k)) return false;
            if (!readTime(k, out.times)) return false;
            const size_t base = out.values.size();
            // The values of key i start at i * channels. The pointer given to readValues is good
            // only for that call, because the next key's resize may move the storage.
            out.values.resize(base + size_t(channels));
            readValues(k, &out.values[base]);
            // readValues returns nothing, so an error inside it is noticed here, before the curve
            // is read.
            if (!ok() || !readCurve(k, channels, out)) return false;
        }
        if (unwrapAngles) {
            // 3.x turns the short way between keys.
            for (size_t i = 1; i < out.times.size(); ++i) {
                // Going from 170 to -170 the difference is -340, which becomes 20, so the second
                // key is stored as 190. The values are indexed by key alone, so this works only
                // for a single channel.
                float delta = std::fmod(out.values[i] - out.values[i - 1], 360.0f);
                if (delta > 180) delta -= 360;
                else if (delta < -180) delta += 360;
                out.values[i] = out.values[i - 1] + delta;
            }
        }
        // Comes after unwrapping, because normalized handles are stretched over the difference of
        // the final key values.
        finishCurves(out, percent);
        return true;
    }

    bool readTime(object k, std::vector<float>& times) {
        const float time = number(k, "time", 0);
        if (!ok()) return false;
        // Equal times are allowed, which lets a value jump at one moment. Playback and the clamp
        // in finishCurves can count on times that never decrease.
        if (time < 0 || (!times.empty() && time < times.back())) return fail("keys out of order");
        times.push_back(time);
        return true;
    }

    bool readCurve(object k, int channels, CurveFrames& out) {
        CurveType type = CurveType::Linear;
        bool normalized = true;
        // A set of handles is reserved per channel for each key, also for linear and stepped ones,
        // so key i and channel c are found at i * channels + c.
        const size_t first = out.handles.size();
        out.handles.resize(first + size_t(channels));
        BezierHandles* handles = &out.handles[first];
        element curve;
        if (has(k, "curve", curve)) {
            std::string_view name;
            array list;
            // get_string returns 0 when the value is a string, so this branch handles the named
            // curves. A key without "curve" stays linear.
            if (!curve.get_string().get(name)) {
                if (name == "stepped") type = CurveType::Stepped;
                else if (name != "linear") return fail("unknown curve " + quote(name));
            } else if (curve.is_number()) {
                // 3.8: the first handle's x in "curve", the rest in c2..c4.
                type = CurveType::Bezier;
                // The four numbers are fractions of the segment, in the order x1, y1, x2, y2, and
                // are shared by all channels.
                const BezierHandles h{toFloat(curve, "curve"), number(k, "c2", 0), number(k, "c3", 1), number(k, "c4", 1)};
                std::fill(handles, handles + channels, h);
            } else if (!curve.get_array().get(list)) {
                std::vector<double> numbers;
                if (!readNumbers(list, numbers)) return false;
                type = CurveType::Bezier;
                // An array holds fractions in the older format and absolute times and values in
                // the newer, as readSkeletonInfo decided.
                normalized = !absoluteCurves_;
                // Normalized handles need four numbers for all channels together, absolute ones
                // four per channel: a translate key with two channels needs eight, the first four
                // for x and the rest for y.
                const size_t expected = normalized ? 4 : 4 * size_t(channels);
                if (numbers.size() != expected) return fail("bad curve");
                for (size_t c = 0; c < size_t(channels); ++c) {
                    // With normalized handles each channel reads the same four numbers.
                    const double* h = &numbers[normalized ? 0 : 4 * c];
                    handles[c] = {float(h[0]), float(h[1]), float(h[2]), float(h[3])};
                }
            } else {
                return fail("bad curve");
            }
        }
        out.curves.push_back(type);
        // Pushed for linear and stepped keys as well, so that the list stays in step with the
        // keys.
        normalized_.push_back(normalized);
        return ok();
    }

    void finishCurves(CurveFrames& frames, bool percent) const {
        const size_t n = frames.times.size(), channels = size_t(frames.channels);
        // A curve describes the way to the next key, and the loop below would not convert the last
        // key's handles, so its type is reset.
        if (n > 0) frames.curves[n - 1] = CurveType::Linear;  // nothing follows the last key
        for (size_t i = 0; i + 1 < n; ++i) {
            if (frames.curves[i] != CurveType::Bezier) continue;
            const float t0 = frames.times[i], t1 = frames.times[i + 1];
            for (size_t c = 0; c < channels; ++c) {
                BezierHandles& h = frames.handles[i * channels + c];
                if (normalized_[i]) {
                    // The fractions are placed between the two keys. From time 1, value 10 to time
                    // 3, value 20, the handles (0.25, 0, 0.75, 1) become (1.5, 10, 2.5, 20). A
                    // percent curve uses 0 and 1 in place of the key values.
                    const float v0 = percent ? 0 : frames.values[i * channels + c];
                    const float v1 = percent ? 1 : frames.values[(i + 1) * channels + c];
                    h = {t0 + h.cx1 * (t1 - t0), v0 + h.cy1 * (v1 - v0), t0 + h.cx2 * (t1 - t0), v0 + h.cy2 * (v1 - v0)};
                }
                // With both handle times inside the segment the curve's time never runs backwards,
                // so each moment has a single value. readTime guarantees t0 <= t1, which clamp
                // requires.
                h.cx1 = std::clamp(h.cx1, t0, t1);
                h.cx2 = std::clamp(h.cx2, t0, t1);
            }
        }
    }

    bool readBoneTimeline(int bone, std::string_view type, array keys, Animation& animation) {
        // One row per timeline type: how many channels it has, the value a key takes when a field
        // is missing, and whether it is a length that follows the load scale.
        struct Kind {
            const char* name;
            BoneProperty property;
            int channels;
            float neutral;
            bool scaled;
        };
        static constexpr Kind kinds[] = {
            {"rotate", BoneProperty::Rotate, 1, 0, false},
            {"translate", BoneProperty::Translate, 2, 0, true},
            {"translatex", BoneProperty::TranslateX, 1, 0, true},
            {"translatey", BoneProperty::TranslateY, 1, 0, true},
            {"scale", BoneProperty::Scale, 2, 1, false},
            {"scalex", BoneProperty::ScaleX, 1, 1, false},
            {"scaley", BoneProperty::ScaleY, 1, 1, false},
            {"shear", BoneProperty::Shear, 2, 0, false},
            {"shearx", BoneProperty::ShearX, 1, 0, false},
            {"sheary", BoneProperty::ShearY, 1, 0, false},
        };
        const Kind* kind = nullptr;
        for (const Kind& k : kinds) {
            if (type == k.name) kind = &k;
        }
        // Inheritance keys have no numeric channels, so they go to a reader of their own.
        if (!kind && type == "inherit") return readInheritTimeline(bone, keys, animation);
        if (!kind) return skip("bone timeline " + quote(type)), true;
        BoneTimeline timeline;
        timeline.bone = bone;
        timeline.property = kind->property;
        const float unit = kind->scaled ? scale_ : 1;
        // Only rotations from files with normalized curves are unwrapped. In files with absolute
        // handles the key values are taken as written, so a turn of more than half a circle is
        // kept.
        const bool unwrap = kind->property == BoneProperty::Rotate && !absoluteCurves_;
        const bool read = readCurveFrames(keys, kind->channels, timeline.frames, [&](object k, float* values) {
            if (kind->channels == 2) {
                // A missing field takes the neutral value of its type, 0 for translation and shear
                // but 1 for scale, so a scale key without "y" does not flatten the bone.
                values[0] = number(k, "x", kind->neutral) * unit;
                values[1] = number(k, "y", kind->neutral) * unit;
            } else {
                // 3.x names a rotation "angle"; 4.x calls every single value "value".
                values[0] = number(k, "value", number(k, "angle", kind->neutral)) * unit;
            }
        }, false, unwrap);
        if (!read) return false;
        // An empty key list leaves no timeline behind, so a stored one has at least one key.
        if (!timeline.frames.times.empty()) animation.boneTimelines.push_back(std::move(timeline));
        return true;
    }

    bool readSlotTimeline(int slot, std::string_view type, array keys, Animation& animation) {
        if (type == "attachment") {
            // Attachment changes happen at once and have no curves; an empty name, from null or a
            // missing field, means that the slot shows nothing.
            AttachmentTimeline timeline;
            timeline.slot = slot;
            for (element e : keys) {
                object k;
                if (!asObject(e, "key", k) || !readTime(k, timeline.times)) return false;
                timeline.names.emplace_back(nullableString(k, "name"));
                if (!ok()) return false;
            }
            if (!timeline.times.empty()) animation.attachmentTimelines.push_back(std::move(timeline));
            return true;
        }
        // The colour timelines; two-colour keys carry the dark colour as three more channels,
        // read (so that their curves line up) but not shown.
        SlotColorTimeline timeline;
        timeline.slot = slot;
        int channels = 0;
        bool twoColor = false;
        if (type == "color" || type == "rgba") { timeline.property = ColorProperty::RGBA; channels = 4; }
        else if (type == "rgb") { timeline.property = ColorProperty::RGB; channels = 3; }
        else if (type == "alpha") { timeline.property = ColorProperty::Alpha; channels = 1; }
        else if (type == "twoColor" || type == "rgba2") { timeline.property = ColorProperty::RGBA; channels = 7; twoColor = true; }
        else if (type == "rgb2") { timeline.property = ColorProperty::RGB; channels = 6; twoColor = true; }
        else return skip("slot timeline " + quote(type)), true;
        // The channel counts include the dark colour: rgba2 has 7, of which 4 are light, and rgb2
        // has 6, of which 3 are light.
        const int lightChannels = twoColor ? channels - 3 : channels;
        const bool read = readCurveFrames(keys, channels, timeline.frames, [&](object k, float* values) {
            // Only the alpha timeline has one channel; it stores a plain number, not a hex colour.
            if (channels == 1) {
                values[0] = number(k, "value", 1);
                return;
            }
            const Color4F light = color(k, twoColor ? "light" : "color");
            const float lightValues[4] = {light.r, light.g, light.b, light.a};
            // Copies three or four channels, so for the rgb types alpha is left out and the dark
            // colour follows directly.
            std::copy(lightValues, lightValues + lightChannels, values);
            if (twoColor) {
                const Color4F dark = color(k, "dark");
                values[lightChannels] = dark.r;
                values[lightChannels + 1] = dark.g;
                values[lightChannels + 2] = dark.b;
            }
        });
        if (!read) return false;
        if (!timeline.frames.times.empty()) animation.colorTimelines.push_back(std::move(timeline));
        return true;
    }

    bool readIkTimeline(int constraint, array keys, Animation& animation) {
        IkTimeline timeline;
        timeline.constraint = constraint;
        const bool read = readCurveFrames(keys, 2, timeline.frames, [&](object k, float* values) {
            values[0] = number(k, "mix", 1);
            values[1] = number(k, "softness", 0) * scale_;
            // The flags cannot be blended, so they are kept in lists beside the frames, one entry
            // per key, filled in the same call as the key's values.
            timeline.bendPositive.push_back(boolean(k, "bendPositive", true) ? 1 : 0);
            timeline.stretch.push_back(boolean(k, "stretch", false) ? 1 : 0);
            timeline.compress.push_back(boolean(k, "compress", false) ? 1 : 0);
        });
        if (!read) return false;
        if (!timeline.frames.times.empty()) animation.ikTimelines.push_back(std::move(timeline));
        return true;
    }

    bool readTransformTimeline(int constraint, array keys, Animation& animation) {
        TransformTimeline timeline;
        timeline.constraint = constraint;
        const bool read = readCurveFrames(keys, 6, timeline.frames, [&](object k, float* values) {
            values[0] = number(k, "mixRotate", number(k, "rotateMix", 1));
            values[1] = number(k, "mixX", number(k, "translateMix", 1));
            // The channels are rotate, x, y, scale x, scale y and shear y, in that order. A
            // missing y mix takes the x mix of the same key, which is why x is read first.
            values[2] = number(k, "mixY", values[1]);
            values[3] = number(k, "mixScaleX", number(k, "scaleMix", 1));
            values[4] = number(k, "mixScaleY", values[3]);
            values[5] = number(k, "mixShearY", number(k, "shearMix", 1));
        });
        if (!read) return false;
        if (!timeline.frames.times.empty()) animation.transformTimelines.push_back(std::move(timeline));
        return true;
    }

    bool readPathTimeline(int constraint, std::string_view type, array keys, Animation& animation) {
        // The constraint's modes decide whether the keyed values are lengths, so the timeline
        // needs the constraint's setup data and not just its index.
        const PathConstraintData& data = data_->pathConstraints[size_t(constraint)];
        PathTimeline timeline;
        timeline.constraint = constraint;
        bool read = false;
        if (type == "position" || type == "spacing") {
            const bool position = type == "position";
            timeline.property = position ? PathProperty::Position : PathProperty::Spacing;
            const float unit = position ? positionUnit(data) : spacingUnit(data);
            read = readCurveFrames(keys, 1, timeline.frames, [&](object k, float* values) {
                // The newer files call the number "value", the older ones name it after the
                // timeline; 0 applies when neither is there.
                values[0] = number(k, "value", number(k, position ? "position" : "spacing", 0)) * unit;
            });
        } else if (type == "mix") {
            timeline.property = PathProperty::Mix;
            read = readCurveFrames(keys, 3, timeline.frames, [&](object k, float* values) {
                values[0] = number(k, "mixRotate", number(k, "rotateMix", 1));
                values[1] = number(k, "mixX", number(k, "translateMix", 1));
                values[2] = number(k, "mixY", values[1]);
            });
        } else {
            return skip("path constraint timeline " + quote(type)), true;
        }
        if (!read) return false;
        if (!timeline.frames.times.empty()) animation.pathTimelines.push_back(std::move(timeline));
        return true;
    }

    bool readSequenceTimeline(int slot, const Attachment* target, array keys, Animation& animation) {
        static constexpr std::pair<std::string_view, SequenceMode> modes[] = {
            {"hold", SequenceMode::Hold}, {"once", SequenceMode::Once}, {"loop", SequenceMode::Loop},
            {"pingpong", SequenceMode::Pingpong}, {"onceReverse", SequenceMode::OnceReverse},
            {"loopReverse", SequenceMode::LoopReverse}, {"pingpongReverse", SequenceMode::PingpongReverse}};
        // Modes, start indices and delays are stored in lists parallel to the times. They apply
        // from a key onwards and are not blended, so no curves are read.
        SequenceTimeline timeline;
        timeline.slot = slot;
        timeline.attachment = target;
        for (element e : keys) {
            object k;
            if (!asObject(e, "sequence key", k) || !readTime(k, timeline.times)) return false;
            const std::string_view mode = string(k, "mode", "hold");
            const auto it = std::find_if(std::begin(modes), std::end(modes), [&](const auto& m) { return m.first == mode; });
            if (ok() && it == std::end(modes)) return fail("unknown sequence mode " + quote(mode));
            timeline.modes.push_back(it->second);
            timeline.indices.push_back(integer(k, "index", 0, 0, INT_MAX));
            timeline.delays.push_back(number(k, "delay", 0));
            if (!ok()) return false;
        }
        if (!timeline.times.empty()) animation.sequenceTimelines.push_back(std::move(timeline));
        return true;
    }

    bool readDeformTimeline(int slot, const VertexAttachment* target, array keys, Animation& animation) {
        DeformTimeline timeline;
        timeline.slot = slot;
        timeline.attachment = target;
        const size_t length = target->vertices.deformLength();
        // Each key is expanded to the attachment's full length, so a short key costs as much as a
        // long one. The product is charged before anything is allocated.
        if (!withinBudget(deformValueCount_ += length * keys.size(), SkeletonLimits::kDeformValues, "deform values")) {
            return false;
        }
        std::vector<double> numbers;
        const bool read = readCurveFrames(keys, 1, timeline.frames, [&](object k, float* values) {
            // The single channel is only a placeholder: the frames carry the times and a curve
            // from 0 to 1 that says how far to go from one key's offsets to the next.
            values[0] = 0;
            // Starts out as all zeros, so values a key does not mention mean no offset, and a key
            // without "vertices" is the undeformed shape.
            std::vector<float>& offsets = timeline.offsets.emplace_back(length, 0.0f);
            array vertices;
            if (!optionalArray(k, "vertices", vertices)) return;
            const int start = integer(k, "offset", 0, 0, INT_MAX);
            if (!ok() || !readNumbers(vertices, numbers)) return;
            // The start is tested first because length - start would wrap around if it were
            // larger. With length 8 and offset 6 two values fit and a third is refused.
            if (size_t(start) > length || numbers.size() > length - size_t(start)) {
                fail("deform key longer than its attachment");
                return;
            }
            // At length 8, offset 2 and three values, entries 2 to 4 are set and the other five
            // remain 0.
            for (size_t i = 0; i < numbers.size(); ++i) offsets[size_t(start) + i] = float(numbers[i]) * scale_;
        }, true);
        if (!read) return false;
        if (!timeline.frames.times.empty()) animation.deformTimelines.push_back(std::move(timeline));
        return true;
    }

    bool readDrawOrder(array keys, Animation& animation) {
        DrawOrderTimeline& timeline = animation.drawOrder;
        const size_t slotCount = data_->slots.size();
        // Each key may store a full list of slots, so slots times keys is limited before the first
        // one is built.
        if (!withinBudget(slotCount * keys.size(), SkeletonLimits::kDrawOrderValues, "draw order values")) return false;
        for (element e : keys) {
            object k;
            if (!asObject(e, "draw order key", k) || !readTime(k, timeline.times)) return false;
            // The entry is added together with the time, so the two lists stay equal in length;
            // left empty, it stands for the setup order.
            std::vector<int>& order = timeline.orders.emplace_back();
            array offsets;
            if (!optionalArray(k, "offsets", offsets)) {
                if (!ok()) return false;
                continue;  // back to the setup order
            }
            // Each listed slot moves by its offset; the others keep their relative order and
            // fill the remaining places.
            order.assign(slotCount, -1);
            std::vector<bool> moved(slotCount, false);
            for (element entry : offsets) {
                object change;
                if (!asObject(entry, "draw order offset", change)) return false;
                const int slot = slotNamed(requiredString(change, "slot", "draw order offset"));
                // Computed in 64 bits so that a huge offset cannot overflow before the range test.
                const long long position = (long long)slot + integer(change, "offset", 0);
                if (!ok()) return false;
                // Refuses a place outside the list, a place already taken and a slot listed twice.
                // The fill step below needs this: it leaves as many free places as there are
                // unmoved slots.
                if (position < 0 || position >= (long long)slotCount || order[size_t(position)] >= 0 || moved[size_t(slot)]) {
                    return fail("bad draw order offset");
                }
                order[size_t(position)] = slot;
                moved[size_t(slot)] = true;
            }
            // With four slots and slot 3 moved by -2, place 1 holds 3 and the free places take 0,
            // 1 and 2 in turn, giving 0, 3, 1, 2. `next` only moves forward and stays in range,
            // because free places and unmoved slots are equal in number.
            size_t next = 0;
            for (int& place : order) {
                if (place >= 0) continue;
                while (moved[next]) ++next;
                place = int(next++);
            }
        }
        return true;
    }

    bool readEventKeys(array keys, Animation& animation) {
        std::vector<float> times;
        for (element e : keys) {
            object k;
            if (!asObject(e, "event key", k)) return false;
            EventKey key;
            key.time = number(k, "time", 0);
            // The index is checked below before it is used to fetch the event's defaults.
            key.event = data_->findEvent(requiredString(k, "name", "event key"));
            if (!ok()) return false;
            if (key.event < 0) return fail("unknown event");
            if (key.time < 0) return fail("negative event time");
            const EventData& event = data_->events[size_t(key.event)];
            // A field missing from the key takes the value of the event itself, so a key may
            // consist of just a time and a name.
            key.intValue = integer(k, "int", event.intValue);
            key.floatValue = number(k, "float", event.floatValue);
            key.stringValue = std::string(string(k, "string", event.stringValue));
            key.volume = number(k, "volume", event.volume);
            key.balance = number(k, "balance", event.balance);
            if (!ok()) return false;
            animation.events.push_back(std::move(key));
        }
        // Event keys need not be in order in the file, so they are sorted here instead of being
        // refused as in readTime. Events at the same time keep the file's order.
        std::stable_sort(animation.events.begin(), animation.events.end(),
                         [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
        return true;
    }

    std::shared_ptr<const Atlas> atlas_;
    float scale_;
    // Created once the document has parsed and moved out on success; the readers above rely on it
    // being set.
    std::shared_ptr<SkeletonData> data_;
    std::string error_;
    bool absoluteCurves_ = false;
    std::vector<uint8_t> normalized_;  // per key of the timeline being read
    std::vector<PendingLinkedMesh> pending_;
    std::vector<std::string> skipped_;
    bool overBudget_ = false;
    // Running totals over the whole file, checked by withinBudget each time they grow.
    size_t constraintCount_ = 0, vertexCount_ = 0, influenceCount_ = 0, deformValueCount_ = 0;
    // "skin/slot/attachment" of each attachment left out, so that its timelines are left out too.
    std::set<std::string> skippedAttachments_;
    // The parts are joined by zero bytes, not slashes, so that a slash in a skin or attachment
    // name does not blur where one part ends.
    static std::string attachmentKey(std::string_view skin, int slot, std::string_view name) {
        std::string key(skin);
        key += '\0';
        key += std::to_string(slot);
        key += '\0';
        key += name;
        return key;
    }
};

}  // namespace

// Uses a fresh loader for the call, so nothing carries over from one document to the next. Writes
// nothing to the log; the caller decides what to do with the report.
std::shared_ptr<const SkeletonData> parseSkeletonData(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                                      float scale, SkeletonLoadReport& report) {
    return JsonLoader(std::move(atlas), scale).load(json, report);
}

std::shared_ptr<const SkeletonData> parseSkeletonData(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                                      float scale, std::string* error) {
    SkeletonLoadReport report;
    auto data = parseSkeletonData(json, std::move(atlas), scale, report);
    // The string is written only on failure and may be null; after a success it keeps its old
    // content. Skipped features are not passed on by this overload.
    if (!data && error) *error = report.error;
    return data;
}

void logSkeletonLoadReport(const SkeletonLoadReport& report, std::string_view name) {
    // A budget error is logged here with its numbers; other errors are left to the caller.
    if (report.overBudget) logLine("skeleton too large: \"" + std::string(name) + "\": " + report.error);
    if (!report.error.empty()) return;  // nothing of an unreadable file is shown
    for (const std::string& feature : report.skipped) {
        logLine("skeleton feature skipped: \"" + std::string(name) + "\": " + feature);
    }
}

std::shared_ptr<const SkeletonData> loadSkeletonDataFromMemory(std::string_view json, const std::string& name,
                                                               std::shared_ptr<const Atlas> atlas, float scale) {
    SkeletonLoadReport report;
    auto data = parseSkeletonData(json, std::move(atlas), scale, report);
    // The report is logged in either case, because a successful load may have skipped features
    // worth telling.
    logSkeletonLoadReport(report, name);
    if (!data) logAssetUnreadable(name);
    return data;
}

std::shared_ptr<const SkeletonData> loadSkeletonData(const std::string& file, std::shared_ptr<const Atlas> atlas,
                                                     float scale) {
    // The first layer's skeleton that parses; FileUtils logs a missing or broken one.
    std::shared_ptr<const SkeletonData> data;
    // The lambda's result tells the loader whether to accept this text; false rejects it, so that
    // another layer can be tried.
    FileUtils::getInstance()->loadFirstAccepted(file, FileUtils::AcceptText([&](std::string& text, const std::string&) {
        SkeletonLoadReport report;
        // The atlas is copied here, not moved, because the lambda may run again for another layer.
        // A failed attempt sets `data` to null, so nothing of a rejected layer is returned.
        data = parseSkeletonData(text, atlas, scale, report);
        logSkeletonLoadReport(report, file);
        return data != nullptr;
    }));
    return data;
}

}  // namespace engine::skeleton
