// Path constraints: bones placed along the Bézier curves of a path attachment.
#include <algorithm>
#include <cmath>

#include "skeleton/Skeleton.h"

namespace engine::skeleton {

namespace {

constexpr float kEpsilon = 1e-5f;
// A curve's length is measured over this many straight pieces; positions at constant speed
// interpolate between them.
constexpr size_t kPieces = 10;

struct Curve {
    float x0, y0, x1, y1, x2, y2, x3, y3;  // the point, its outgoing handle, the next incoming handle, the next point

    Vec2 at(float t) const {
        const float u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return {a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3};
    }
    // The direction of travel at t, in radians; along the chord where the handles sit on the points.
    float direction(float t) const {
        const float u = 1 - t;
        const float dx = 3 * u * u * (x1 - x0) + 6 * u * t * (x2 - x1) + 3 * t * t * (x3 - x2);
        const float dy = 3 * u * u * (y1 - y0) + 6 * u * t * (y2 - y1) + 3 * t * t * (y3 - y2);
        if (dx * dx + dy * dy > kEpsilon * kEpsilon) return std::atan2(dy, dx);
        return std::atan2(y3 - y0, x3 - x0);
    }
};

// The curves of a path in world space, with the length along it up to the end of each.
class PathShape {
public:
    PathShape(const PathAttachment& path, const float* world) : closed_(path.closed) {
        const size_t points = size_t(path.vertices.vertexCount) / 3;
        const size_t count = closed_ ? points : points - 1;
        // Without a length for every curve, lengths are measured in the current pose.
        constantSpeed_ = path.constantSpeed || path.lengths.size() < count;
        auto v = [&](size_t i) { return &world[2 * (i % (3 * points))]; };
        for (size_t k = 0; k < count; ++k) {
            const float* p0 = v(3 * k + 1);
            const float* h0 = v(3 * k + 2);
            const float* h1 = v(3 * k + 3);
            const float* p1 = v(3 * k + 4);
            curves_.push_back({p0[0], p0[1], h0[0], h0[1], h1[0], h1[1], p1[0], p1[1]});
        }
        float total = 0;
        for (size_t k = 0; k < curves_.size(); ++k) {
            if (constantSpeed_) {
                Vec2 previous = curves_[k].at(0);
                float along = 0;
                for (size_t piece = 1; piece <= kPieces; ++piece) {
                    const Vec2 p = curves_[k].at(float(piece) / kPieces);
                    along += std::hypot(p.x - previous.x, p.y - previous.y);
                    pieceEnds_.push_back(along);
                    previous = p;
                }
                total += along;
            } else {
                total = path.lengths[k];
            }
            ends_.push_back(total);
        }
    }

    float length() const { return ends_.empty() ? 0 : ends_.back(); }

    // The point `distance` along the path and the direction there. Beyond the ends of an open
    // path it goes on straight; around a closed one it comes round again.
    void at(float distance, Vec2& point, float& direction) const {
        const float total = length();
        if (curves_.empty() || !(total > 0)) {
            point = curves_.empty() ? Vec2() : curves_[0].at(0);
            direction = curves_.empty() ? 0 : curves_[0].direction(0);
            return;
        }
        if (closed_) {
            distance = std::fmod(distance, total);
            if (distance < 0) distance += total;
        } else if (distance < 0 || distance > total) {
            const bool before = distance < 0;
            const Curve& curve = before ? curves_.front() : curves_.back();
            const float t = before ? 0.0f : 1.0f;
            const Vec2 end = curve.at(t);
            direction = curve.direction(t);
            const float beyond = before ? distance : distance - total;
            point = {end.x + std::cos(direction) * beyond, end.y + std::sin(direction) * beyond};
            return;
        }
        const size_t k = size_t(std::lower_bound(ends_.begin(), ends_.end(), distance) - ends_.begin());
        const size_t curve = std::min(k, curves_.size() - 1);
        const float start = curve > 0 ? ends_[curve - 1] : 0;
        const float local = distance - start;
        float t = 0;
        if (constantSpeed_) {
            const float* pieces = &pieceEnds_[curve * kPieces];
            const size_t piece = std::min(size_t(std::lower_bound(pieces, pieces + kPieces, local) - pieces), kPieces - 1);
            const float from = piece > 0 ? pieces[piece - 1] : 0;
            const float span = pieces[piece] - from;
            t = (float(piece) + (span > 0 ? (local - from) / span : 0)) / kPieces;
        } else {
            const float span = ends_[curve] - start;
            t = span > 0 ? local / span : 0;
        }
        t = std::clamp(t, 0.0f, 1.0f);
        point = curves_[curve].at(t);
        direction = curves_[curve].direction(t);
    }

private:
    bool closed_, constantSpeed_;
    std::vector<Curve> curves_;
    std::vector<float> ends_;       // per curve
    std::vector<float> pieceEnds_;  // per curve, kPieces lengths from its start
};

}  // namespace

void Skeleton::applyPath(const PathConstraint& c) {
    if (c.mixRotate == 0 && c.mixX == 0 && c.mixY == 0) return;
    const PathConstraintData& data = *c.data;
    const Slot& slot = slots_[size_t(data.target)];
    if (!slot.attachment || slot.attachment->type != AttachmentType::Path) return;
    const auto& path = static_cast<const PathAttachment&>(*slot.attachment);
    pathScratch_.resize(size_t(path.vertices.vertexCount) * 2);
    computeWorldVertices(*this, slot, path, pathScratch_.data());
    const PathShape shape(path, pathScratch_.data());
    const float total = shape.length();

    // Where each bone starts along the path, and where the last one ends.
    const size_t count = data.bones.size();
    std::vector<float> distances(count + 1);
    distances[0] = data.positionMode == PositionMode::Percent ? c.position * total : c.position;
    float lengthSum = 0;
    for (size_t i = 0; i < count; ++i) {
        const Bone& bone = bones_[size_t(data.bones[i])];
        lengthSum += bone.data->length * std::hypot(bone.a, bone.c);
    }
    for (size_t i = 0; i < count; ++i) {
        const Bone& bone = bones_[size_t(data.bones[i])];
        const float worldLength = bone.data->length * std::hypot(bone.a, bone.c);
        float space = 0;
        switch (data.spacingMode) {
            case SpacingMode::Length: space = worldLength + c.spacing; break;
            case SpacingMode::Fixed: space = c.spacing; break;
            case SpacingMode::Percent: space = c.spacing * total; break;
            // The bones share `spacing` of the path in proportion to their lengths.
            case SpacingMode::Proportional: space = lengthSum > 0 ? worldLength / lengthSum * c.spacing * total : 0; break;
        }
        distances[i + 1] = distances[i] + space;
    }

    const float offset = degreesToRadians(data.offsetRotation);
    for (size_t i = 0; i < count; ++i) {
        Bone& bone = bones_[size_t(data.bones[i])];
        Vec2 point;
        float direction = 0;
        shape.at(distances[i], point, direction);
        bone.worldX += (point.x - bone.worldX) * c.mixX;
        bone.worldY += (point.y - bone.worldY) * c.mixY;
        if (c.mixRotate > 0) {
            if (data.rotateMode != RotateMode::Tangent) {
                // Towards where the next bone starts.
                Vec2 next;
                float unused = 0;
                shape.at(distances[i + 1], next, unused);
                const float dx = next.x - point.x, dy = next.y - point.y;
                if (dx * dx + dy * dy > kEpsilon * kEpsilon) direction = std::atan2(dy, dx);
                const float length = bone.data->length * std::hypot(bone.a, bone.c);
                if (data.rotateMode == RotateMode::ChainScale && length > kEpsilon) {
                    const float s = (std::hypot(dx, dy) / length - 1) * c.mixRotate + 1;
                    bone.a *= s;
                    bone.c *= s;
                }
            }
            rotateWorldAxes(bone, wrapRadians(direction + offset - std::atan2(bone.c, bone.a)) * c.mixRotate);
        }
        updateAppliedTransform(bone);
        updateSubtree(data.bones[i]);
    }
}

}  // namespace engine::skeleton
