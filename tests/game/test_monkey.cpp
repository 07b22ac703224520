// The monkey: it soaks every scene of the game (from that scene and from launch) without a
// failed check; it finds each kind of fault it checks for in scenes made faulty on purpose and
// plays on; the same seed plays the same session byte for byte, headless and in the window;
// and the program prints its one summary line and exits 1 on a failure.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "core/Director.h"
#include "GameScenes.h"
#include "kit/SceneFrame.h"
#include "kit/SceneRegistry.h"
#include "Monkey.h"
#include "MonkeyChecks.h"
#include "PackOptions.h"
#include "platform/Trace.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Stage.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"

namespace {

// Simulated seconds of each soak; NURSERY_MONKEY_SECONDS sets a longer one (the sanitizer
// build's monkey-soak target gives an hour).
double soakSeconds() {
    const char* env = std::getenv("NURSERY_MONKEY_SECONDS");
    const double seconds = env ? std::atof(env) : 0;
    return seconds > 0 ? seconds : 180;
}

struct MonkeyRun {
    std::vector<std::string> trace;
    std::string summary;
    long failures = 0;
    std::vector<Monkey::SceneMinutes> minutes;
    std::vector<std::string> failureLines() const {
        std::vector<std::string> out;
        for (const auto& l : trace)
            if (l.find(" monkey failure ") != std::string::npos) out.push_back(l);
        return out;
    }
};

MonkeyRun playMonkey(Options options, double seconds) {
    MonkeyRun run;
    Monkey monkey(options.seed);
    {
        Session session(options, monkey.watch([&run](const std::string& l) { run.trace.push_back(l); }));
        std::string error;
        EXPECT_TRUE(session.start(error)) << error;
        monkey.run(session, seconds);
    }
    run.summary = monkey.summary();
    run.failures = monkey.failures();
    run.minutes = monkey.sceneMinutes();
    return run;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

// ---- every scene, soaked ------------------------------------------------------------------

class MonkeySoak : public ::testing::TestWithParam<std::string> {};

TEST_P(MonkeySoak, PlaysWithoutAFailedCheck) {
    const bool fromLaunch = GetParam() == "launch";
    Options options = packOptions(1024, 768, fromLaunch ? nullptr : GetParam().c_str());
    // A seed of its own for every entry, so that together they play many different sessions.
    options.seed = unsigned(std::hash<std::string>{}(GetParam()) % 100000);
    const double seconds = soakSeconds();
    const MonkeyRun run = playMonkey(options, seconds);
    std::printf("%s (seed %u)\n", run.summary.c_str(), options.seed);
    EXPECT_EQ(run.failures, 0) << joined(run.failureLines());
    EXPECT_NE(run.summary.find(" frames=" + std::to_string(std::llround(seconds * 60)) + " "), std::string::npos)
        << run.summary;
    if (!fromLaunch) {
        EXPECT_NE(run.summary.find("scenes=" + GetParam() + ":"), std::string::npos) << run.summary;
    }
    // The long soak shows, scene by scene, the wall cost of the first and the last minute of
    // play (not checked: the odd costly frame, a picture saved or a scene built, decides them
    // more than the length of the play).
    if (seconds >= 600) {
        for (const Monkey::SceneMinutes& scene : run.minutes) {
            if (scene.frames < 2 * 3600) continue;
            std::printf("  %s: %llu frames; first minute %.1f ms, last minute %.1f ms\n", scene.name.c_str(),
                        (unsigned long long)scene.frames, scene.firstMinuteMs, scene.lastMinuteMs);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScene, MonkeySoak,
                         ::testing::ValuesIn([] {
                             std::vector<std::string> entries = kGameScenes;
                             entries.push_back("launch");
                             return entries;
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ---- faults it finds ------------------------------------------------------------------------

namespace {

enum class Fault { PositionNaN, ScaleInfinite, RotationNaN, SkewNaN, SizeNaN, TwoScenesRun, UnknownTraceLine };

// A scene that does one faulty thing when it is touched: a node's numbers go bad, the scene
// under a pushed one is entered again, or a trace line of no known kind is written.
class FaultProbe : public FramedScene<FaultProbe> {
public:
    static constexpr const char* kClassName = "FaultProbe";
    static inline Fault fault = Fault::PositionNaN;

protected:
    void buildScene() override {
        target_ = engine::Node::create();
        target_->setContentSize({200, 200});
        target_->setPosition(400, 300);
        addChild(target_);
    }
    void onTouchEnded(engine::Touch*, engine::Event*) override {
        switch (fault) {
            case Fault::PositionNaN: target_->setPosition(NAN, 1); break;
            case Fault::ScaleInfinite: target_->setScaleY(INFINITY); break;
            case Fault::RotationNaN: target_->setRotation(NAN); break;
            case Fault::SkewNaN: target_->setSkewX(NAN); break;
            case Fault::SizeNaN: target_->setContentSize({NAN, 3}); break;
            case Fault::UnknownTraceLine: engine::trace::emit("bogus line"); break;
            case Fault::TwoScenesRun: {
                if (pushed_) break;
                pushed_ = true;
                engine::Scene* under = engine::Director::getInstance()->getRunningScene();
                engine::Scene* over = engine::Scene::create();
                over->setName("Over");
                // Once the pushed scene runs, the one under it is wrongly entered again.
                over->scheduleOnce([under](float) { under->onEnter(); }, "enter-under", 0.1f);
                engine::Director::getInstance()->pushScene(over);
                break;
            }
        }
    }

private:
    engine::Node* target_ = nullptr;
    bool pushed_ = false;
};

struct FaultCase {
    const char* name;
    Fault fault;
    const char* report;  // part of the failure line
    bool lasting;        // the fault stays, so its one text is reported once in the visit
};

class MonkeyFinds : public ::testing::TestWithParam<FaultCase> {};

}  // namespace

TEST_P(MonkeyFinds, TheFaultAndPlaysOn) {
    SceneRegistry::add(FaultProbe::kClassName, &FaultProbe::createScene);
    FaultProbe::fault = GetParam().fault;
    Options options = packOptions(1024, 768, FaultProbe::kClassName);
    const MonkeyRun run = playMonkey(options, 20);
    const auto failures = run.failureLines();
    ASSERT_FALSE(failures.empty()) << run.summary;
    EXPECT_NE(failures.front().find(GetParam().report), std::string::npos) << joined(failures);
    EXPECT_EQ(run.failures, long(failures.size()));
    // The run went on to its end, and the same text is reported once per visit of a scene.
    EXPECT_NE(run.summary.find(" frames=1200 "), std::string::npos) << run.summary;
    EXPECT_NE(run.summary.find(" failures=" + std::to_string(failures.size()) + " "), std::string::npos);
    if (GetParam().lasting) {
        EXPECT_EQ(failures.size(), 1u) << joined(failures);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MonkeyFinds,
    ::testing::Values(
        FaultCase{"PositionNaN", Fault::PositionNaN, "monkey failure Node at FaultProbe/0/0: position (nan, 1) is not finite", true},
        FaultCase{"ScaleInfinite", Fault::ScaleInfinite, "Node at FaultProbe/0/0: scale (1, inf) is not finite", true},
        FaultCase{"RotationNaN", Fault::RotationNaN, "Node at FaultProbe/0/0: rotation (nan, nan) is not finite", true},
        FaultCase{"SkewNaN", Fault::SkewNaN, "Node at FaultProbe/0/0: skew (nan, 0) is not finite", true},
        FaultCase{"SizeNaN", Fault::SizeNaN, "Node at FaultProbe/0/0: size (nan, 3) is not a finite size", true},
        FaultCase{"TwoScenesRun", Fault::TwoScenesRun, "monkey failure scene FaultProbe runs beside the running scene Over", true},
        FaultCase{"UnknownTraceLine", Fault::UnknownTraceLine, "is of no known kind", false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST(MonkeyChecks, AListenerHearsOnlyWhileItsNodeRunsInTheSceneTheEventWasSentTo) {
    engine::Director::reset();
    engine::Scene* shown = engine::Scene::create();
    shown->setName("Shown");
    engine::Scene* other = engine::Scene::create();
    other->setName("Other");
    engine::Node* node = engine::Node::create();
    shown->addChild(node);
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener(engine::EventListenerTouchOneByOne::create());
    engine::Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(listener.get(), node);

    EXPECT_NE(MonkeyChecks::listenerFault(*listener, shown).find("which is not running"), std::string::npos);
    shown->onEnter();
    EXPECT_EQ(MonkeyChecks::listenerFault(*listener, shown), "");
    EXPECT_EQ(MonkeyChecks::listenerFault(*listener, other), "the listener of Node at Shown/0 heard an event sent to Other");
    shown->onExit();
    engine::Director::reset();
}

// ---- the same seed, the same session --------------------------------------------------------

TEST(MonkeyReplay, TheSameSeedPlaysTheSameSessionAndAnotherSeedAnother) {
    Options options = packOptions(1136, 640);
    options.seed = 11;
    const MonkeyRun a = playMonkey(options, 40);
    const MonkeyRun b = playMonkey(options, 40);
    options.seed = 12;
    const MonkeyRun c = playMonkey(options, 40);
    EXPECT_EQ(joined(a.trace), joined(b.trace));
    EXPECT_NE(joined(a.trace), joined(c.trace));
    const std::regex form(
        "monkey frames=2400 touches=[0-9]+ keys=[0-9]+ scenes=([A-Za-z_0-9]+:[0-9]+)(,[A-Za-z_0-9]+:[0-9]+)* "
        "failures=0 first_minute_ms=[0-9]+\\.[0-9] last_minute_ms=[0-9]+\\.[0-9]");
    EXPECT_TRUE(std::regex_match(a.summary, form)) << a.summary;
    EXPECT_EQ(a.summary.substr(0, a.summary.find(" failures")), b.summary.substr(0, b.summary.find(" failures")));
    EXPECT_NE(a.summary.find("scenes=SplashScreen:1,Main_Screen:"), std::string::npos) << a.summary;
}

// ---- the program ----------------------------------------------------------------------------

namespace {

using ProgramRun = CommandRun;
ProgramRun shell(const std::string& command) { return runCommand(command + " 2>&1"); }

}  // namespace

TEST(MonkeyProgram, PrintsOneSummaryLineAndExitsZeroWhenClean) {
    TempDir dir;
    const std::string common = std::string(NURSERY_BINARY) + " --headless --monkey 30 --seed 4 --scene DressUP";
    const ProgramRun a = shell(common + " --trace " + dir.path + "a.txt");
    const ProgramRun b = shell(common + " --trace " + dir.path + "b.txt");
    ASSERT_EQ(a.code, 0) << a.out;
    EXPECT_TRUE(std::regex_match(a.out, std::regex("monkey frames=1800 touches=[0-9]+ keys=[0-9]+ scenes=DressUP:[0-9]+"
                                                   "[^ ]* failures=0 first_minute_ms=[0-9.]+ last_minute_ms=[0-9.]+\n")))
        << a.out;
    EXPECT_EQ(dir.read("a.txt"), dir.read("b.txt"));
    EXPECT_NE(dir.read("a.txt").find("0.000 scene run DressUP\n"), std::string::npos);
}

TEST(MonkeyProgram, RefusesBadDurationsAndAScript) {
    for (const char* args : {"--monkey 0", "--monkey -3", "--monkey nan", "--monkey 1e9", "--monkey x",
                             "--monkey 10 --script /dev/null"}) {
        const ProgramRun r = shell(std::string(NURSERY_BINARY) + " --headless " + args);
        EXPECT_EQ(r.code, 2) << args << ": " << r.out;
        EXPECT_NE(r.out.find("nursery: --monkey"), std::string::npos) << args << ": " << r.out;
    }
}

TEST(MonkeyProgram, TheSameSeedPlaysTheSameSessionInTheWindow) {
    if (!VirtualDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempDir dir;
    const std::string common = std::string(NURSERY_BINARY) + " --monkey 6 --seed 9 --screen 1136x640 --scene DressUP";
    // The window's environment: the display, SDL's dummy sound driver, no session bus.
    const ProgramRun window = shell("DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled: " +
                                    common + " --writable " + dir.path + "w --trace " + dir.path + "window.txt");
    const ProgramRun headless =
        shell(common + " --headless --writable " + dir.path + "h --trace " + dir.path + "headless.txt");
    ASSERT_EQ(headless.code, 0) << headless.out;
    ASSERT_EQ(window.code, 0) << window.out;
    EXPECT_EQ(dir.read("window.txt"), dir.read("headless.txt"));
    EXPECT_NE(dir.read("window.txt").find(" touch began "), std::string::npos);
}
