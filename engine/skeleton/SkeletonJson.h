#pragma once
// Loading skeleton data from the JSON export format, in both the 3.x layout (skins as an object,
// normalised curves, "angle" keys, "deform"/"ffd" sections) and the 4.x layout (skins as an
// array, curves in absolute units with one set of handles per value, "value" keys, "attachments"
// sections).
//
// Absent optional fields take the format's documented defaults; a field of the wrong JSON type,
// a name that refers to no bone, slot, skin, attachment, event or constraint, or an attachment
// whose atlas region does not exist makes the whole file fail. What the runtime does not know
// (a section, constraint kind, attachment type or timeline it has no use for) is skipped and
// named in the load report; the rest loads.
//
// A file larger than the runtime's budgets (bones, slots, skins, constraints, vertices, keys)
// is refused whole: such a file is hostile or broken, and would cost memory and frame time
// without bound.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

namespace engine::skeleton {

// The budgets a skeleton file must keep within.
struct SkeletonLimits {
    static constexpr size_t kBones = 4096;
    static constexpr size_t kSlots = 4096;
    static constexpr size_t kSkins = 1024;
    static constexpr size_t kSkinSlots = size_t(1) << 20;   // skins × slots: each skin keeps a table per slot
    static constexpr size_t kConstraints = 1024;            // IK, transform, path and physics together
    static constexpr size_t kVertices = size_t(1) << 18;    // of every attachment in every skin
    static constexpr size_t kInfluences = size_t(1) << 20;  // bone weights of every weighted vertex
    static constexpr size_t kDeformValues = size_t(1) << 24;   // floats held by every deform key
    static constexpr size_t kDrawOrderValues = size_t(1) << 22;  // slot indices held by every draw-order key
    static constexpr size_t kSequenceFrames = 1024;         // frames of one image sequence
};

// What loading a file found besides the data itself.
struct SkeletonLoadReport {
    std::string error;                 // why nothing was loaded; "" when the file loaded
    bool overBudget = false;           // the file broke one of SkeletonLimits
    std::vector<std::string> skipped;  // each feature left out, once ("path constraints")
};

// Writes the report's lines for the file `name`: a refused file's budget, and one line per
// skipped feature (`skeleton feature skipped: "NAME": FEATURE`). Damage is reported by the
// caller's usual `asset unreadable` line.
void logSkeletonLoadReport(const SkeletonLoadReport& report, std::string_view name);

// Reads skeleton data from JSON text. Positions, lengths, attachment sizes, vertex positions and
// translation keys are multiplied by `scale`. Region and mesh attachments take their texture
// region from `atlas`; without an atlas (null) they load with no region, which suits tools and
// tests that only pose bones. On failure returns null and, when `error` is given, says why.
// Logs nothing.
std::shared_ptr<const SkeletonData> parseSkeletonData(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                                      float scale = 1, std::string* error = nullptr);
// The same, with the whole report.
std::shared_ptr<const SkeletonData> parseSkeletonData(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                                      float scale, SkeletonLoadReport& report);

// The same, logging `asset unreadable: "NAME"` once on failure, and the report's lines.
std::shared_ptr<const SkeletonData> loadSkeletonDataFromMemory(std::string_view json, const std::string& name,
                                                               std::shared_ptr<const Atlas> atlas, float scale = 1);

// Reads the file through FileUtils, which logs `asset missing: "NAME"` when it is absent.
std::shared_ptr<const SkeletonData> loadSkeletonData(const std::string& file, std::shared_ptr<const Atlas> atlas,
                                                     float scale = 1);

}  // namespace engine::skeleton
