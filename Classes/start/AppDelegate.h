#pragma once
// The application object: configures the display at launch, classifies the screen into the
// screen globals every scene lays itself out by, writes the launch keys and runs the splash.
#include "kit/SceneFrame.h"
#include "kit/ScreenGlobals.h"
#include "platform/Application.h"

class AppDelegate : public engine::Application {
public:
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The scene the launch runs in place of the splash (null: the splash). The driver opens a
    // scene directly this way: everything else of the launch happens as usual, and nothing of
    // the splash is built.
    void setFirstScene(SceneFactory first) { firstScene_ = first; }

private:
    SceneFactory firstScene_ = nullptr;
};
