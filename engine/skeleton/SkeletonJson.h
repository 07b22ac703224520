#pragma once
// Loading skeleton data from the JSON export format, in both the 3.x layout (skins as an object,
// normalised curves, "angle" keys, "deform"/"ffd" sections) and the 4.x layout (skins as an
// array, curves in absolute units with one set of handles per value, "value" keys, "attachments"
// sections).
//
// Absent optional fields take the format's documented defaults; a field of the wrong JSON type,
// a name that refers to no bone, slot, skin, attachment, event or constraint, or an attachment
// whose atlas region does not exist makes the whole file fail. Attachment types that are not
// drawn here (paths, points, clipping) and constraint kinds other than IK are skipped.
#include <memory>
#include <string>
#include <string_view>

#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

namespace engine::skeleton {

// Reads skeleton data from JSON text. Positions, lengths, attachment sizes, vertex positions and
// translation keys are multiplied by `scale`. Region and mesh attachments take their texture
// region from `atlas`; without an atlas (null) they load with no region, which suits tools and
// tests that only pose bones. On failure returns null and, when `error` is given, says why.
// Logs nothing.
std::shared_ptr<const SkeletonData> parseSkeletonData(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                                      float scale = 1, std::string* error = nullptr);

// The same, logging `asset unreadable: "NAME"` once on failure.
std::shared_ptr<const SkeletonData> loadSkeletonDataFromMemory(std::string_view json, const std::string& name,
                                                               std::shared_ptr<const Atlas> atlas, float scale = 1);

// Reads the file through FileUtils, which logs `asset missing: "NAME"` when it is absent.
std::shared_ptr<const SkeletonData> loadSkeletonData(const std::string& file, std::shared_ptr<const Atlas> atlas,
                                                     float scale = 1);

}  // namespace engine::skeleton
