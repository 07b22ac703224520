#pragma once
// Placeholder skeletons: each skeleton of assets/skeletons.json becomes a Spine JSON file (the
// 3.7 layout: skins as an object, rotate keys as "angle"), a texture atlas in the page/region
// text format and its page, every attachment drawn like a manifest picture and packed into the
// page in shelves. What is written is loaded back with the engine's own atlas and skeleton
// loaders before it counts as done.
#include <optional>
#include <string>
#include <vector>

#include "Picture.h"
#include "render/Image.h"

namespace assetgen {

struct BoneDesign {
    std::string name, parent;  // parent "" for the root
    double x = 0, y = 0;
};

struct AttachmentDesign {
    std::string name;
    double x = 0, y = 0;  // centre, in the slot's bone space
    PictureDesign picture;  // width and height are the attachment's size
};

struct SlotDesign {
    std::string name, bone;
    bool visible = true;     // the setup pose's colour alpha: 1 or 0
    std::string attachment;  // shown in the setup pose; "" for none
    std::vector<AttachmentDesign> attachments;
};

struct KeyDesign {
    double time = 0;
    double a = 0, b = 0;                 // angle, or x and y
    std::optional<std::string> name;     // attachment keys: the attachment, or none
};

struct TimelineDesign {
    bool slot = false;        // a slot timeline (attachment) or a bone one
    std::string target;       // the bone or slot
    std::string type;         // rotate, translate, scale or attachment
    std::vector<KeyDesign> keys;
};

struct AnimationDesign {
    std::string name;
    double duration = 0;
    std::vector<TimelineDesign> timelines;
};

struct SkeletonDesign {
    std::string file, atlas, page;
    int pageWidth = 0, pageHeight = 0;
    std::vector<BoneDesign> bones;
    std::vector<SlotDesign> slots;
    std::vector<AnimationDesign> animations;  // in file order
    std::vector<std::string> previewHidden;  // props hidden in the previews, so the body shows
};

// Reads and checks skeletons.json: every bone, slot and attachment a timeline names exists,
// keys are in order, every timeline keys t = 0 and none goes past its animation's duration.
std::optional<std::vector<SkeletonDesign>> parseSkeletonDesigns(const std::string& json, std::string& error);

struct SkeletonFiles {
    std::string json, atlas, page;  // file contents
    engine::Image pageImage;        // the page as drawn
};

// Builds and verifies the three files of one skeleton. False, with `error`, when the regions
// do not fit the page or the engine's loaders reject what was written.
bool buildSkeleton(const SkeletonDesign& design, TextPainter& text, SkeletonFiles& out, std::string& error);

// The number of poses a preview row shows per animation.
constexpr int kPosesPerAnimation = 6;

// Renders the skeleton in its setup pose and each animation at kPosesPerAnimation moments,
// each fitted into a `cell` × `cell` picture; labels name the rows.
struct PreviewRow {
    std::vector<engine::Image> poses;
    std::vector<std::string> captions;  // one a pose
};
bool renderPreviews(const SkeletonDesign& design, const SkeletonFiles& files, int cell, std::vector<PreviewRow>& rows,
                    std::string& error);

}  // namespace assetgen
