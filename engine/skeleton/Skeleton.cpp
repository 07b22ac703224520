/*
 * Poses a skeleton: turns local bone values into world transforms, lets constraints adjust them,
 * and places attachment vertices in the world. updateWorldTransform copies the local pose into
 * applied values, computes the bones parent first and then runs the constraints, so what IK,
 * transform and physics constraints change leaves the local pose alone. Code that edits a bone's
 * world axes has to call updateAppliedTransform before updateSubtree, which rebuilds the bone from
 * its applied values. The bone list must hold parents before children. Skins decide which bones
 * and constraints are active, and update only stores time that physics spends in the next
 * updateWorldTransform.
 */
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace engine::skeleton {

namespace {

// Lengths and scales below this count as zero. Determinants are compared with its square, being
// products of two lengths.
constexpr float kEpsilon = 1e-5f;

// An angle in degrees brought into [-180, 180].
float wrapDegrees(float degrees) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 190
    // becomes -170 and 540 becomes 180.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) degrees -= 360;
    else if (degrees < -180) degrees += 360;
    return degrees;
}

float angleDegrees(float y, float x) { return radiansToDegrees(std::atan2(y, x)); }

}  // namespace

// The pairs (a, c) and (b, d) are the bone's x and y axes in world space: their direction gives
// the rotation and their length the scale. A length has no sign, so mirroring does not show in the
// scales.
float Bone::getWorldRotationX() const { return angleDegrees(c, a); }
float Bone::getWorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::getWorldScaleY() const { return std::sqrt(b * b + d * d); }

// Resets the local pose only. World and applied values stay as they were until the next
// updateWorldTransform.
void Bone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
    inherit = data->inherit;
}

void Slot::setAttachment(const Attachment* a) {
    // Setting the attachment already shown keeps its deformation and sequence frame. A real change
    // drops both, because deform offsets belong to the vertices they were made for.
    if (a == attachment) return;
    attachment = a;
    deform.clear();
    sequenceIndex = -1;
}

void Slot::setToSetupPose(const Skeleton& skeleton) {
    color = data->color;
    setAttachment(data->attachmentName.empty()
                      ? nullptr
                      : skeleton.getAttachment(data->index, data->attachmentName));
    // Needed besides setAttachment, which returns early and clears nothing when the slot already
    // shows its setup attachment.
    deform.clear();
    sequenceIndex = -1;
}

// Creates one runtime object per data entry at the same index, so indices stored in the data work
// directly on these arrays. The plain `data` pointers stay valid because data_ shares ownership of
// what they point into. The active flags and the setup pose have to be in place before the final
// world update, which reads both.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.resize(data_->bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i].data = &data_->bones[i];
        bones_[i].parent = data_->bones[i].parent;
    }
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    ik_.resize(data_->ikConstraints.size());
    for (size_t i = 0; i < ik_.size(); ++i) ik_[i].data = &data_->ikConstraints[i];
    transform_.resize(data_->transformConstraints.size());
    for (size_t i = 0; i < transform_.size(); ++i) transform_[i].data = &data_->transformConstraints[i];
    path_.resize(data_->pathConstraints.size());
    for (size_t i = 0; i < path_.size(); ++i) path_[i].data = &data_->pathConstraints[i];
    physics_.resize(data_->physicsConstraints.size());
    for (size_t i = 0; i < physics_.size(); ++i) {
        physics_[i].data = &data_->physicsConstraints[i];
        physics_[i].mix = physics_[i].data->mix;
    }
    // Scratch flags for updateSubtree, sized once so that its passes need not allocate.
    dirty_.resize(bones_.size());
    updateActive();
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(std::string_view name) {
    const int i = data_->findBone(name);
    // An unknown name comes back from the data as a negative index and becomes null, here and in
    // the finders below. The pointer refers to this skeleton's own element and must not outlive
    // it.
    return i < 0 ? nullptr : &bones_[size_t(i)];
}

Slot* Skeleton::findSlot(std::string_view name) {
    const int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[size_t(i)];
}

IkConstraint* Skeleton::findIkConstraint(std::string_view name) {
    const int i = data_->findIkConstraint(name);
    return i < 0 ? nullptr : &ik_[size_t(i)];
}

PathConstraint* Skeleton::findPathConstraint(std::string_view name) {
    const int i = data_->findPathConstraint(name);
    return i < 0 ? nullptr : &path_[size_t(i)];
}

TransformConstraint* Skeleton::findTransformConstraint(std::string_view name) {
    const int i = data_->findTransformConstraint(name);
    return i < 0 ? nullptr : &transform_[size_t(i)];
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : bones_) bone.setToSetupPose();
    for (IkConstraint& ik : ik_) {
        ik.mix = ik.data->mix;
        ik.softness = ik.data->softness;
        ik.bendPositive = ik.data->bendPositive;
        ik.stretch = ik.data->stretch;
        ik.compress = ik.data->compress;
    }
    // Only the mix returns to setup. Spring offsets, velocities and pending time carry on across a
    // pose reset.
    for (PhysicsConstraint& p : physics_) p.mix = p.data->mix;
    for (TransformConstraint& t : transform_) {
        const TransformConstraintData& d = *t.data;
        t.mixRotate = d.mixRotate;
        t.mixX = d.mixX;
        t.mixY = d.mixY;
        t.mixScaleX = d.mixScaleX;
        t.mixScaleY = d.mixScaleY;
        t.mixShearY = d.mixShearY;
    }
    for (PathConstraint& p : path_) {
        const PathConstraintData& d = *p.data;
        p.position = d.position;
        p.spacing = d.spacing;
        p.mixRotate = d.mixRotate;
        p.mixX = d.mixX;
        p.mixY = d.mixY;
    }
}

void Skeleton::setSlotsToSetupPose() {
    // Setup attachments are looked up through the current skin, so the skin has to be chosen
    // before this call for its versions to appear.
    for (Slot& slot : slots_) slot.setToSetupPose(*this);
    drawOrder_.resize(slots_.size());
    for (size_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i] = int(i);
}

bool Skeleton::setSkin(std::string_view name) {
    // An empty name takes the skin off, while an unknown one returns false and changes nothing.
    const Skin* next = name.empty() ? nullptr : data_->findSkin(name);
    if (!name.empty() && !next) return false;
    if (next == skin_) return true;
    switchSkin(next);
    // Released only after the switch: skin_ may point at the combined skin, and switchSkin still
    // reads names from it.
    combinedSkin_.reset();
    return true;
}

bool Skeleton::setCombinedSkin(std::string_view name, const std::vector<std::string>& skins) {
    // The new skin is completed before anything is switched, so an unknown part leaves the
    // skeleton as it was. Where two parts hold the same slot and name, the later one wins.
    auto combined = std::make_unique<Skin>(std::string(name), slots_.size());
    for (const std::string& part : skins) {
        const Skin* skin = data_->findSkin(part);
        if (!skin) return false;
        combined->addSkin(*skin);
    }
    // Must come before the assignment below, which destroys the previous combined skin that
    // switchSkin may still read. Moving the unique_ptr does not move the Skin itself, so skin_
    // stays valid.
    switchSkin(combined.get());
    combinedSkin_ = std::move(combined);  // the previous combined skin is no longer shown
    return true;
}

void Skeleton::switchSkin(const Skin* next) {
    // With no next skin the loop does not run, and the slots go on showing what they have.
    for (size_t i = 0; i < slots_.size() && next; ++i) {
        Slot& slot = slots_[i];
        // With a skin before, follow what it showed; without, start from the setup attachments.
        const std::string* shown = skin_ ? skin_->nameOf(int(i), slot.attachment)
                                         : (slot.data->attachmentName.empty() ? nullptr
                                                                              : &slot.data->attachmentName);
        if (!shown) continue;
        // A slot whose attachment has no counterpart in the new skin keeps the old one. The lookup
        // goes to the new skin alone, without falling back on the default skin.
        if (const Attachment* a = next->find(int(i), *shown)) slot.setAttachment(a);
    }
    skin_ = next;
    // This changes flags only. A bone that wakes up here holds old world values until the next
    // updateWorldTransform.
    updateActive();
}

void Skeleton::updateActive() {
    auto brought = [&](const std::vector<int>& list, int index) {
        return skin_ && std::find(list.begin(), list.end(), index) != list.end();
    };
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& bone = bones_[i];
        // Reads the flag the parent got earlier in this same loop, which relies on parents coming
        // first. A resting parent thus puts its whole subtree to rest, even bones the skin asks
        // for.
        const bool parentActive = bone.parent < 0 || bones_[size_t(bone.parent)].active;
        bone.active = parentActive && (!bone.data->skinRequired || (skin_ && brought(skin_->bones, int(i))));
    }
    // A constraint also rests while a bone it moves or follows rests.
    auto bonesActive = [&](const std::vector<int>& list) {
        return std::all_of(list.begin(), list.end(), [&](int b) { return bones_[size_t(b)].active; });
    };
    for (size_t i = 0; i < ik_.size(); ++i) {
        const IkConstraintData& d = *ik_[i].data;
        ik_[i].active = (!d.skinRequired || (skin_ && brought(skin_->ikConstraints, int(i)))) && bonesActive(d.bones) &&
                        bones_[size_t(d.target)].active;
    }
    for (size_t i = 0; i < transform_.size(); ++i) {
        const TransformConstraintData& d = *transform_[i].data;
        transform_[i].active = (!d.skinRequired || (skin_ && brought(skin_->transformConstraints, int(i)))) &&
                               bonesActive(d.bones) && bones_[size_t(d.target)].active;
    }
    for (size_t i = 0; i < path_.size(); ++i) {
        const PathConstraintData& d = *path_[i].data;
        // The target of a path constraint is a slot, so the bone that must be active is the one
        // carrying that slot.
        path_[i].active = (!d.skinRequired || (skin_ && brought(skin_->pathConstraints, int(i)))) && bonesActive(d.bones) &&
                          bones_[size_t(slots_[size_t(d.target)].data->bone)].active;
    }
    // Physics has no skin condition of its own here; it rests and wakes with its bone.
    for (PhysicsConstraint& p : physics_) p.active = bones_[size_t(p.data->bone)].active;
}

const Attachment* Skeleton::getAttachment(int slot, std::string_view name) const {
    // The current skin overrides the default one name by name, so it needs to hold only what
    // differs.
    if (skin_) {
        if (const Attachment* a = skin_->find(slot, name)) return a;
    }
    return data_->defaultSkin ? data_->defaultSkin->find(slot, name) : nullptr;
}

bool Skeleton::setAttachment(std::string_view slotName, std::string_view attachmentName) {
    const int index = data_->findSlot(slotName);
    if (index < 0) return false;
    const Attachment* a = nullptr;
    // An empty name clears the slot and counts as success. An unknown slot or attachment returns
    // false and leaves the slot alone.
    if (!attachmentName.empty()) {
        a = getAttachment(index, attachmentName);
        if (!a) return false;
    }
    slots_[size_t(index)].setAttachment(a);
    return true;
}

void Skeleton::updateWorldTransform() {
    for (Bone& bone : bones_) {
        // A resting bone is skipped and keeps the values of its last update.
        if (!bone.active) continue;
        // Constraints work on these copies. Starting from the local pose again on each call keeps
        // their changes from piling up.
        bone.appliedX_ = bone.x;
        bone.appliedY_ = bone.y;
        bone.appliedRotation_ = bone.rotation;
        bone.appliedScaleX_ = bone.scaleX;
        bone.appliedScaleY_ = bone.scaleY;
        bone.appliedShearX_ = bone.shearX;
        bone.appliedShearY_ = bone.shearY;
        updateBone(bone);
    }
    // Order matters, as a constraint starts from the bones as the earlier ones left them. Any kind
    // other than IK, transform and path is run as physics.
    for (const ConstraintRef& ref : data_->constraintOrder) {
        if (ref.kind == ConstraintRef::Ik) {
            const IkConstraint& ik = ik_[size_t(ref.index)];
            if (ik.active && ik.mix > 0) applyIk(ik);
        } else if (ref.kind == ConstraintRef::Transform) {
            if (transform_[size_t(ref.index)].active) applyTransform(transform_[size_t(ref.index)]);
        } else if (ref.kind == ConstraintRef::Path) {
            if (path_[size_t(ref.index)].active) applyPath(path_[size_t(ref.index)]);
        } else {
            if (physics_[size_t(ref.index)].active) applyPhysics(physics_[size_t(ref.index)]);
        }
    }
}

void Skeleton::update(float delta) {
    if (!(delta > 0)) return;  // also refuses NaN
    constexpr float kMostCaughtUp = 0.25f;
    // The cap bounds the number of steps after a pause: a delta of 2 seconds leaves 0.25 pending,
    // which at a step of 1/60 is 15 steps instead of 120.
    for (PhysicsConstraint& p : physics_) p.state.pending = std::min(p.state.pending + delta, kMostCaughtUp);
}

namespace {

// One backward-Euler step of a damped spring pulling `s.offset` to nothing under a constant
// `force`: stable at any stiffness and step.
void stepSpring(PhysicsConstraint::Spring& s, const PhysicsConstraintData& d, float force) {
    const float h = d.step, m = d.massInverse, k = d.strength;
    // `m` is the inverse mass, so the root is taken of stiffness times mass and a damping of 1 is
    // critical. With an inverse mass of 0 the damping drops out and the velocity stays as it is.
    const float c = d.damping * 2 * std::sqrt(k * (m > 0 ? 1 / m : 0));
    // Solves for the velocity at the end of the step, with the offset it will itself cause in the
    // divisor. With h = 0.1, m = 1, k = 100, no damping or force, offset 1 and velocity 0, this
    // gives -10 / 2 = -5.
    s.velocity = (s.velocity + h * m * (force - k * s.offset)) / (1 + h * m * c + h * h * m * k);
    // Has to use the new velocity, as the formula above assumes it. In the example the offset
    // becomes 1 - 0.5 = 0.5.
    s.offset += h * s.velocity;
}

}  // namespace

// The bone's movement since the last call (no faster than the limit) leaves the simulated bone
// behind by `inertia` of it: along the bone that is a change of length (scaleX), across it a
// turn (rotate, shearX) of the bone's tip. The springs then pull the lag back, step by step, and
// the pose takes on each offset by its weight and the mix.
void Skeleton::applyPhysics(PhysicsConstraint& p) {
    const PhysicsConstraintData& d = *p.data;
    PhysicsConstraint::State& st = p.state;
    const int index = d.bone;
    Bone& bone = bones_[size_t(index)];
    const float worldScale = std::hypot(bone.a, bone.c);
    const float reach = bone.data->length * worldScale;
    // Unit vector along the bone in world space; a collapsed bone falls back on the world's x
    // axis.
    const float ux = worldScale > kEpsilon ? bone.a / worldScale : 1, uy = worldScale > kEpsilon ? bone.c / worldScale : 0;
    // The first run has no earlier position to compare with, so it only records one. Otherwise the
    // distance from an unset position would count as movement.
    if (!st.started) {
        st = {};
        st.started = true;
    } else {
        float mx = bone.worldX - st.lastX, my = bone.worldY - st.lastY;
        // The limit is a speed, so the distance allowed grows with the pending time, with one step
        // as the least. At a limit of 500 and 0.02 pending, a jump of 40 units is cut to 10 in the
        // same direction.
        const float most = d.limit * std::max(st.pending, d.step), moved = std::hypot(mx, my);
        if (moved > most) {
            mx *= most / moved;
            my *= most / moved;
        }
        st.x.offset -= d.inertia * mx;
        st.y.offset -= d.inertia * my;
        if (reach > kEpsilon) {
            // Dividing by the bone's world length turns distances into an angle in radians and a
            // share of the length. A bone 50 long lying along x that moves up by 5 gives across =
            // 0.1 and along = 0, so at an inertia of 0.5 it lags by 0.05 radians.
            const float across = (mx * -uy + my * ux) / reach, along = (mx * ux + my * uy) / reach;
            st.rotate.offset -= d.inertia * across;
            st.shearX.offset -= d.inertia * across;
            st.scaleX.offset -= d.inertia * along;
        }
        // Positive gravity pulls towards negative y and positive wind pushes towards positive x,
        // both in world space.
        const float fx = d.wind, fy = -d.gravity;
        const float torque = reach > kEpsilon ? (fx * -uy + fy * ux) / reach : 0;
        const float stretch = reach > kEpsilon ? (fx * ux + fy * uy) / reach : 0;
        // Runs whole steps and leaves the rest for the next call, so the springs advance at a
        // fixed step whatever the frame rate: 0.04 pending at a step of 0.016 runs two steps and
        // keeps 0.008. The step has to be above zero for the loop to end.
        for (; st.pending >= d.step; st.pending -= d.step) {
            stepSpring(st.x, d, fx);
            stepSpring(st.y, d, fy);
            stepSpring(st.rotate, d, torque);
            stepSpring(st.shearX, d, torque);
            stepSpring(st.scaleX, d, stretch);
        }
    }
    // Recorded before the offsets are added below, so the next call measures the movement of the
    // pose and not the sway added here.
    st.lastX = bone.worldX;
    st.lastY = bone.worldY;

    const float mix = p.mix;
    const float dx = st.x.offset * d.x * mix, dy = st.y.offset * d.y * mix;
    const float turn = st.rotate.offset * d.rotate * mix, shear = st.shearX.offset * d.shearX * mix;
    const float grow = st.scaleX.offset * d.scaleX * mix;
    // With nothing to add, the bone and its children keep their values without being taken apart
    // and rebuilt.
    if (dx == 0 && dy == 0 && turn == 0 && shear == 0 && grow == 0) return;
    bone.worldX += dx;
    bone.worldY += dy;
    auto turnAxis = [](float r, float& x, float& y) {
        const float cosR = std::cos(r), sinR = std::sin(r), px = x;
        x = cosR * px - sinR * y;
        y = sinR * px + cosR * y;
    };
    if (turn != 0) {
        // A turn carries both axes along, while the shear below moves only the x axis and so
        // changes the angle between them.
        turnAxis(turn, bone.a, bone.c);
        turnAxis(turn, bone.b, bone.d);
    }
    if (shear != 0) turnAxis(shear, bone.a, bone.c);
    if (grow != 0) {
        // Clamped at zero, so strong compression flattens the bone but does not flip it.
        const float factor = std::max(1 + grow, 0.0f);
        bone.a *= factor;
        bone.c *= factor;
    }
    // updateSubtree rebuilds this bone from its applied values, so the world changes above would
    // be lost without writing them back first.
    updateAppliedTransform(bone);
    updateSubtree(index);
}

// Builds the local axes from the applied values and multiplies them by the transform the bone
// inherits. The y axis stands 90 degrees from the x axis unless shear changes that. For a bone
// with a parent, the parent's world values must already be up to date.
void Skeleton::updateBone(Bone& bone) {
    const float rx = degreesToRadians(bone.appliedRotation_ + bone.appliedShearX_);
    const float ry = degreesToRadians(bone.appliedRotation_ + 90 + bone.appliedShearY_);
    const float la = std::cos(rx) * bone.appliedScaleX_, lb = std::cos(ry) * bone.appliedScaleY_;
    const float lc = std::sin(rx) * bone.appliedScaleX_, ld = std::sin(ry) * bone.appliedScaleY_;

    float pa = scaleX_, pb = 0, pc = 0, pd = scaleY_;
    if (bone.parent < 0) {
        // A root has the skeleton's own position and scale for a parent.
        bone.worldX = scaleX_ * bone.appliedX_ + x_;
        bone.worldY = scaleY_ * bone.appliedY_ + y_;
    } else {
        const Bone& p = bones_[size_t(bone.parent)];
        // The position follows the parent's full transform in all modes; the inherit mode changes
        // only the axes.
        bone.worldX = p.a * bone.appliedX_ + p.b * bone.appliedY_ + p.worldX;
        bone.worldY = p.c * bone.appliedX_ + p.d * bone.appliedY_ + p.worldY;
        const Inherit mode = bone.inherit;
        if (mode == Inherit::Normal) {
            pa = p.a; pb = p.b; pc = p.c; pd = p.d;
        } else {
            // Take the skeleton's own scale out of the parent's transform, keep what the mode
            // inherits, and put the skeleton's scale back, so mirroring the skeleton mirrors
            // every bone whatever its mode.
            const float invX = scaleX_ != 0 ? 1 / scaleX_ : 0;
            const float invY = scaleY_ != 0 ? 1 / scaleY_ : 0;
            const float qa = p.a * invX, qb = p.b * invX, qc = p.c * invY, qd = p.d * invY;
            const float axis = std::sqrt(qa * qa + qc * qc);
            // Stays the identity for a mode that matches neither branch below, which then takes
            // only its position from the parent.
            float ma = 1, mb = 0, mc = 0, md = 1;
            if (mode == Inherit::NoRotationOrReflection) {
                ma = axis;
                // The area spanned by the parent's axes divided by the length of the x axis: the
                // height left once skew is dropped, without sign. Parent axes (2, 0) and (1, 3)
                // give 6 / 2 = 3.
                md = axis > kEpsilon ? std::fabs(qa * qd - qb * qc) / axis : 0;
            } else if (mode == Inherit::NoScale || mode == Inherit::NoScaleOrReflection) {
                const float cosR = axis > kEpsilon ? qa / axis : 1;
                const float sinR = axis > kEpsilon ? qc / axis : 0;
                // A negative determinant means the parent is mirrored. Only NoScale passes that
                // on, by pointing the y axis the other way.
                const bool mirrored = mode == Inherit::NoScale && qa * qd - qb * qc < 0;
                ma = cosR; mc = sinR;
                mb = mirrored ? sinR : -sinR;
                md = mirrored ? -cosR : cosR;
            }
            pa = scaleX_ * ma; pb = scaleX_ * mb;
            pc = scaleY_ * mc; pd = scaleY_ * md;
        }
    }
    // Kept for applyIk and updateAppliedTransform, which need the inherited part to get from world
    // values back to local ones.
    bone.pa_ = pa; bone.pb_ = pb; bone.pc_ = pc; bone.pd_ = pd;
    bone.a = pa * la + pb * lc;
    bone.b = pa * lb + pb * ld;
    bone.c = pc * la + pd * lc;
    bone.d = pc * lb + pd * ld;
}

// Rebuilds the root from its applied values and then its active descendants in one forward pass.
// That is enough because children come after their parents in the list.
void Skeleton::updateSubtree(int root) {
    std::fill(dirty_.begin(), dirty_.end(), 0);
    dirty_[size_t(root)] = 1;
    updateBone(bones_[size_t(root)]);
    for (size_t i = size_t(root) + 1; i < bones_.size(); ++i) {
        const int parent = bones_[i].parent;
        // A resting bone is not marked, so the bones below it are left alone too.
        if (parent < 0 || !dirty_[size_t(parent)] || !bones_[i].active) continue;
        dirty_[i] = 1;
        updateBone(bones_[i]);
    }
}

// IK works on world positions: it turns the constrained bones (in their local rotation, by the
// angle the world direction has to turn) so that the last one points at the target. A local
// rotation turns the world direction the other way when the inherited transform mirrors.
// Reaching by scale changes the local scale x (and y, uniform) by the ratio of the distance to
// the bone's reach, so the bone's world length follows whatever scale it inherits.
void Skeleton::applyIk(const IkConstraint& ik) {
    const IkConstraintData& data = *ik.data;
    const Bone& target = bones_[size_t(data.target)];
    const float tx = target.worldX, ty = target.worldY;

    auto turnTowards = [&](int index, float currentAngle, float desiredAngle) {
        Bone& bone = bones_[size_t(index)];
        const float inherited = bone.pa_ * bone.pd_ - bone.pb_ * bone.pc_;
        // Wrapping makes the bone take the shorter way: from 170 to -170 the raw difference of
        // -340 becomes 20.
        const float delta = wrapDegrees(desiredAngle - currentAngle);
        bone.appliedRotation_ += delta * (inherited < 0 ? -1.0f : 1.0f) * ik.mix;
        updateSubtree(index);
    };
    auto pointAt = [&](int index, float x, float y) {
        const Bone& bone = bones_[size_t(index)];
        const float dx = x - bone.worldX, dy = y - bone.worldY;
        // A bone sitting on the point has no direction to turn to and stays as it is.
        if (dx * dx + dy * dy < kEpsilon * kEpsilon) return;
        turnTowards(index, angleDegrees(bone.c, bone.a), angleDegrees(dy, dx));
    };
    auto scaleBy = [&](int index, float ratio) {
        Bone& bone = bones_[size_t(index)];
        // The mix blends from no change towards the full ratio: 1.5 at a mix of 0.5 scales by
        // 1.25.
        const float s = (ratio - 1) * ik.mix + 1;
        bone.appliedScaleX_ *= s;
        if (data.uniform) bone.appliedScaleY_ *= s;
        updateSubtree(index);
    };

    if (data.bones.size() == 1) {
        const int index = data.bones[0];
        pointAt(index, tx, ty);
        if (!ik.stretch && !ik.compress) return;
        const Bone& bone = bones_[size_t(index)];
        // Measured after the turn, because under an unevenly scaled parent the bone's world length
        // depends on its direction.
        const float reach = bone.data->length * std::hypot(bone.a, bone.c);
        const float distance = std::hypot(tx - bone.worldX, ty - bone.worldY);
        if (reach < kEpsilon || distance < kEpsilon) return;
        // With a reach of 100, a target at 150 stretches by 1.5 and one at 60 compresses by 0.6,
        // each only if its flag is set.
        if ((ik.stretch && distance > reach) || (ik.compress && distance < reach)) scaleBy(index, distance / reach);
        return;
    }
    // From here on the list must hold at least two bones, the second one carried by the first.
    // Further entries are not used.
    const int parentIndex = data.bones[0], childIndex = data.bones[1];
    const Bone& parent = bones_[size_t(parentIndex)];
    const Bone& child = bones_[size_t(childIndex)];
    const float length = child.data->length;
    const float px = parent.worldX, py = parent.worldY;
    // The distance to the child's origin, not the parent's own length, so the child may sit
    // anywhere in the parent's space.
    float l1 = std::hypot(child.worldX - px, child.worldY - py);
    float l2 = std::hypot(child.a * length, child.c * length);
    const float dx = tx - px, dy = ty - py;
    const float distance = std::hypot(dx, dy);
    // Out of reach, a stretching chain grows the parent (and with it the child it carries) until
    // it reaches; such a chain then needs no softening.
    const bool stretching = ik.stretch && l1 + l2 > kEpsilon && distance > l1 + l2;
    if (stretching) {
        scaleBy(parentIndex, distance / (l1 + l2));
        // Scaling the parent moves the child and changes its axes, so both lengths are measured
        // again for the triangle below.
        l1 = std::hypot(child.worldX - px, child.worldY - py);
        l2 = std::hypot(child.a * length, child.c * length);
    }
    // Softness eases the last stretch of the chain: from `soft` short of full reach, the target
    // the chain bends to runs slower than the real one and meets full reach `soft` beyond it, so
    // the joint does not snap straight. Measured in the parent's world scale.
    float bendX = tx, bendY = ty, bendDistance = distance;
    const float soft = stretching ? 0 : ik.softness * std::hypot(parent.a, parent.c);
    if (soft > kEpsilon && distance > kEpsilon) {
        const float reach = l1 + l2;
        const float over = distance - (reach - soft);
        if (over > 0) {
            // With a reach of 100 and `soft` 20, a target at 90 is 10 over and the chain bends to
            // 80 + 10 - 100 / 80 = 88.75. From 120 on it bends to the full 100.
            bendDistance = over >= 2 * soft ? reach : reach - soft + over - over * over / (4 * soft);
            bendX = px + dx * (bendDistance / distance);
            bendY = py + dy * (bendDistance / distance);
        }
    }
    if (l1 > kEpsilon && bendDistance > kEpsilon) {
        // The triangle parent-joint-target: the angle at the parent between the target and the
        // joint, from the law of cosines; out of reach, the bones stretch straight at it.
        const float cosA =
            std::clamp((l1 * l1 + bendDistance * bendDistance - l2 * l2) / (2 * l1 * bendDistance), -1.0f, 1.0f);
        // Sides l1 = 3, l2 = 4 and a distance of 5 give a cosine of 0.6 and a spread of about 53
        // degrees. The clamp keeps acos from returning NaN when the sides form no triangle.
        const float spread = radiansToDegrees(std::acos(cosA));
        // A positive bend turns the child counter-clockwise from the parent in the parent's own
        // space; a mirrored parent shows that clockwise.
        const float mirrored = parent.a * parent.d - parent.b * parent.c < 0 ? -1.0f : 1.0f;
        const float bend = (ik.bendPositive ? 1.0f : -1.0f) * mirrored;
        // The current angle is that of the line from parent to child, not of the parent's x axis,
        // so a child set off to the side still lands on the joint. A positive bend puts the joint
        // clockwise of the target line, from where the child turns back counter-clockwise.
        turnTowards(parentIndex, angleDegrees(child.worldY - py, child.worldX - px),
                    angleDegrees(dy, dx) - bend * spread);
    }
    // Comes after the parent's turn, which has moved the child, and aims at the eased point so
    // that both bones agree on the same triangle.
    pointAt(childIndex, bendX, bendY);
}

void Skeleton::applyTransform(const TransformConstraint& constraint) {
    const TransformConstraintData& data = *constraint.data;
    const Bone& target = bones_[size_t(data.target)];
    for (int index : data.bones) {
        Bone& bone = bones_[size_t(index)];
        if (data.local) applyTransformLocal(constraint, bone, target);
        else applyTransformWorld(constraint, bone, target);
        // Done inside the loop, so a later bone in the list that hangs below this one starts from
        // its new place.
        updateSubtree(index);
    }
}

// World space: the bone's axes and position move towards the target's (absolute) or by them
// (relative). Offsets of rotation and shear turn the other way under a mirroring target.
void Skeleton::applyTransformWorld(const TransformConstraint& c, Bone& bone, const Bone& target) {
    const TransformConstraintData& data = *c.data;
    const float mirror = target.a * target.d - target.b * target.c > 0 ? 1.0f : -1.0f;
    const float offsetRotation = degreesToRadians(data.offsetRotation) * mirror;
    const float offsetShearY = degreesToRadians(data.offsetShearY) * mirror;
    if (c.mixRotate != 0) {
        float r = std::atan2(target.c, target.a) + offsetRotation;
        // Absolute mode turns by what is still missing to the target's angle; relative mode adds
        // the target's whole angle.
        if (!data.relative) r -= std::atan2(bone.c, bone.a);
        // Wrapped before mixing, so a half mix from 170 to -170 degrees turns by 10 and not by
        // -170.
        rotateWorldAxes(bone, wrapRadians(r) * c.mixRotate);
    }
    if (c.mixX != 0 || c.mixY != 0) {
        // The offset is a point in the target's space, so it turns and scales with the target.
        const Vec2 to = target.localToWorld({data.offsetX, data.offsetY});
        if (data.relative) {
            bone.worldX += to.x * c.mixX;
            bone.worldY += to.y * c.mixY;
        } else {
            bone.worldX += (to.x - bone.worldX) * c.mixX;
            bone.worldY += (to.y - bone.worldY) * c.mixY;
        }
    }
    if (c.mixScaleX != 0) {
        const float s = std::hypot(bone.a, bone.c), ts = std::hypot(target.a, target.c);
        // With a bone scale of 2, a target scale of 4, no offset and a mix of 0.5, absolute mode
        // gives a factor of 3 / 2 and a scale of 3, while relative mode gives 2.5 and a scale of
        // 5. A bone scaled to zero keeps its axis in absolute mode, which would otherwise divide
        // by zero.
        const float factor = data.relative ? (ts - 1 + data.offsetScaleX) * c.mixScaleX + 1
                             : s != 0      ? (s + (ts - s + data.offsetScaleX) * c.mixScaleX) / s
                                           : 1;
        bone.a *= factor;
        bone.c *= factor;
    }
    if (c.mixScaleY != 0) {
        const float s = std::hypot(bone.b, bone.d), ts = std::hypot(target.b, target.d);
        const float factor = data.relative ? (ts - 1 + data.offsetScaleY) * c.mixScaleY + 1
                             : s != 0      ? (s + (ts - s + data.offsetScaleY) * c.mixScaleY) / s
                                           : 1;
        bone.b *= factor;
        bone.d *= factor;
    }
    if (c.mixShearY > 0) {
        // The angle between the y axis and the x axis, beyond a right angle, is the shear.
        const float by = std::atan2(bone.d, bone.b);
        const float targetShear = std::atan2(target.d, target.b) - std::atan2(target.c, target.a);
        // Relative mode adds only the target's angle beyond a right angle. Absolute mode takes the
        // difference between the two bones' angles from x axis to y axis.
        float r = data.relative ? wrapRadians(targetShear - kPi / 2)
                                : wrapRadians(targetShear - (by - std::atan2(bone.c, bone.a)));
        r = by + (r + offsetShearY) * c.mixShearY;
        // The length is kept, so only the direction of the y axis changes.
        const float s = std::hypot(bone.b, bone.d);
        bone.b = std::cos(r) * s;
        bone.d = std::sin(r) * s;
    }
    // The caller goes on to updateSubtree, which rebuilds the bone from the applied values written
    // here.
    updateAppliedTransform(bone);
}

// Local space: the bone's applied local transform moves towards the target's (absolute) or by
// it (relative).
void Skeleton::applyTransformLocal(const TransformConstraint& c, Bone& bone, const Bone& target) {
    const TransformConstraintData& data = *c.data;
    if (data.relative) {
        bone.appliedRotation_ += (target.appliedRotation_ + data.offsetRotation) * c.mixRotate;
        bone.appliedX_ += (target.appliedX_ + data.offsetX) * c.mixX;
        bone.appliedY_ += (target.appliedY_ + data.offsetY) * c.mixY;
        // Scales count from 1, the neutral value: a target scale of 1.5 at a mix of 0.5 multiplies
        // by 1.25.
        bone.appliedScaleX_ *= (target.appliedScaleX_ - 1 + data.offsetScaleX) * c.mixScaleX + 1;
        bone.appliedScaleY_ *= (target.appliedScaleY_ - 1 + data.offsetScaleY) * c.mixScaleY + 1;
        bone.appliedShearY_ += (target.appliedShearY_ + data.offsetShearY) * c.mixShearY;
        return;
    }
    // Angles are wrapped so that the mix takes the shorter way round, while positions and scales
    // use plain differences.
    bone.appliedRotation_ += wrapDegrees(target.appliedRotation_ - bone.appliedRotation_ + data.offsetRotation) * c.mixRotate;
    bone.appliedX_ += (target.appliedX_ - bone.appliedX_ + data.offsetX) * c.mixX;
    bone.appliedY_ += (target.appliedY_ - bone.appliedY_ + data.offsetY) * c.mixY;
    bone.appliedScaleX_ += (target.appliedScaleX_ - bone.appliedScaleX_ + data.offsetScaleX) * c.mixScaleX;
    bone.appliedScaleY_ += (target.appliedScaleY_ - bone.appliedScaleY_ + data.offsetScaleY) * c.mixScaleY;
    bone.appliedShearY_ += wrapDegrees(target.appliedShearY_ - bone.appliedShearY_ + data.offsetShearY) * c.mixShearY;
}

// The reverse of updateBone: finds applied values that produce the bone's current world transform.
// It needs the parent's world values and the inherited part that updateBone stored.
void Skeleton::updateAppliedTransform(Bone& bone) {
    // Position: the world position in the parent's space (the skeleton's for a root).
    if (bone.parent < 0) {
        bone.appliedX_ = scaleX_ != 0 ? (bone.worldX - x_) / scaleX_ : 0;
        bone.appliedY_ = scaleY_ != 0 ? (bone.worldY - y_) / scaleY_ : 0;
    } else {
        const Bone& p = bones_[size_t(bone.parent)];
        const float det = p.a * p.d - p.b * p.c;
        if (std::fabs(det) < kEpsilon * kEpsilon) return;  // a collapsed parent: keep what was applied
        const float dx = bone.worldX - p.worldX, dy = bone.worldY - p.worldY;
        // Solves the parent's two axes for the local coordinates that reach (dx, dy).
        bone.appliedX_ = (dx * p.d - dy * p.b) / det;
        bone.appliedY_ = (dy * p.a - dx * p.c) / det;
    }
    // Axes: the world axes with the inherited part of the parent's transform taken out.
    const float det = bone.pa_ * bone.pd_ - bone.pb_ * bone.pc_;
    // A collapsed inherited transform cannot be inverted, so the applied axes stay as they were,
    // although the position above is already updated.
    if (std::fabs(det) < kEpsilon * kEpsilon) return;
    const float ia = bone.pd_ / det, ib = -bone.pb_ / det, ic = -bone.pc_ / det, id = bone.pa_ / det;
    const float la = ia * bone.a + ib * bone.c, lc = ic * bone.a + id * bone.c;
    const float lb = ia * bone.b + ib * bone.d, ld = ic * bone.b + id * bone.d;
    // Many mixes of rotation and shear give the same axes. Putting the whole x axis angle into the
    // rotation picks one of them.
    bone.appliedShearX_ = 0;
    bone.appliedScaleX_ = std::hypot(la, lc);
    bone.appliedScaleY_ = std::hypot(lb, ld);
    bone.appliedRotation_ = angleDegrees(lc, la);
    // Since the scales are lengths, a mirrored y axis ends up in the shear: local axes (1, 0) and
    // (0, -1) give a scale y of 1 and a shear y of -180, which updateBone turns back into the same
    // axes.
    bone.appliedShearY_ = wrapDegrees(angleDegrees(ld, lb) - bone.appliedRotation_ - 90);
}

void computeWorldVertices(const Skeleton& skeleton, const Slot& slot,
                          const VertexAttachment& attachment, float* out) {
    const VertexData& v = attachment.vertices;
    const auto& bones = skeleton.getBones();
    // A deformation of another length, such as an empty one, is ignored, since reading it by these
    // indices could run past its end.
    const float* deform = slot.deform.size() == v.values.size() ? slot.deform.data() : nullptr;
    // Offsets are added in bone space, before the bone's transform: a pair per vertex, or a pair
    // per influence when weighted.
    auto local = [&](size_t i) { return deform ? v.values[i] + deform[i] : v.values[i]; };
    if (!v.weighted()) {
        const Bone& bone = bones[size_t(slot.data->bone)];
        for (size_t i = 0; i < size_t(v.vertexCount); ++i) {
            const Vec2 p = bone.localToWorld({local(2 * i), local(2 * i + 1)});
            out[2 * i] = p.x;
            out[2 * i + 1] = p.y;
        }
        return;
    }
    // Two cursors are needed because `bones` has an extra count per vertex. For {2, 0, 3, 1, 3}
    // the second vertex starts at b = 3 but at influence 2.
    size_t b = 0, influence = 0;
    for (size_t i = 0; i < size_t(v.vertexCount); ++i) {
        const int count = v.bones[b++];
        // Weights are used as given, without being normalised. A vertex without influences lands
        // on the world's origin.
        float wx = 0, wy = 0;
        for (int j = 0; j < count; ++j, ++influence) {
            const Bone& bone = bones[size_t(v.bones[b++])];
            const Vec2 p = bone.localToWorld({local(2 * influence), local(2 * influence + 1)});
            const float w = v.weights[influence];
            wx += p.x * w;
            wy += p.y * w;
        }
        out[2 * i] = wx;
        out[2 * i + 1] = wy;
    }
}

void computeWorldVertices(const Bone& bone, const RegionAttachment& region, float out[8]) {
    for (int i = 0; i < 8; i += 2) {
        // Uses the corners of the setup frame, in their stored order, so they pair up with the
        // texture coordinates by index.
        const Vec2 p = bone.localToWorld({region.corners[i], region.corners[i + 1]});
        out[i] = p.x;
        out[i + 1] = p.y;
    }
}

// Takes off whole turns to land in (-pi, pi], up to rounding: 3/2 pi gives ceil(0.25) = 1 turn and
// becomes -pi/2, while -pi becomes pi.
float wrapRadians(float r) { return r - std::ceil(r / (2 * kPi) - 0.5f) * 2 * kPi; }

// Turns both axes by `r` radians and leaves the position alone. The applied values no longer match
// afterwards, until updateAppliedTransform is called.
void rotateWorldAxes(Bone& bone, float r) {
    const float cosR = std::cos(r), sinR = std::sin(r);
    // Copies are needed because a and b are overwritten before c and d are computed from them.
    const float a = bone.a, b = bone.b;
    bone.a = cosR * a - sinR * bone.c;
    bone.b = cosR * b - sinR * bone.d;
    bone.c = sinR * a + cosR * bone.c;
    bone.d = sinR * b + cosR * bone.d;
}

Vec2 computeWorldPosition(const Bone& bone, const PointAttachment& point) { return bone.localToWorld({point.x, point.y}); }

float computeWorldRotation(const Bone& bone, const PointAttachment& point) {
    // The point's direction as a vector in the bone's space, carried by the bone's axes.
    const float radians = degreesToRadians(point.rotation);
    const float x = std::cos(radians), y = std::sin(radians);
    // Going through the axes takes in shear and mirroring, which adding the two rotations would
    // miss: with a = -1, d = 1 and b = c = 0, a point rotation of 30 gives 150.
    return angleDegrees(bone.c * x + bone.d * y, bone.a * x + bone.b * y);
}

}  // namespace engine::skeleton
