/*
 * Samples an animation's timelines at a given time and blends the result into a skeleton's current
 * pose. apply() hands the timelines to the helpers, which find the key at or before the time, get
 * a target from it (through CurveFrames where values run between keys) and move the pose towards
 * that target by alpha. Since the pose is both input and output, animations applied one after
 * another build on each other. Before a timeline's first key the target is the setup pose, or the
 * value is left alone, as the caller chooses. Key times must be in ascending order, because keys
 * are found by binary search.
 */
#include "skeleton/Animation.h"

#include <algorithm>
#include <cmath>

#include "skeleton/Skeleton.h"

namespace engine::skeleton {

namespace {

// One coordinate of a cubic Bézier at parameter s.
double bezierPoint(double p0, double p1, double p2, double p3, double s) {
    // The weights always add up to 1, and the ends are exact: s = 0 gives p0 and s = 1 gives p3.
    // At s = 0.5 it is (p0 + 3 p1 + 3 p2 + p3) / 8.
    const double r = 1 - s;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

// The curve parameter at which the time coordinate reaches `time`. The loader keeps the
// handles' times inside the segment, so time grows with s and there is exactly one answer:
// Newton steps on the cubic in power form, kept inside a shrinking bracket so that a flat
// stretch cannot throw them out. The answer is good to a millionth of the segment, well past
// what a float pose shows.
double solveBezierTime(double t0, double t1, double t2, double t3, double time) {
    // Times are taken relative to t0, so the cubic has no constant term. For 0, 0, 1, 1 this gives
    // c = 0, b = 3, a = -2, that is 3s² - 2s³.
    const double span = t3 - t0;
    const double c = 3 * (t1 - t0), b = 3 * (t2 - 2 * t1 + t0), a = span - c - b;
    const double target = time - t0, tolerance = 1e-6 * span;
    // The first guess is the straight-line share of the segment. In the example above, time 0.25
    // starts at s = 0.25 with error -0.09375 and slope 1.125, so the next s is about 0.333.
    double lo = 0, hi = 1, s = target / span;
    for (int i = 0; i < 32; ++i) {
        const double error = ((a * s + b) * s + c) * s - target;
        if (std::fabs(error) <= tolerance) break;
        // Time grows with s, so a positive error means the answer lies below s, and a negative one
        // above.
        if (error > 0) hi = s;
        else lo = s;
        const double slope = (3 * a * s + 2 * b) * s + c;
        // A slope that is not positive gives -1, which lies outside the bracket and so leads to
        // halving it. The negated test below also sends a NaN that way.
        double next = slope > 0 ? s - error / slope : -1;
        if (!(next > lo && next < hi)) next = (lo + hi) / 2;
        s = next;
    }
    return s;
}

// Full alpha returns `to` itself, so the result is exact and free of the rounding in from + (to -
// from).
float lerp(float from, float to, float alpha) { return alpha >= 1 ? to : from + (to - from) * alpha; }

// Turns the short way round: from 350 to 10 the difference of -340 becomes +20, so half alpha
// gives 360. The result is not wrapped into a fixed range, and at full alpha `to` is returned as
// it stands.
float lerpAngle(float from, float to, float alpha) {
    if (alpha >= 1) return to;
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180) delta -= 360;
    else if (delta < -180) delta += 360;
    return from + delta * alpha;
}

// The key at or before `time` in a list of key times, or -1.
int keyIndex(const std::vector<float>& times, float time) {
    // upper_bound finds the first key later than `time`, so of several keys at the same time the
    // last one wins: times 0, 1, 1 at time 1 give index 2. Past the end it stays on the last key.
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    return int(it - times.begin()) - 1;
}

// The value a bone timeline's channel has when it is not keyed: the setup pose unchanged.
float neutralValue(BoneProperty property) {
    // Scale keys multiply the setup value and the others are added to it, hence 1 and 0.
    switch (property) {
        case BoneProperty::Scale:
        case BoneProperty::ScaleX:
        case BoneProperty::ScaleY: return 1;
        default: return 0;
    }
}

// Bone keys are relative to the setup pose. With a setup rotation of 30 and a key of 20 the target
// is 50; a bone now at 30 and alpha 0.5 ends at 40.
void applyBone(const BoneTimeline& timeline, Skeleton& skeleton, float time, float alpha, bool setupBefore) {
    const int key = timeline.frames.keyAt(time);
    if (key < 0 && !setupBefore) return;
    Bone& bone = skeleton.getBones()[size_t(timeline.bone)];
    const BoneData& setup = *bone.data;
    // Channels count within the timeline, not by axis: a timeline for Y alone keeps its values in
    // channel 0, while the two-axis ones have Y in channel 1.
    auto channel = [&](int c) {
        return key < 0 ? neutralValue(timeline.property) : timeline.frames.valueAt(key, c, time);
    };
    switch (timeline.property) {
        case BoneProperty::Rotate:
            // Only rotation goes the short way round; shear angles below are blended as plain
            // numbers.
            bone.rotation = lerpAngle(bone.rotation, setup.rotation + channel(0), alpha);
            break;
        case BoneProperty::Translate:
            bone.x = lerp(bone.x, setup.x + channel(0), alpha);
            bone.y = lerp(bone.y, setup.y + channel(1), alpha);
            break;
        case BoneProperty::TranslateX: bone.x = lerp(bone.x, setup.x + channel(0), alpha); break;
        case BoneProperty::TranslateY: bone.y = lerp(bone.y, setup.y + channel(0), alpha); break;
        case BoneProperty::Scale:
            bone.scaleX = lerp(bone.scaleX, setup.scaleX * channel(0), alpha);
            bone.scaleY = lerp(bone.scaleY, setup.scaleY * channel(1), alpha);
            break;
        case BoneProperty::ScaleX: bone.scaleX = lerp(bone.scaleX, setup.scaleX * channel(0), alpha); break;
        case BoneProperty::ScaleY: bone.scaleY = lerp(bone.scaleY, setup.scaleY * channel(0), alpha); break;
        case BoneProperty::Shear:
            bone.shearX = lerp(bone.shearX, setup.shearX + channel(0), alpha);
            bone.shearY = lerp(bone.shearY, setup.shearY + channel(1), alpha);
            break;
        case BoneProperty::ShearX: bone.shearX = lerp(bone.shearX, setup.shearX + channel(0), alpha); break;
        case BoneProperty::ShearY: bone.shearY = lerp(bone.shearY, setup.shearY + channel(0), alpha); break;
    }
}

// Unlike bone keys, colour keys hold the colour itself, so the setup colour serves only before the
// first key.
void applyColor(const SlotColorTimeline& timeline, Skeleton& skeleton, float time, float alpha, bool setupBefore) {
    const int key = timeline.frames.keyAt(time);
    if (key < 0 && !setupBefore) return;
    Slot& slot = skeleton.getSlots()[size_t(timeline.slot)];
    const Color4F& setup = slot.data->color;
    const float setupChannels[4] = {setup.r, setup.g, setup.b, setup.a};
    float* channels[4] = {&slot.color.r, &slot.color.g, &slot.color.b, &slot.color.a};
    // `first` maps timeline channels to colour channels: an alpha timeline's channel 0 goes to
    // colour channel 3. Channels outside the range keep their value, so separate RGB and alpha
    // timelines can drive one slot.
    int first = 0, count = 4;
    if (timeline.property == ColorProperty::RGB) count = 3;
    else if (timeline.property == ColorProperty::Alpha) { first = 3; count = 1; }
    for (int c = 0; c < count; ++c) {
        const float target = key < 0 ? setupChannels[first + c] : timeline.frames.valueAt(key, c, time);
        *channels[first + c] = lerp(*channels[first + c], target, alpha);
    }
}

// Attachments cannot be blended, so the switch happens at once whatever the alpha. An empty name,
// in a key or in the setup pose, hides the slot's attachment.
void applyAttachment(const AttachmentTimeline& timeline, Skeleton& skeleton, float time, bool setupBefore) {
    const int key = keyIndex(timeline.times, time);
    if (key < 0 && !setupBefore) return;
    Slot& slot = skeleton.getSlots()[size_t(timeline.slot)];
    const std::string& name = key < 0 ? slot.data->attachmentName : timeline.names[size_t(key)];
    if (name.empty()) {
        slot.setAttachment(nullptr);
        return;
    }
    // Already showing it: setSkin keeps shown attachments in step with the skin.
    if (slot.attachment && slot.attachment->name == name) return;
    slot.setAttachment(skeleton.getAttachment(slot.data->index, name));
}

// Works only while the slot shows an attachment whose deformSource() is the timeline's; otherwise
// the offsets would belong to other vertices. Regions must be turned away before the cast to
// VertexAttachment.
void applyDeform(const DeformTimeline& timeline, Skeleton& skeleton, float time, float alpha, bool setupBefore) {
    Slot& slot = skeleton.getSlots()[size_t(timeline.slot)];
    if (!slot.attachment || slot.attachment->type == AttachmentType::Region) return;
    if (static_cast<const VertexAttachment*>(slot.attachment)->deformSource() != timeline.attachment) return;
    const int key = timeline.frames.keyAt(time);
    if (key < 0) {
        if (setupBefore) slot.deform.clear();
        return;
    }
    // Both keys' lists must have the same length, as `to` is indexed by the length of `from`.
    const std::vector<float>& from = timeline.offsets[size_t(key)];
    const size_t length = from.size();
    const bool last = size_t(key) + 1 >= timeline.offsets.size();
    const std::vector<float>& to = last ? from : timeline.offsets[size_t(key) + 1];
    // Interpolating from 0 to 1 yields the curve's progress, which all offsets then share: at
    // 0.25, an offset going from 4 to 8 is 5. On the last key it is 0, which holds that key's
    // offsets.
    const float percent = last ? 0 : timeline.frames.interpolate(key, 0, time, 0, 1);
    // A list of another length does not fit these vertices, so blending starts from zero offsets.
    // A list of the right length is kept, since it is what alpha blends from.
    if (slot.deform.size() != length) slot.deform.assign(length, 0);
    for (size_t i = 0; i < length; ++i) {
        const float target = from[i] + (to[i] - from[i]) * percent;
        slot.deform[i] = lerp(slot.deform[i], target, alpha);
    }
}

// The order is replaced as a whole, with no blending. An empty keyed order stands for the setup
// order, slots 0, 1, 2 and so on, which is also what applies before the first key.
void applyDrawOrder(const DrawOrderTimeline& timeline, Skeleton& skeleton, float time, bool setupBefore) {
    const int key = keyIndex(timeline.times, time);
    if (key < 0 && !setupBefore) return;
    std::vector<int>& order = skeleton.getDrawOrder();
    const std::vector<int>* keyed = key < 0 ? nullptr : &timeline.orders[size_t(key)];
    if (keyed && !keyed->empty()) {
        order = *keyed;
        return;
    }
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
}

// Mix and softness are blended, but the three flags cannot be: they take the key's or setup's
// value at any alpha, even a small one.
void applyIk(const IkTimeline& timeline, Skeleton& skeleton, float time, float alpha, bool setupBefore) {
    const int key = timeline.frames.keyAt(time);
    if (key < 0 && !setupBefore) return;
    IkConstraint& ik = skeleton.getIkConstraints()[size_t(timeline.constraint)];
    if (key < 0) {
        ik.mix = lerp(ik.mix, ik.data->mix, alpha);
        ik.softness = lerp(ik.softness, ik.data->softness, alpha);
        ik.bendPositive = ik.data->bendPositive;
        ik.stretch = ik.data->stretch;
        ik.compress = ik.data->compress;
        return;
    }
    ik.mix = lerp(ik.mix, timeline.frames.valueAt(key, 0, time), alpha);
    ik.softness = lerp(ik.softness, timeline.frames.valueAt(key, 1, time), alpha);
    ik.bendPositive = timeline.bendPositive[size_t(key)] != 0;
    ik.stretch = timeline.stretch[size_t(key)] != 0;
    ik.compress = timeline.compress[size_t(key)] != 0;
}

void applyTransformMixes(const TransformTimeline& timeline, Skeleton& skeleton, float time, float alpha, bool setupBefore) {
    const int key = timeline.frames.keyAt(time);
    if (key < 0 && !setupBefore) return;
    TransformConstraint& c = skeleton.getTransformConstraints()[size_t(timeline.constraint)];
    const TransformConstraintData& d = *c.data;
    // The position in this array is the channel number in the timeline, so this list, `setup`
    // below and the stored key values must keep the same order.
    float* mixes[6] = {&c.mixRotate, &c.mixX, &c.mixY, &c.mixScaleX, &c.mixScaleY, &c.mixShearY};
    const float setup[6] = {d.mixRotate, d.mixX, d.mixY, d.mixScaleX, d.mixScaleY, d.mixShearY};
    for (int i = 0; i < 6; ++i) {
        const float value = key < 0 ? setup[i] : timeline.frames.valueAt(key, i, time);
        *mixes[i] = lerp(*mixes[i], value, alpha);
    }
}

void applyPathKeys(const PathTimeline& timeline, Skeleton& skeleton, float time, float alpha, bool setupBefore) {
    const int key = timeline.frames.keyAt(time);
    if (key < 0 && !setupBefore) return;
    PathConstraint& c = skeleton.getPathConstraints()[size_t(timeline.constraint)];
    const PathConstraintData& d = *c.data;
    // Reads the timeline only when there is a key; with key -1, valueAt() would index outside its
    // values.
    auto set = [&](float& value, int channel, float setup) {
        value = lerp(value, key < 0 ? setup : timeline.frames.valueAt(key, channel, time), alpha);
    };
    switch (timeline.property) {
        case PathProperty::Position: set(c.position, 0, d.position); break;
        case PathProperty::Spacing: set(c.spacing, 0, d.spacing); break;
        case PathProperty::Mix:
            set(c.mixRotate, 0, d.mixRotate);
            set(c.mixX, 1, d.mixX);
            set(c.mixY, 2, d.mixY);
            break;
    }
}

// The type decides which cast is valid. An attachment of another type, or one without a sequence,
// counts 0 frames, and applySequence() then leaves the slot alone.
size_t sequenceFrames(const Attachment* a) {
    if (a->type == AttachmentType::Region) {
        const auto& s = static_cast<const RegionAttachment*>(a)->sequence;
        return s ? s->frames() : 0;
    }
    if (a->type == AttachmentType::Mesh) {
        const auto& s = static_cast<const MeshAttachment*>(a)->sequence;
        return s ? s->frames() : 0;
    }
    return 0;
}

// The frame shown `elapsed` seconds after a key: from its index, one frame per delay, played
// as the mode says.
int sequenceFrame(SequenceMode mode, int index, float delay, float elapsed, int count) {
    // The small addition makes up for float rounding at a frame's boundary: a quotient of 2.99995
    // counts as 3 steps. A delay of zero or less stays on the key's own frame and avoids the
    // division.
    const int steps = delay > 0 ? int(std::floor(elapsed / delay + 1e-4f)) : 0;
    const long long n = (long long)index + steps;
    const long long bounce = 2LL * count - 2;  // a ping-pong's period
    // With 4 frames the period is 6 and the frames run 0 1 2 3 2 1: step 4 gives 6 - 4 = 2. A
    // single frame has period 0 and is answered before the remainder is taken.
    auto pingpong = [&](long long i) { return bounce <= 0 ? 0 : (i %= bounce, i >= count ? bounce - i : i); };
    long long frame = index;
    // With 4 frames and n = 5, Once gives 3, Loop 1, Pingpong 1, OnceReverse 0, LoopReverse 2 and
    // PingpongReverse 2. The reverse modes mirror the forward result, so index 0 starts them at
    // the last frame.
    switch (mode) {
        case SequenceMode::Hold: frame = index; break;
        case SequenceMode::Once: frame = std::min<long long>(n, count - 1); break;
        case SequenceMode::Loop: frame = n % count; break;
        case SequenceMode::Pingpong: frame = pingpong(n); break;
        case SequenceMode::OnceReverse: frame = std::max<long long>(count - 1 - n, 0); break;
        case SequenceMode::LoopReverse: frame = count - 1 - n % count; break;
        case SequenceMode::PingpongReverse: frame = count - 1 - pingpong(n); break;
    }
    // Guards against a key whose index lies outside the sequence, which Hold would pass straight
    // through. `count` must be at least 1, here and for the remainders above.
    return int(std::clamp<long long>(frame, 0, count - 1));
}

// The attachment must be the very object the timeline was made for, not merely one of the same
// name. Before the first key the index becomes -1, a value sequenceFrame() never returns.
void applySequence(const SequenceTimeline& timeline, Skeleton& skeleton, float time, bool setupBefore) {
    Slot& slot = skeleton.getSlots()[size_t(timeline.slot)];
    if (slot.attachment != timeline.attachment) return;
    const int count = int(sequenceFrames(slot.attachment));
    if (count == 0) return;
    const int key = keyIndex(timeline.times, time);
    if (key < 0) {
        if (setupBefore) slot.sequenceIndex = -1;
        return;
    }
    const size_t k = size_t(key);
    // Time is measured from the key and not from the animation's start, so a new key restarts the
    // count at its own index.
    slot.sequenceIndex = sequenceFrame(timeline.modes[k], timeline.indices[k], timeline.delays[k], time - timeline.times[k], count);
}

// An inherit mode is a choice, not an amount, so it switches at the key regardless of alpha.
void applyInherit(const InheritTimeline& timeline, Skeleton& skeleton, float time, bool setupBefore) {
    Bone& bone = skeleton.getBones()[size_t(timeline.bone)];
    const int key = keyIndex(timeline.times, time);
    if (key < 0) {
        if (setupBefore) bone.inherit = bone.data->inherit;
        return;
    }
    bone.inherit = Inherit(timeline.modes[size_t(key)]);
}

}  // namespace

int CurveFrames::keyAt(float time) const { return keyIndex(times, time); }

// The caller supplies the end values, so one curve can drive stored channels as well as the 0 to 1
// progress of a deform. `key` must not be negative and should come from keyAt() for the same time.
// The last key has no segment after it and holds `from`.
float CurveFrames::interpolate(int key, int channel, float time, float from, float to) const {
    const size_t k = size_t(key);
    if (k + 1 >= times.size()) return from;
    const float t0 = times[k], t1 = times[k + 1];
    switch (curves[k]) {
        case CurveType::Stepped: return from;
        // keyAt() picks the last of equal times, so t1 is later than `time` and the divisor is not
        // zero. Between keys at 1 and 3 with values 10 and 30, time 1.5 gives 15.
        case CurveType::Linear: return from + (to - from) * ((time - t0) / (t1 - t0));
        case CurveType::Bezier: {
            // Handles are stored key by key, channel by channel, and stepped or linear keys take
            // up places too: with 2 channels, key 3, channel 1 is entry 7.
            const BezierHandles& h = handles[k * size_t(channels) + size_t(channel)];
            // Two stages: the handles' times give the curve parameter for `time`, then their
            // values are evaluated at that parameter. Using the plain time share instead would
            // distort the easing.
            const double s = solveBezierTime(t0, h.cx1, h.cx2, t1, time);
            return float(bezierPoint(from, h.cy1, h.cy2, to, s));
        }
    }
    return from;
}

// Values are interleaved like the handles: with 2 channels, key 3, channel 1 reads entry 7 and its
// successor entry 9. On the last key `to` repeats `from`, so nothing is read past the end.
float CurveFrames::valueAt(int key, int channel, float time) const {
    const size_t k = size_t(key), c = size_t(channel), n = size_t(channels);
    const float from = values[k * n + c];
    const float to = k + 1 < times.size() ? values[(k + 1) * n + c] : from;
    return interpolate(key, channel, time, from, to);
}

// Attachment keys must run before deform keys, because applyDeform() checks what the slot shows.
// Attachments, sequences, inherit modes and draw order get no alpha and switch outright.
void Animation::apply(Skeleton& skeleton, float time, float alpha, bool setupBeforeFirstKey) const {
    if (&skeleton.getData() != owner) return;  // timelines index another skeleton's bones
    for (const auto& t : boneTimelines) applyBone(t, skeleton, time, alpha, setupBeforeFirstKey);
    for (const auto& t : colorTimelines) applyColor(t, skeleton, time, alpha, setupBeforeFirstKey);
    for (const auto& t : attachmentTimelines) applyAttachment(t, skeleton, time, setupBeforeFirstKey);
    for (const auto& t : deformTimelines) applyDeform(t, skeleton, time, alpha, setupBeforeFirstKey);
    for (const auto& t : ikTimelines) applyIk(t, skeleton, time, alpha, setupBeforeFirstKey);
    for (const auto& t : transformTimelines) applyTransformMixes(t, skeleton, time, alpha, setupBeforeFirstKey);
    for (const auto& t : pathTimelines) applyPathKeys(t, skeleton, time, alpha, setupBeforeFirstKey);
    // After the attachment keys, so a key showing the attachment also picks its frame.
    for (const auto& t : sequenceTimelines) applySequence(t, skeleton, time, setupBeforeFirstKey);
    for (const auto& t : inheritTimelines) applyInherit(t, skeleton, time, setupBeforeFirstKey);
    // Without this test, an animation with no draw order keys would find key -1 and, with
    // setupBeforeFirstKey, put back the setup order over one set by another animation.
    if (!drawOrder.times.empty()) applyDrawOrder(drawOrder, skeleton, time, setupBeforeFirstKey);
}

// Takes events later than `after` and up to and including `upTo`, so calls for 0 to 0.5 and 0.5 to
// 1 report an event at 0.5 once. One at time 0 needs a negative `after`. If `upTo` is before
// `after` nothing is added, so a loop's wrap takes two calls. `out` is appended to, and its
// pointers hold only while `events` is unchanged.
void Animation::collectEvents(float after, float upTo, std::vector<const EventKey*>& out) const {
    auto it = std::upper_bound(events.begin(), events.end(), after,
                               [](float t, const EventKey& e) { return t < e.time; });
    for (; it != events.end() && it->time <= upTo; ++it) out.push_back(&*it);
}

// Must be run again after timelines or events change, as nothing else here updates `duration`. It
// looks only at the last entry of each list, which is the latest because they are sorted; an
// animation without keys or events lasts 0.
void Animation::computeDuration() {
    float end = 0;
    auto last = [&end](const std::vector<float>& times) {
        if (!times.empty()) end = std::max(end, times.back());
    };
    for (const auto& t : boneTimelines) last(t.frames.times);
    for (const auto& t : colorTimelines) last(t.frames.times);
    for (const auto& t : attachmentTimelines) last(t.times);
    for (const auto& t : deformTimelines) last(t.frames.times);
    for (const auto& t : ikTimelines) last(t.frames.times);
    for (const auto& t : transformTimelines) last(t.frames.times);
    for (const auto& t : pathTimelines) last(t.frames.times);
    for (const auto& t : sequenceTimelines) last(t.times);
    for (const auto& t : inheritTimelines) last(t.times);
    last(drawOrder.times);
    if (!events.empty()) end = std::max(end, events.back().time);
    duration = end;
}

}  // namespace engine::skeleton
