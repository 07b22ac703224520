// A tour of every registered scene: once each is on show, the texture cache holds only pictures
// that a node of that scene or the skeleton cache uses; nothing of the scenes before it.
#include <gtest/gtest.h>

#include <set>

#include "PackOptions.h"
#include "kit/SceneRegistry.h"
#include "SessionFixture.h"
#include "core/Director.h"
#include "kit/mHelper.h"
#include "render/TextureCache.h"
#include "scene/Button.h"
#include "scene/ParticleSystem.h"
#include "scene/ProgressTimer.h"
#include "scene/Scene.h"
#include "scene/SkeletonAnimation.h"
#include "scene/Sprite.h"
#include "scene/Transition.h"
#include "skeleton/Atlas.h"

namespace {

using engine::Texture2D;

// Every picture a node under `node` holds.
void collectTextures(const engine::Node& node, std::set<const Texture2D*>& out) {
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(&node)) out.insert(sprite->getTexture());
    if (auto* particles = dynamic_cast<const engine::ParticleSystem*>(&node)) out.insert(particles->getTexture());
    if (auto* button = dynamic_cast<const engine::ui::Button*>(&node))
        for (const Texture2D* t : button->getTextures()) out.insert(t);
    if (auto* bar = dynamic_cast<const engine::ProgressTimer*>(&node); bar && bar->getSprite())
        collectTextures(*bar->getSprite(), out);
    for (const engine::Node* child : node.getChildren()) collectTextures(*child, out);
}

// Every atlas page of the skeleton cache.
void collectSkeletonPages(std::set<const Texture2D*>& out) {
    for (const auto& [file, renderer] : skeleRendererCache)
        if (renderer && renderer->getAtlas())
            for (const auto& page : renderer->getAtlas()->pages())
                out.insert(static_cast<const Texture2D*>(page.texture.get()));
}

using MemoryTourTest = SessionFixture;

TEST_F(MemoryTourTest, TheCacheHoldsOnlyWhatTheSceneOnShowAndTheSkeletonCacheUse) {
    start(packOptions(1024, 768, "Main_Level"));
    session->frames(2);
    engine::Director* director = engine::Director::getInstance();
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    size_t mostHeld = 0;
    bool fade = false;
    for (const auto& [name, factory] : SceneRegistry::all()) {
        SCOPED_TRACE(name);
        // Every other change behind a fade, as the game makes most of them.
        engine::Scene* scene = factory();
        director->replaceScene(fade ? engine::TransitionFade::create(0.5f, scene) : scene);
        fade = !fade;
        // Up to the frame in which the change is complete (the fade over).
        const uint64_t releases = director->getMemoryReleases();
        for (int frame = 0; frame < 120 && director->getMemoryReleases() == releases; ++frame) session->frames(1);
        ASSERT_GT(director->getMemoryReleases(), releases);
        engine::Scene* shown = director->getRunningScene();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getName(), name);

        std::set<const Texture2D*> used;
        collectTextures(*shown, used);
        collectSkeletonPages(used);
        for (const Texture2D* texture : cache->getCachedTextures())
            EXPECT_TRUE(used.count(texture)) << "\"" << texture->getName() << "\" is cached, unused";
        EXPECT_FALSE(cache->getCachedTextures().empty());
        mostHeld = std::max(mostHeld, cache->getHeldBytes());
    }
    // Well under the budget the whole way round.
    EXPECT_LT(mostHeld, engine::TextureCache::kDefaultBudgetBytes / 2);
}

}  // namespace
