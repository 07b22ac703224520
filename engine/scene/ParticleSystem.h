#pragma once
// A particle system: a node that emits textured, coloured, spinning quads and moves them in the
// gravity or radius mode of its definition, usually loaded from a ".plist" file (see
// ParticlePlist.h for the format).
//
// Life cycle: a system is active from its creation and emits `emissionRate` particles a second
// (never more than `totalParticles` alive) for `duration` seconds (negative: for ever);
// stopSystem() stops the emission early and resetSystem() starts it again. Once it is no longer
// active and its last particle has died the system is finished: it draws nothing, releases its
// particle storage and, if asked to with setAutoRemoveOnFinish(true), removes itself from its
// parent. Particles move only while the node's scene runs (the node's update schedule) and draw
// only while the node is visible; all randomness comes from engine::Random, so a seeded run is
// reproducible.
//
// Position types say what living particles follow:
//   Free:     nothing: they stay where they were emitted in the world when the node or any
//             parent moves (trails).
//   Relative: the node's parent: they stay put when the node moves in its parent, and move when
//             the parent moves.
//   Grouped:  the node itself: they move with it.
//
// The node's anchor is its centre and its content size 0; particles are drawn around its
// position in one draw call, premultiplied, through the node's transform and opacity. A file
// that is missing or malformed gives an empty system (nothing emitted or drawn) and one log line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "scene/Node.h"
#include "scene/ParticlePlist.h"

namespace engine {

class ParticleSystem : public Node {
public:
    enum class PositionType : uint8_t { Free, Relative, Grouped };
    using EmitterMode = ParticleConfig::EmitterMode;
    static constexpr float kDurationInfinity = -1;
    static constexpr float kStartSizeEqualToEndSize = ParticleConfig::kStartSizeEqualToEndSize;

    // A system from a definition file; never null (empty when the file is missing or broken).
    static ParticleSystem* create(const std::string& plistFile);
    // A system built in code: `count` particles at most, nothing emitted until a rate is set.
    static ParticleSystem* createWithTotalParticles(int count);
    // A system from a definition already parsed (the texture as the definition gives it).
    static ParticleSystem* createWithDefinition(ParticleDefinition definition, const std::string& name = {});

    const char* typeName() const override { return "ParticleSystem"; }
    // The definition file asked for, also when it could not be read.
    std::string assetFile() const override { return file_; }
    // "particles": the live count; "active": whether it still emits.
    void writeDumpFields(JsonWriter& out) const override;

    // ---- life cycle
    // Starts emitting again from the beginning of the duration; living particles are dropped.
    void resetSystem();
    // Stops emitting; living particles live on.
    void stopSystem();
    bool isActive() const { return active_; }
    // Not emitting and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    size_t getParticleCount() const { return particles_.size(); }
    // Particles the system has room for without allocating (0 once finished).
    size_t getParticleCapacity() const { return particles_.capacity(); }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }

    // ---- what is emitted
    const ParticleConfig& getConfig() const { return config_; }
    // Replaces every setting at once (the total limited to kMaxParticles).
    void setConfig(const ParticleConfig& config);
    // At most kMaxParticles; living particles beyond a smaller total are dropped.
    void setTotalParticles(int count);
    int getTotalParticles() const { return config_.totalParticles; }
    // Particles a second; negative or not a number: 0. Rates beyond a billion are limited to
    // that (more than any total could take in a frame).
    void setEmissionRate(float perSecond) { config_.emissionRate = perSecond > 0 ? std::min(perSecond, 1e9f) : 0; }
    float getEmissionRate() const { return config_.emissionRate; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    void setEmitterMode(EmitterMode mode) { config_.mode = mode; }
    EmitterMode getEmitterMode() const { return config_.mode; }
    void setLife(float seconds, float variance = 0) { config_.life = seconds; config_.lifeVar = variance; }
    void setAngle(float degrees, float variance = 0) { config_.angle = degrees; config_.angleVar = variance; }
    void setPosVar(Vec2 variance) { config_.posVar = variance; }
    const Vec2& getPosVar() const { return config_.posVar; }
    // Gravity mode.
    void setGravity(Vec2 g) { config_.gravity.gravity = g; }
    void setSpeed(float speed, float variance = 0) { config_.gravity.speed = speed; config_.gravity.speedVar = variance; }
    void setRadialAccel(float a, float variance = 0) { config_.gravity.radialAccel = a; config_.gravity.radialAccelVar = variance; }
    void setTangentialAccel(float a, float variance = 0) {
        config_.gravity.tangentialAccel = a;
        config_.gravity.tangentialAccelVar = variance;
    }
    // Radius mode.
    void setStartRadius(float r, float variance = 0) { config_.radius.startRadius = r; config_.radius.startRadiusVar = variance; }
    void setEndRadius(float r, float variance = 0) { config_.radius.endRadius = r; config_.radius.endRadiusVar = variance; }
    void setRotatePerSecond(float degrees, float variance = 0) {
        config_.radius.rotatePerSecond = degrees;
        config_.radius.rotatePerSecondVar = variance;
    }
    // Straight-alpha colours, 0..1.
    void setStartColor(Color4F c, Color4F variance = {0, 0, 0, 0}) { config_.startColor = c; config_.startColorVar = variance; }
    void setEndColor(Color4F c, Color4F variance = {0, 0, 0, 0}) { config_.endColor = c; config_.endColorVar = variance; }
    void setStartSize(float size, float variance = 0) { config_.startSize = size; config_.startSizeVar = variance; }
    void setEndSize(float size, float variance = 0) { config_.endSize = size; config_.endSizeVar = variance; }
    void setStartSpin(float degrees, float variance = 0) { config_.startSpin = degrees; config_.startSpinVar = variance; }
    void setEndSpin(float degrees, float variance = 0) { config_.endSpin = degrees; config_.endSpinVar = variance; }

    // ---- how it is drawn
    // A blend function for premultiplied pixels, used as it is.
    void setBlendFunc(const BlendFunc& blend) { config_.blend = blend; }
    const BlendFunc& getBlendFunc() const { return config_.blend; }
    void setTexture(Texture2D* texture) { texture_ = texture; }
    // Through the texture cache (a missing file: one log line, particles drawn as nothing).
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_.get(); }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ParticleSystem();

private:
    struct Particle {
        Vec2 pos;    // offset from where it was emitted, in the node's axes
        Vec2 start;  // where the emitter was: world (Free), parent (Relative) or unused (Grouped)
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
        // Gravity mode.
        Vec2 velocity;
        float radialAccel, tangentialAccel;
        // Radius mode.
        Vec2 center;  // the emission point's spread
        float angle, degreesPerSecond, radius, deltaRadius;
    };

    void applyDefinition(ParticleDefinition& definition);
    void emit(int count);
    void initParticle(Particle& p, Vec2 emitterPoint) const;
    void advance(Particle& p, float dt) const;
    // Where the emitter is, in the space living particles are kept in.
    Vec2 emitterPoint() const;
    // Maps a particle's emission point into the node's space.
    AffineTransform startToNode() const;
    void finish();
    void buildQuads(const AffineTransform& startToNode);

    ParticleConfig config_;
    PositionType positionType_ = PositionType::Free;
    RefPtr<Texture2D> texture_;
    std::string file_;
    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    float emitCounter_ = 0;  // particles owed by the rate, fractions included
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
    bool storageReleased_ = false;
};

}  // namespace engine
