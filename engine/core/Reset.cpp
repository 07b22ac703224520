#include "core/Reset.h"

#include <memory>

#include "audio/AudioEngine.h"
#include "base/AutoreleasePool.h"
#include "core/Director.h"
#include "platform/FileUtils.h"
#include "platform/HostBridge.h"
#include "platform/Trace.h"
#include "platform/UserDefault.h"
#include "render/TextureCache.h"
#include "scene/Label.h"

namespace engine {

void resetAll() {
    // Scenes die first, while the stage that manages their actions and listeners exists; the
    // pool then lets go of the last nodes, and only then are pictures and fonts unused.
    Director::reset();
    AutoreleasePool::instance().drain();
    AudioEngine::getInstance()->reset();
    HostBridge::setBackend(std::make_unique<RecordingHost>());
    TextureCache* textures = TextureCache::getInstance();
    textures->removeAllTextures();
    textures->setBudgetBytes(TextureCache::kDefaultBudgetBytes);
    Label::releaseUnusedFonts();
    FileUtils::getInstance()->reset();
    UserDefault::getInstance()->reload();
    trace::setSink(nullptr);
    trace::setFrames(0);
}

}  // namespace engine
