/*
 * Creates, moves and draws short-lived textured quads for one scene node. The factories fill a new
 * system from a definition or a plain count, and update() then drives it: it emits what the rate
 * owes, ages and moves the living particles, drops the dead ones and calls finish() once the
 * system is finished. draw() turns the same particle list into vertices without changing it.
 * Particles lie unordered in one vector, and each keeps the emitter's place at its birth apart
 * from its own offset, so the emitter can move on without them.
 */
#include "scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "base/JsonWriter.h"
#include "base/Random.h"
#include "platform/Budgets.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"

namespace engine {

namespace {

// Accumulated frame times are off by float rounding; a rate of 60 a second at 1/60 s must still
// give one particle every frame.
constexpr float kCountEpsilon = 1e-4f;

// Spreads base by up to var to either side: base 10 with var 3 gives a value from 7 to 13. A
// random number is drawn even when var is 0, so setting a variance to 0 does not shift the later
// draws of a seeded run.
float variance(float base, float var) { return base + var * Random::randomMinus1To1(); }

float clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN gives 0

uint8_t toByte(float v01) { return uint8_t(clamp01(v01) * 255.0f + 0.5f); }

Color4F randomColor(const Color4F& base, const Color4F& var) {
    Color4F c;
    c.r = clamp01(variance(base.r, var.r));
    c.g = clamp01(variance(base.g, var.g));
    c.b = clamp01(variance(base.b, var.b));
    c.a = clamp01(variance(base.a, var.a));
    return c;
}

// The change per second that takes `from` to `to` over a life; nothing for a life of 0.
float perSecond(float from, float to, float life) { return life > 0 ? (to - from) / life : 0; }

std::string directoryOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

ParticleSystem::ParticleSystem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = autoreleased(new ParticleSystem());
    // Set before applyDefinition(), which looks for the texture in this file's directory and names
    // the file in its warning.
    system->file_ = plistFile;
    // The first layer's file that parses; FileUtils logs a missing, unreadable or malformed one.
    std::optional<ParticleDefinition> definition;
    FileUtils::getInstance()->loadFirstAccepted(plistFile, FileUtils::Accept([&](std::vector<uint8_t>& bytes, const std::string&) {
        std::string error;
        definition = parseParticlePlist(bytes, &error);
        if (!definition && budget::isOverBudget(error)) FileUtils::noteRefusal(error.substr(budget::kOverBudget.size()));
        return definition.has_value();
    }));
    if (!definition) {
        system->active_ = false;  // the empty system: finished from the start
        return system;
    }
    system->applyDefinition(*definition);
    return system;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* system = autoreleased(new ParticleSystem());
    system->setTotalParticles(count);
    return system;
}

ParticleSystem* ParticleSystem::createWithDefinition(ParticleDefinition definition, const std::string& name) {
    auto* system = autoreleased(new ParticleSystem());
    system->file_ = name;
    system->applyDefinition(definition);
    return system;
}

void ParticleSystem::applyDefinition(ParticleDefinition& def) {
    setConfig(def.config);
    setPosition(def.sourcePosition);
    if (!def.warning.empty()) logLine("particles: \"" + file_ + "\": " + def.warning);

    // A texture file beside the definition first, then by its own name; an embedded picture
    // when no such file exists; else the name as given, which logs the missing file once.
    FileUtils* files = FileUtils::getInstance();
    std::string textureFile = def.textureFile;
    if (!textureFile.empty() && textureFile.front() != '/') {
        // For "fx/fire.plist" and "spark.png" this asks for "fx/spark.png". With no directory in
        // file_ both names are equal and the extra lookup is skipped.
        const std::string besideDefinition = directoryOf(file_) + textureFile;
        if (besideDefinition != textureFile && files->isFileExist(besideDefinition)) textureFile = besideDefinition;
    }
    if (!textureFile.empty() && (files->isFileExist(textureFile) || !def.embeddedImage))
        setTexture(textureFile);
    else if (def.embeddedImage)
        texture_ = Texture2D::createWithImage(std::move(*def.embeddedImage), def.textureFile.empty() ? file_ : def.textureFile);
}

void ParticleSystem::writeDumpFields(JsonWriter& out) const {
    out.field("particles", unsigned(particles_.size()));
    out.field("active", active_);
}

void ParticleSystem::setTexture(const std::string& file) { texture_ = TextureCache::getInstance()->addImage(file); }

// ---- life cycle

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
    // clear() keeps the vector's capacity, so the storage counts as held again and the next
    // finish() has to release it.
    storageReleased_ = false;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleSystem::setConfig(const ParticleConfig& config) {
    // The copy takes the settings as they come; the two setters then bring the rate and the total
    // into the limits that update() and emit() rely on.
    config_ = config;
    setEmissionRate(config.emissionRate);
    setTotalParticles(config.totalParticles);
}

void ParticleSystem::setTotalParticles(int count) {
    config_.totalParticles = std::clamp(count, 0, kMaxParticles);
    if (particles_.size() > size_t(config_.totalParticles))
        particles_.erase(particles_.begin() + config_.totalParticles, particles_.end());
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Scheduled on every entry: a removal with clean-up drops the schedule, and a system may be
    // added again.
    scheduleUpdate();
}

// Emission comes before ageing, so a new particle already moves by dt in the update that creates
// it, and one whose life is no longer than dt is never drawn.
void ParticleSystem::update(float dt) {
    if (active_) {
        const int room = config_.totalParticles - int(particles_.size());
        if (room > 0 && config_.emissionRate > 0) {
            emitCounter_ += dt * config_.emissionRate;
            const float owed = emitCounter_ + kCountEpsilon;
            int count = 0;
            // Compared as floats before any conversion, since a rate of 1e9 over a few seconds
            // would not fit an int. At 60 a second and a dt of 1/60 the counter may reach only
            // 0.99999; the epsilon lifts it to 1.00009, count becomes 1 and -0.00001 is carried
            // into the next frame.
            if (owed >= float(room)) count = room;
            else if (owed >= 1) count = int(owed);
            emit(count);
            // What could not be emitted is carried over, up to one full system: with a total of
            // 100, room for 10 and 250 owed, 10 are emitted and the remaining 240 are cut to 100.
            emitCounter_ = std::min(emitCounter_ - float(count), float(config_.totalParticles));
        }
        elapsed_ += dt;
        // Checked after emitting, so the frame that passes the duration still emits in full, and a
        // duration of 0 gives one frame of emission.
        if (config_.duration >= 0 && elapsed_ > config_.duration) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            advance(p, dt);
            ++i;
        } else {
            // The last particle fills the gap and i stays where it is, as that particle has not
            // been aged yet. Removal is cheap at any count, but it changes the drawing order.
            p = particles_.back();
            particles_.pop_back();
        }
    }
    if (isFinished()) finish();
}

// Runs on every update while the system is finished. storageReleased_ keeps it from swapping the
// vectors again, but the removal is tested each time, so setAutoRemoveOnFinish(true) still works
// when it is called late.
void ParticleSystem::finish() {
    if (!storageReleased_) {
        // Swapped with empty vectors: clearing or assigning {} would keep the capacity.
        std::vector<Particle>().swap(particles_);
        std::vector<Vertex>().swap(vertices_);
        std::vector<uint16_t>().swap(indices_);
        storageReleased_ = true;
    }
    if (autoRemove_ && getParent()) {
        // The parent holds what may be the last reference: keep the node alive to the end of
        // the frame, as this call runs inside its own update.
        retain();
        autorelease();
        removeFromParent();
    }
}

// ---- particles

Vec2 ParticleSystem::emitterPoint() const {
    switch (positionType_) {
        case PositionType::Free: return getNodeToWorldTransform().apply(Vec2::zero());
        case PositionType::Relative: return getNodeToParentTransform().apply(Vec2::zero());
        case PositionType::Grouped: break;
    }
    return Vec2::zero();
}

// Undoes emitterPoint() with the node's transform of now, not that of the birth, so the cases of
// both must pair up. A Free particle emitted at world x 100, with the node since moved to 130 (no
// turn or scale), starts at -30 in the node, and nodeToWorld brings it back to 100.
AffineTransform ParticleSystem::startToNode() const {
    switch (positionType_) {
        case PositionType::Free: return getWorldToNodeTransform();
        case PositionType::Relative: return getParentToNodeTransform();
        case PositionType::Grouped: break;
    }
    return AffineTransform::identity();
}

void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    storageReleased_ = false;
    if (particles_.capacity() < size_t(config_.totalParticles)) particles_.reserve(size_t(config_.totalParticles));
    const Vec2 point = emitterPoint();
    for (int i = 0; i < count; ++i) initParticle(particles_.emplace_back(), point);
}

// Every random draw is its own statement, so the order of draws (and so a seeded run) does not
// depend on how a compiler orders the arguments of a call.
void ParticleSystem::initParticle(Particle& p, Vec2 emitterPoint) const {
    const ParticleConfig& c = config_;
    p.timeToLive = std::max(0.0f, variance(c.life, c.lifeVar));
    const float life = p.timeToLive;
    p.start = emitterPoint;
    Vec2 spread;
    spread.x = c.posVar.x * Random::randomMinus1To1();
    spread.y = c.posVar.y * Random::randomMinus1To1();

    p.color = randomColor(c.startColor, c.startColorVar);
    const Color4F end = randomColor(c.endColor, c.endColorVar);
    p.deltaColor = {perSecond(p.color.r, end.r, life), perSecond(p.color.g, end.g, life),
                    perSecond(p.color.b, end.b, life), perSecond(p.color.a, end.a, life)};

    p.size = std::max(0.0f, variance(c.startSize, c.startSizeVar));
    if (c.endSize == ParticleConfig::kStartSizeEqualToEndSize) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, variance(c.endSize, c.endSizeVar));
        p.deltaSize = perSecond(p.size, endSize, life);
    }

    p.rotation = variance(c.startSpin, c.startSpinVar);
    const float endSpin = variance(c.endSpin, c.endSpinVar);
    p.deltaRotation = perSecond(p.rotation, endSpin, life);

    const float angle = degreesToRadians(variance(c.angle, c.angleVar));
    if (c.mode == ParticleConfig::EmitterMode::Gravity) {
        const float speed = variance(c.gravity.speed, c.gravity.speedVar);
        // The spread goes into the offset itself, so the accelerations in advance() point away
        // from the emitter's centre, not from the particle's own birthplace.
        p.pos = spread;
        p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = variance(c.gravity.radialAccel, c.gravity.radialAccelVar);
        p.tangentialAccel = variance(c.gravity.tangentialAccel, c.gravity.tangentialAccelVar);
        p.center = Vec2::zero();
        p.angle = p.degreesPerSecond = p.radius = p.deltaRadius = 0;
    } else {
        const float startRadius = std::max(0.0f, variance(c.radius.startRadius, c.radius.startRadiusVar));
        // Only the start is kept from going below 0. A negative end radius carries the particle
        // through the centre and out on the opposite side.
        const float endRadius = variance(c.radius.endRadius, c.radius.endRadiusVar);
        p.center = spread;
        p.angle = angle;
        p.radius = startRadius;
        p.deltaRadius = perSecond(startRadius, endRadius, life);
        // Stored in radians a second, whatever the field's name says, since advance() adds it to
        // an angle in radians.
        p.degreesPerSecond = degreesToRadians(variance(c.radius.rotatePerSecond, c.radius.rotatePerSecondVar));
        p.pos = p.center + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        p.velocity = Vec2::zero();
        p.radialAccel = p.tangentialAccel = 0;
    }
}

void ParticleSystem::advance(Particle& p, float dt) const {
    if (config_.mode == ParticleConfig::EmitterMode::Gravity) {
        // Radial acceleration points away from the emitter, tangential a quarter turn
        // counter-clockwise from it.
        Vec2 radial;
        // Exactly on the emitter there is no direction: radial stays zero, and tangential with it,
        // where a division by 0 would turn the position into NaN for good.
        if (const float length = p.pos.length(); length > 0) radial = p.pos / length;
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity.gravity;
        p.velocity += accel * dt;
        p.pos += p.velocity * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = p.center + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

// ---- drawing

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (particles_.empty() || !texture_ || texture_->isEmpty() || !renderer.hasPixels()) return;
    buildQuads(startToNode());
    // indices_ does not shrink before finish() releases it, so only the first six per living
    // particle are passed; the rest would point past the end of vertices_.
    renderer.drawTriangles(texture_.get(), config_.blend, nodeToWorld, vertices_,
                           std::span<const uint16_t>(indices_.data(), particles_.size() * 6));
}

void ParticleSystem::buildQuads(const AffineTransform& toNode) {
    const size_t n = particles_.size();
    // The index pattern is the same for every frame: extend it only when the count grows.
    for (size_t q = indices_.size() / 6; q < n; ++q) {
        // Quad 2 starts at vertex 8 and gives 8, 9, 10 and 10, 9, 11, matching the corner order
        // below: bottom left, bottom right, top left, top right. A uint16_t reaches vertex 65535,
        // so kMaxParticles must not exceed 16384.
        const auto base = uint16_t(q * 4);
        const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                  uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
        indices_.insert(indices_.end(), quad, quad + 6);
    }
    vertices_.resize(n * 4);

    const Rect whole(Vec2::zero(), texture_->getContentSize());
    const QuadTexCoords uv = texCoordsFor(*texture_, whole, false, false);
    const float opacity = float(getDisplayedOpacity()) / 255.0f;
    const bool grouped = positionType_ == PositionType::Grouped;
    Vertex* v = vertices_.data();
    for (const Particle& p : particles_) {
        // p.pos is added after the mapping, so it stays in the node's axes: turning or scaling the
        // node turns or scales the offsets of Free particles too.
        const Vec2 centre = grouped ? p.pos : toNode.apply(p.start) + p.pos;
        // Half-extent vectors of the quad's x and y sides, turned clockwise by the rotation.
        const float half = p.size * 0.5f;
        const float r = -degreesToRadians(p.rotation);
        const Vec2 x(half * std::cos(r), half * std::sin(r));
        const Vec2 y(-x.y, x.x);
        const float alpha = clamp01(p.color.a) * opacity;
        const uint8_t cr = toByte(clamp01(p.color.r) * alpha), cg = toByte(clamp01(p.color.g) * alpha),
                      cb = toByte(clamp01(p.color.b) * alpha), ca = toByte(alpha);
        auto corner = [&](Vec2 at, Vec2 tex) { *v++ = Vertex{at.x, at.y, cr, cg, cb, ca, tex.x, tex.y}; };
        corner(centre - x - y, uv.bottomLeft);
        corner(centre + x - y, uv.bottomRight);
        corner(centre - x + y, uv.topLeft);
        corner(centre + x + y, uv.topRight);
    }
}

}  // namespace engine
