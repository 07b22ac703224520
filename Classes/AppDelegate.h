#pragma once
// The application object: configures the display at launch, classifies the screen into the
// screen globals every scene lays itself out by, writes the launch keys and runs the splash.
#include "SceneFrame.h"
#include "platform/Application.h"

// true when the screen's short side / long side is at most 0.7 (a wide screen)
extern bool isIphone5;
// horizontal layout offset for nodes near the edges: 167 on wide screens, else 0
extern int iphonePos;
// a second layout offset; nothing changes it, so it is always 0
extern int iphone5_Pos;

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

    // Puts the screen globals back to their values at load (tests launch more than once).
    static void resetScreenGlobals();

private:
    SceneFactory firstScene_ = nullptr;
};
