#pragma once
// What a particle system emits, and the loader of the ".plist" particle definition: an XML
// property list whose root <plist> holds one <dict> of <key>/value pairs.
//
// Reading rules:
//   - Numbers are <real> or <integer>, either where the other is expected; an empty one
//     (exporters write <integer></integer>) reads as 0. Any other element where a number is
//     required, text that is not a whole number, or a value that is not finite makes the file
//     malformed. A missing key keeps the default of ParticleConfig.
//   - textureFileName and textureImageData are <string>s.
//   - maxParticles must not be negative; a file asking for more than budget::kParticles is
//     refused (its error starts with budget::kOverBudget). emitterType is 0 (gravity) or 1
//     (radius).
//   - The emission rate is emissionRate when the file gives a positive one, else maxParticles /
//     particleLifespan (0 when the life is 0).
//   - duration: seconds of emission; negative (the files write -1) emits for ever.
//   - finishParticleSize -1 keeps each particle at its start size.
//   - Radius mode: particles start at maxRadius (+variance) and end at minRadius (+variance),
//     turning rotatePerSecond degrees a second.
//   - sourcePositionx/y is where the editor placed the emitter: it becomes the node's position
//     (the game positions its systems after creating them). The variance spreads particles
//     around the emitter.
//   - Blend factors are written for straight-alpha textures; every texture here is
//     premultiplied, so (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) becomes (ONE, ONE_MINUS_SRC_ALPHA) and
//     (SRC_ALPHA, ONE) becomes (ONE, ONE): the same look on premultiplied pixels. Other pairs are
//     kept; a pair that is not a valid blend function becomes the normal blend.
//   - textureImageData is base64 (line breaks and spaces allowed) of a PNG file, gzip- or
//     zlib-compressed or stored as it is. When present it must decode to a picture, or the file
//     is malformed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/Color.h"
#include "base/Math.h"
#include "render/BlendFunc.h"
#include "render/Image.h"

namespace engine {

// The most particles one system keeps alive: four vertices each still fit one draw call.
constexpr int kMaxParticles = 10000;
// The largest PNG file an embedded texture may inflate to.
constexpr size_t kMaxEmbeddedPngBytes = size_t(16) << 20;

struct ParticleConfig {
    enum class EmitterMode : uint8_t { Gravity, Radius };

    int totalParticles = 0;    // the most particles alive at once
    float duration = -1;       // seconds of emission; negative: for ever
    float emissionRate = 0;    // particles a second
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;  // degrees, counter-clockwise from +x
    Vec2 posVar;                    // emission point spread around the emitter
    EmitterMode mode = EmitterMode::Gravity;

    struct GravityMode {
        Vec2 gravity;
        float speed = 0, speedVar = 0;
        float radialAccel = 0, radialAccelVar = 0;
        float tangentialAccel = 0, tangentialAccelVar = 0;
    } gravity;
    struct RadiusMode {
        float startRadius = 0, startRadiusVar = 0;
        float endRadius = 0, endRadiusVar = 0;
        float rotatePerSecond = 0, rotatePerSecondVar = 0;  // degrees a second
    } radius;

    // Straight-alpha colours, 0..1 (values outside are clamped per particle).
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 1}, endColorVar{0, 0, 0, 0};
    float startSize = 0, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;  // kStartSizeEqualToEndSize (-1): no change
    float startSpin = 0, startSpinVar = 0;  // degrees, clockwise like node rotation
    float endSpin = 0, endSpinVar = 0;
    // For premultiplied textures (already mapped from the file's factors).
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;

    static constexpr float kStartSizeEqualToEndSize = -1;
};

// A whole definition as a file gives it.
struct ParticleDefinition {
    ParticleConfig config;
    Vec2 sourcePosition;
    std::string textureFile;             // "" when the file names none
    std::optional<Image> embeddedImage;  // the decoded textureImageData, when given
    std::string warning;                 // a value was limited (one line, for the log)
};

// Parses a particle definition from the bytes of a file. nullopt when it is malformed; `error`
// then says why.
std::optional<ParticleDefinition> parseParticlePlist(std::span<const uint8_t> data,
                                                     std::string* error = nullptr);

// The blend function for premultiplied textures that looks like `straight` on straight-alpha
// ones (see above).
BlendFunc premultipliedBlendFor(BlendFunc straight);

}  // namespace engine
