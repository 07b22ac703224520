// engine::resetAll: every singleton the engine keeps, left in use by a session, is put back as a
// new process has it, so that the next session or test starts from nothing it left behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "action/Scheduler.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudioBackend.h"
#include "core/Reset.h"
#include "platform/HostBridge.h"
#include "platform/UserDefault.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace {

using namespace engine;

using ResetAllTest = rendertest::AssetFixture;

TEST_F(ResetAllTest, PutsEverySingletonBackAsANewProcessHasIt) {
    // A session's worth of state in every singleton.
    rendertest::writePng(assets, "pic.png", rendertest::solid(4, 4, {255, 0, 0, 255}));
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({writable.path});
    files->setArtPaths({assets.path});
    TextureCache* textures = TextureCache::getInstance();
    textures->setBudgetBytes(1 << 20);
    UserDefault::getInstance()->setIntegerForKey("left", 7);  // never flushed
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setBackend(std::make_unique<RecordingAudioBackend>(100));
    audio->setEffectsVolume(0.25f);
    audio->setBackgroundMusicVolume(0.5f);
    audio->playEffect("a.wav");
    audio->playEffect("b.wav");
    auto* host = new RecordingHost();
    HostBridge::setBackend(std::unique_ptr<HostBackend>(host));
    Scene* scene = Scene::create();
    scene->addChild(Sprite::create("pic.png"));  // a picture on show stays cached
    Director::getInstance()->runWithScene(scene);
    scene->schedule([](float) {}, "tick");
    step(3);
    ASSERT_EQ(textures->size(), 1u);
    ASSERT_EQ(Stage::get().scheduler().scheduleCount(), 1u);

    resetAll();

    Director* director = Director::getInstance();
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getSceneCount(), 0u);
    EXPECT_EQ(director->getTotalFrames(), 0u);
    EXPECT_EQ(Stage::get().scheduler().scheduleCount(), 0u);
    EXPECT_EQ(Stage::get().view(), nullptr);
    EXPECT_FALSE(Stage::get().renderer().hasPixels());  // the null renderer
    EXPECT_FALSE(trace::enabled());
    EXPECT_EQ(trace::frames(), 0u);
    EXPECT_EQ(textures->size(), 0u);
    EXPECT_EQ(textures->getBudgetBytes(), TextureCache::kDefaultBudgetBytes);
    EXPECT_TRUE(files->getSearchPaths().empty());
    EXPECT_TRUE(files->getArtPaths().empty());
    EXPECT_EQ(files->getDefaultResourceRootPath(), "");
    EXPECT_EQ(files->getWritablePath(), "");
    EXPECT_NE(HostBridge::backend(), host);
    EXPECT_NE(dynamic_cast<RecordingHost*>(HostBridge::backend()), nullptr);
    EXPECT_NE(dynamic_cast<RecordingAudioBackend*>(audio->backend()), nullptr);
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.0f);

    // The store is read again from the writable directory of its next use: the value that was
    // never flushed is gone, and the effect ids start again from 1.
    files->setWritablePath(writable.path);
    files->setDefaultResourceRootPath(assets.path);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("left", -1), -1);
    EXPECT_EQ(audio->playEffect("a.wav"), 1u);
}

}  // namespace
