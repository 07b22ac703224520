// Particle definitions of arbitrary bytes: parsing never crashes, whatever parses is within the
// engine's limits, and a system built from it runs and builds its quads for a few frames without
// fault, however wild its numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/AutoreleasePool.h"
#include "render/Renderer.h"
#include "platform/Budgets.h"
#include "scene/ParticlePlist.h"
#include "scene/ParticleSystem.h"

namespace {

// Takes geometry as a renderer with pixels would, and draws nothing.
class DiscardingRenderer : public engine::Renderer {
public:
    DiscardingRenderer() { setDrawsScreenEveryFrame(true); }
    bool hasPixels() const override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto definition = engine::parseParticlePlist(std::span<const uint8_t>(data, size));
    if (!definition) return 0;
    const engine::ParticleConfig& c = definition->config;
    if (c.totalParticles < 0 || c.totalParticles > engine::budget::kParticles) std::abort();
    if (!(c.emissionRate >= 0) || !std::isfinite(c.emissionRate)) std::abort();
    if (!c.blend.isValid()) std::abort();
    if (const auto& image = definition->embeddedImage;
        image && (image->empty() || image->pixels.size() != image->rowBytes() * size_t(image->height)))
        std::abort();

    static DiscardingRenderer renderer;
    {
        engine::RefPtr<engine::ParticleSystem> system = engine::ParticleSystem::createWithDefinition(std::move(*definition));
        for (int frame = 0; frame < 4; ++frame) {
            system->update(0.25f);
            if (system->getParticleCount() > size_t(engine::kMaxParticles)) std::abort();
            renderer.beginFrame();
            system->visit(renderer, engine::AffineTransform::identity());
            renderer.endFrame();
        }
    }
    engine::AutoreleasePool::instance().drain();
    return 0;
}
