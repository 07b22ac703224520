#pragma once
// Animations: keyed timelines for bones, slots, draw order, mesh deformation, IK constraints and
// events, and the curves between their keys.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::skeleton {

class Skeleton;
struct SkeletonData;
struct VertexAttachment;
struct Attachment;

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

// A cubic Bézier segment between two keys, its control points in absolute units: time in
// seconds, value in the channel's own units (0..1 for deform keys, which blend whole arrays).
struct BezierHandles {
    float cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
};

// Keys of one or more float channels. The curve of key i shapes the segment from key i to key
// i + 1; it is shared by all channels in type, with handles per channel.
struct CurveFrames {
    int channels = 1;
    std::vector<float> times;
    std::vector<float> values;             // times.size() * channels
    std::vector<CurveType> curves;         // one per key
    std::vector<BezierHandles> handles;    // times.size() * channels

    size_t size() const { return times.size(); }
    // The last key at or before `time`, or -1 when `time` is before the first key.
    int keyAt(float time) const;
    // The value of `channel` at `time`, with key = keyAt(time) >= 0, going from `from` at that key
    // to `to` at the next one.
    float interpolate(int key, int channel, float time, float from, float to) const;
    // The channel's own values.
    float valueAt(int key, int channel, float time) const;
};

// Which part of the bone's pose a bone timeline keys. Rotation, translation and shear are added
// to the setup pose; scale multiplies it.
enum class BoneProperty : uint8_t {
    Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY
};

struct BoneTimeline {
    int bone = 0;
    BoneProperty property = BoneProperty::Rotate;
    CurveFrames frames;
};

// Slot colour keys: all four channels, the three colour channels, or alpha alone.
enum class ColorProperty : uint8_t { RGBA, RGB, Alpha };

struct SlotColorTimeline {
    int slot = 0;
    ColorProperty property = ColorProperty::RGBA;
    CurveFrames frames;
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<std::string> names;  // "" shows nothing
};

// Offsets added to a mesh's (or bounding box's) vertex values, blended between keys.
struct DeformTimeline {
    int slot = 0;
    const VertexAttachment* attachment = nullptr;
    CurveFrames frames;                       // one channel: the blend between two keys, 0..1
    std::vector<std::vector<float>> offsets;  // per key, deformLength() floats
};

struct DrawOrderTimeline {
    std::vector<float> times;
    // Per key, the slot index drawn at each position; empty for the setup order.
    std::vector<std::vector<int>> orders;
};

struct EventKey {
    float time = 0;
    int event = 0;  // index into SkeletonData::events
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
};

struct IkTimeline {
    int constraint = 0;
    CurveFrames frames;  // channels: mix, softness
    std::vector<uint8_t> bendPositive, stretch, compress;  // one per key, held until the next
};

// Transform constraint mixes, six channels: rotate, x, y, scaleX, scaleY, shearY.
struct TransformTimeline {
    int constraint = 0;
    CurveFrames frames;
};

// Path constraint keys: the position, the spacing (one channel each) or the mixes (three:
// rotate, x, y).
enum class PathProperty : uint8_t { Position, Spacing, Mix };

struct PathTimeline {
    int constraint = 0;
    PathProperty property = PathProperty::Position;
    CurveFrames frames;
};

// How a sequence key plays the frames from its index on, one per `delay` seconds.
enum class SequenceMode : uint8_t { Hold, Once, Loop, Pingpong, OnceReverse, LoopReverse, PingpongReverse };

struct SequenceTimeline {
    int slot = 0;
    const Attachment* attachment = nullptr;  // keys apply while the slot shows it
    std::vector<float> times;
    std::vector<SequenceMode> modes;
    std::vector<int> indices;
    std::vector<float> delays;
};

// Keys that switch a bone's inheritance, held until the next key.
struct InheritTimeline {
    int bone = 0;
    std::vector<float> times;
    std::vector<uint8_t> modes;  // Inherit values
};

class Animation {
public:
    std::string name;
    float duration = 0;  // the time of the last key of any timeline
    const SkeletonData* owner = nullptr;  // the data whose bones and slots the timelines index

    std::vector<BoneTimeline> boneTimelines;
    std::vector<SlotColorTimeline> colorTimelines;
    std::vector<AttachmentTimeline> attachmentTimelines;
    std::vector<DeformTimeline> deformTimelines;
    std::vector<IkTimeline> ikTimelines;
    std::vector<TransformTimeline> transformTimelines;
    std::vector<PathTimeline> pathTimelines;
    std::vector<SequenceTimeline> sequenceTimelines;
    std::vector<InheritTimeline> inheritTimelines;
    DrawOrderTimeline drawOrder;    // no keys: the animation leaves the draw order alone
    std::vector<EventKey> events;   // sorted by time

    // Poses the skeleton (which must be of the owner's data, else nothing happens) at `time`
    // seconds into the animation. With alpha 1 keyed properties
    // take the keyed value; below 1 they move that far from their current value towards it
    // (attachments and draw order switch at once either way). Before a timeline's first key the
    // property goes back to its setup value when `setupBeforeFirstKey`, else is left alone.
    void apply(Skeleton& skeleton, float time, float alpha, bool setupBeforeFirstKey) const;

    // Appends the events with after < time <= upTo; an event at time 0 counts as in range when
    // after < 0.
    void collectEvents(float after, float upTo, std::vector<const EventKey*>& out) const;

    // Works out `duration` from the keys.
    void computeDuration();
};

}  // namespace engine::skeleton
