/*
 * Turns a skeleton file and its atlas into shared data, then plays and draws that data on scene
 * nodes. Loading tries atlas layers in order and parses the skeleton against each, so both halves
 * are accepted or refused together. Each node builds its own pose and track state over the shared
 * data. Every update moves the tracks on and writes them into the pose; drawing turns the latest
 * pose into triangles, tints them and submits them batch by batch. A node without data keeps both
 * pointers null, and its methods then do nothing or return empty results.
 */
#include "scene/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "base/JsonWriter.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "render/BlendFunc.h"
#include "render/TextureCache.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonJson.h"

namespace engine {

namespace {

// Atlas pages are textures of the cache; the page keeps a reference for as long as it lives.
skeleton::AtlasTexture loadPage(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    // The result has no texture handle here, and draw() skips batches whose page lacks one.
    if (!texture || texture->isEmpty()) return {};
    // Pairs with the release() in the deleter below, which runs when the last copy of the handle
    // goes. The handle is typed void, so draw() has to cast it back to Texture2D.
    texture->retain();
    return {std::shared_ptr<void>(texture, [](void* t) { static_cast<Texture2D*>(t)->release(); }),
            texture->getPixelsWide(), texture->getPixelsHigh()};
}

// Blend modes for premultiplied textures.
BlendFunc blendFor(skeleton::BlendMode mode) {
    // Source colours already carry their alpha, so no case multiplies by source alpha again. With
    // Multiply, a fully transparent texel (0, 0, 0, 0) gives 0 * dst + dst * (1 - 0), leaving the
    // background as it was.
    switch (mode) {
        case skeleton::BlendMode::Additive: return BlendFunc::ADDITIVE;
        case skeleton::BlendMode::Multiply: return {blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA};
        case skeleton::BlendMode::Screen: return {blend::ONE, blend::ONE_MINUS_SRC_COLOR};
        case skeleton::BlendMode::Normal: break;
    }
    return BlendFunc::ALPHA_PREMULTIPLIED;
}

// Clamping comes first because a value above 1 would wrap around in the uint8_t cast. 0.5 becomes
// 127.5 and rounds to 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// ---- SkeletonRenderer

SkeletonRenderer* SkeletonRenderer::create(const std::string& skeletonFile, const std::string& atlasFile,
                                           float scale) {
    auto* renderer = new SkeletonRenderer();
    renderer->file_ = skeletonFile;
    FileUtils* files = FileUtils::getInstance();
    const size_t slash = atlasFile.rfind('/');
    // The slash is kept: "ui/hero.atlas" gives "ui/", and a bare file name gives an empty prefix.
    const std::string pageDirectory = slash == std::string::npos ? "" : atlasFile.substr(0, slash + 1);
    bool skeletonTried = false;
    // The first layer's atlas that parses and holds every region the skeleton names: an atlas cut
    // short may still parse, and then it is the atlas that is reported (and passed over), not the
    // skeleton file that names what it lacks.
    files->loadFirstAccepted(atlasFile, FileUtils::AcceptText([&](std::string& text, const std::string&) {
        std::string atlasError;
        auto atlas = skeleton::parseAtlas(text, pageDirectory, &loadPage, &atlasError);
        // The comma operator logs the refusal and then returns false, which passes this layer
        // over.
        if (!atlas) return skeleton::logAtlasRefusal(atlasError, atlasFile), false;
        skeletonTried = true;
        bool regionMissing = false;
        std::shared_ptr<const skeleton::SkeletonData> data;
        files->loadFirstAccepted(skeletonFile, FileUtils::AcceptText([&](std::string& json, const std::string&) {
            skeleton::SkeletonLoadReport report;
            data = skeleton::parseSkeletonData(json, atlas, scale, report);
            // rfind with position 0 is a starts-with test. It depends on the wording of the
            // parser's error, so the two must change together.
            regionMissing = !data && report.error.rfind("no atlas region", 0) == 0;
            if (!regionMissing) skeleton::logSkeletonLoadReport(report, skeletonFile);
            // Accepting here only stops the search through skeleton layers; the check below then
            // refuses the atlas instead.
            return data != nullptr || regionMissing;  // a region missing is not this file's fault
        }));
        if (regionMissing) return false;
        // Also reached when no skeleton layer parsed for another reason: the atlas is kept, data_
        // stays null and nodes made from this renderer are empty.
        renderer->atlas_ = std::move(atlas);
        renderer->data_ = std::move(data);
        return true;
    }));
    // Without an atlas the skeleton file is not read; it is reported only when it is missing too.
    if (!skeletonTried && !files->isFileExist(skeletonFile)) logAssetMissing(skeletonFile);
    return autoreleased(renderer);
}

// ---- SkeletonAnimation

SkeletonAnimation* SkeletonAnimation::createWithData(std::shared_ptr<const skeleton::SkeletonData> data,
                                                     const std::string& file) {
    return autoreleased(new SkeletonAnimation(std::move(data), file));
}

SkeletonAnimation* SkeletonAnimation::createWithRenderer(const SkeletonRenderer* renderer) {
    if (!renderer) return createWithData(nullptr, "");
    return createWithData(renderer->getSkeletonData(), renderer->getSkeletonFile());
}

// skeleton_ and state_ are created together or not at all, so methods may test either one. The
// setup pose and its world transforms are computed at once, so the node can be drawn or measured
// before its first update.
SkeletonAnimation::SkeletonAnimation(std::shared_ptr<const skeleton::SkeletonData> data, std::string file)
    : data_(std::move(data)), file_(std::move(file)) {
    if (data_) {
        skeleton_ = std::make_unique<skeleton::Skeleton>(data_);
        state_ = std::make_unique<skeleton::AnimationState>(data_);
        skeleton_->setToSetupPose();
        skeleton_->updateWorldTransform();
    }
    scheduleUpdate();  // runs only while the node's scene runs
}

bool SkeletonAnimation::setAnimation(int track, std::string_view name, bool loop) {
    return state_ && state_->setAnimation(track, name, loop);
}

bool SkeletonAnimation::addAnimation(int track, std::string_view name, bool loop, float delay) {
    return state_ && state_->addAnimation(track, name, loop, delay);
}

void SkeletonAnimation::clearTrack(int track) {
    if (state_) state_->clearTrack(track);
}

void SkeletonAnimation::clearTracks() {
    if (state_) state_->clearTracks();
}

void SkeletonAnimation::setTimeScale(float scale) {
    if (state_) state_->setTimeScale(scale);
}

skeleton::Slot* SkeletonAnimation::findSlot(std::string_view name) {
    return skeleton_ ? skeleton_->findSlot(name) : nullptr;
}

// The order matters: tracks advance, their values are written into the pose, and world transforms
// are derived last. Changing the pose after that last step would not show until the transforms are
// computed again.
void SkeletonAnimation::update(float dt) {
    if (!state_) return;
    state_->update(dt);
    state_->apply(*skeleton_);
    skeleton_->update(dt);
    skeleton_->updateWorldTransform();
}

Rect SkeletonAnimation::getLocalBounds() const {
    if (!skeleton_) return {};
    // A pose with nothing to measure yields no box, which becomes an empty rectangle.
    return skeleton::computeBounds(*skeleton_, true).value_or(Rect());
}

void SkeletonAnimation::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!skeleton_ || !renderer.hasPixels()) return;
    skeleton::buildGeometry(*skeleton_, geometry_, {.premultiplyAlpha = true});
    // The node's colour and opacity tint everything, on top of skeleton and slot colours.
    const float opacity = float(getDisplayedOpacity()) / 255.0f;
    // Vertex colours are premultiplied, so opacity must scale red, green and blue as well as
    // alpha. With node red 128 and opacity 128, a full red of 1 becomes 0.502 * 0.502 and is
    // stored as 64, while alpha is stored as 128.
    const float tr = float(color_.r) / 255.0f * opacity, tg = float(color_.g) / 255.0f * opacity,
                tb = float(color_.b) / 255.0f * opacity;
    vertices_.resize(geometry_.vertices.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const skeleton::SkeletonVertex& s = geometry_.vertices[i];
        vertices_[i] = {s.x, s.y, toByte(s.r * tr), toByte(s.g * tg), toByte(s.b * tb), toByte(s.a * opacity), s.u, s.v};
    }
    for (const skeleton::SkeletonBatch& batch : geometry_.batches) {
        auto* texture = batch.page ? static_cast<Texture2D*>(batch.page->texture.get()) : nullptr;
        if (!texture) continue;
        // Batches go out in the order the geometry lists them, which keeps overlapping parts
        // stacked correctly. The spans only view the shared arrays, which the next draw()
        // overwrites.
        renderer.drawTriangles(texture, blendFor(batch.blendMode), nodeToWorld,
                               std::span<const Vertex>(vertices_.data() + batch.firstVertex, batch.vertexCount),
                               std::span<const uint16_t>(geometry_.indices.data() + batch.firstIndex, batch.indexCount));
    }
}

void SkeletonAnimation::writeDumpFields(JsonWriter& out) const {
    out.key("tracks").beginArray();
    if (state_) {
        for (int t = 0; t < kDumpedTracks; ++t) {
            const auto current = state_->getCurrent(t);
            // Idle tracks are left out, so an entry's place in the array is not its track number;
            // the "track" field carries that.
            if (!current) continue;
            out.beginObject();
            out.field("track", t);
            out.field("animation", current->animation);
            out.field("loop", current->loop);
            out.field("queued", unsigned(current->queued));
            out.field("finished", current->finished);
            out.endObject();
        }
    }
    out.endArray();
    out.key("slots").beginArray();
    if (skeleton_) {
        for (const skeleton::Slot& slot : skeleton_->getSlots()) {
            out.beginObject();
            out.field("name", slot.data->name);
            out.field("alpha", slot.color.a);
            out.endObject();
        }
    }
    out.endArray();
}

}  // namespace engine
