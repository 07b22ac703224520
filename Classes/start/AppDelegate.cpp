/*
 * Brings the game up at launch and stops or restarts its animation as it leaves and returns to the
 * foreground. The launch makes sure there is a view, sorts the screen by its shape into isIphone5
 * and iphonePos, and writes two start values to the store. The first scene runs last, so whatever
 * it builds finds those globals and keys already set.
 */
#include "start/AppDelegate.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/Director.h"
#include "kit/SceneRegistry.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Log.h"
#include "platform/Trace.h"
#include "platform/UserDefault.h"
#include "scene/Stage.h"

namespace {

constexpr int kWideScreenOffset = 167;
constexpr double kWideRatio = 0.7;

// Pixel sizes of the phones the launch log names; a diagnostic only.
bool isKnownPhoneSize(int w, int h) {
    static constexpr std::array<std::pair<int, int>, 8> landscape{{
        {480, 320}, {960, 640}, {1920, 320}, {568, 320}, {1136, 640}, {2436, 1125}, {1334, 750}, {2688, 1242}}};
    static constexpr std::array<std::pair<int, int>, 7> portrait{{
        {320, 480}, {640, 960}, {320, 568}, {640, 1136}, {1125, 2436}, {750, 1334}, {1242, 2688}}};
    const std::pair<int, int> size{w, h};
    // A square size goes on to the portrait list and matches nothing there.
    if (w > h) return std::find(landscape.begin(), landscape.end(), size) != landscape.end();
    return std::find(portrait.begin(), portrait.end(), size) != portrait.end();
}

}  // namespace

void AppDelegate::initGLContextAttrs() {
    engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8, 0});
}

bool AppDelegate::applicationDidFinishLaunching() {
    using namespace engine;
    Director* director = Director::getInstance();
    Stage& stage = Stage::get();
    // A view already on the stage is kept; 1024 x 768 is only the fallback.
    if (!stage.view()) stage.setView(std::make_unique<GLView>(Size(1024, 768)));
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);

    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({files->getWritablePath()});

    const Size frame = stage.designSize();
    log("%f , %f", frame.width, frame.height);
    log("Iphone5 is %d", isKnownPhoneSize(int(frame.width), int(frame.height)) ? 1 : 0);

    UserDefault* store = UserDefault::getInstance();
    store->setFloatForKey("AdScaleRatio", 1.0f);
    store->flush();

    // Short side over long side, so turning the screen does not change its class: 1136 x 640 gives
    // about 0.563 and counts as wide, 1024 x 768 gives 0.75 and does not.
    const float ratio = frame.width > frame.height ? frame.height / frame.width : frame.width / frame.height;
    isIphone5 = double(ratio) <= kWideRatio;
    // On other screens iphonePos is left as it was, not set to zero.
    if (isIphone5) iphonePos = kWideScreenOffset;
    trace::emit(std::string("screen isIphone5=") + trace::boolean(isIphone5) + " iphonePos=" + std::to_string(iphonePos));

    store->setBoolForKey("IsDraw", false);
    store->flush();

    // A square frame fails both tests and gets 1024 x 1024.
    const float designW = frame.width < frame.height ? 768 : 1024;
    const float designH = frame.width > frame.height ? 768 : 1024;
    stage.view()->setDesignResolutionSize(designW, designH, ResolutionPolicy::ExactFit);

    director->runWithScene(firstScene_ ? firstScene_() : SceneRegistry::create(scenes::SplashScreen));
    return true;
}

void AppDelegate::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }
