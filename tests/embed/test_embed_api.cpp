// The C interface as a host sees it: linked against libnursery.so alone, as an embedding
// application is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "nursery/nursery.h"

namespace {

// Collects what the library reports. The callbacks are static so that they fit plain C function
// pointers, and the Lines to fill comes back through the user pointer. It must therefore stay at
// the same address for as long as the game lives.
struct Lines {
    std::vector<std::string> trace, log, files;
    static void onTrace(void* user, const char* line) { static_cast<Lines*>(user)->trace.emplace_back(line); }
    // The flag picks the prefix: a screenshot is kept as "picture PATH" and a dump as "json PATH",
    // so a test can check the kind and the path in one comparison.
    static void onFile(void* user, const char* path, int picture) {
        static_cast<Lines*>(user)->files.push_back(std::string(picture ? "picture " : "json ") + path);
    }
    static void onLog(void* user, const char* line) { static_cast<Lines*>(user)->log.emplace_back(line); }
    // Looks for part anywhere in a line, so a test need not know what the trace writes ahead of
    // it.
    bool traced(const std::string& part) const {
        for (const auto& l : trace)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// The defaults are filled in first and the callbacks set over them; the other way round, init
// would overwrite them. The config keeps a pointer to lines, which has to outlive the game.
nursery_config configWith(Lines& lines) {
    nursery_config config;
    nursery_config_init(&config);
    config.trace_line = Lines::onTrace;
    config.log_line = Lines::onLog;
    config.line_user = &lines;
    return config;
}

// A running game, destroyed at the end of the test.
struct RunningGame {
    // The destructor's body destroys the game before the members go, so lines written during the
    // shutdown still have somewhere to land.
    Lines lines;
    nursery_game* game = nullptr;
    explicit RunningGame(std::function<void(nursery_config&)> adjust = {}) {
        nursery_config config = configWith(lines);
        // Runs after the defaults and callbacks are set, so a test can change any field, the
        // callbacks included.
        if (adjust) adjust(config);
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow. After a failure the test body still runs, and the destructor skips a
        // null game.
        EXPECT_EQ(nursery_create(&config, &game), NURSERY_OK) << nursery_last_error();
    }
    ~RunningGame() {
        if (game) nursery_destroy(game);
    }
};

using Call = std::function<nursery_status(nursery_game*)>;
// A call with the name that SCOPED_TRACE prints, so a failure inside the loop says which function
// it was.
struct NamedCall {
    const char* name;
    Call call;
};

// Every function that takes the game, with good arguments otherwise.
std::vector<NamedCall> everyGameCall() {
    // Static because the dump lambda uses it after this function has returned. A lambda can also
    // name a static without capturing it.
    static char buffer[16];
    return {
        {"destroy", [](nursery_game* g) { return nursery_destroy(g); }},
        {"frame", [](nursery_game* g) { return nursery_frame(g); }},
        {"touch", [](nursery_game* g) { return nursery_touch(g, NURSERY_TOUCH_BEGAN, 1, 1); }},
        {"key", [](nursery_game* g) { return nursery_key(g, NURSERY_KEY_BACK); }},
        {"background", [](nursery_game* g) { return nursery_background(g); }},
        {"foreground", [](nursery_game* g) { return nursery_foreground(g); }},
        {"banner", [](nursery_game* g) { return nursery_banner(g, 50); }},
        {"low_memory", [](nursery_game* g) { return nursery_low_memory(g); }},
        {"ask_exit", [](nursery_game* g) { return nursery_ask_exit(g, [](void*, int) {}, nullptr); }},
        {"screenshot", [](nursery_game* g) { return nursery_screenshot(g, "/tmp/never.png"); }},
        {"dump", [](nursery_game* g) {
             size_t length = 0;
             return nursery_dump(g, buffer, sizeof buffer, &length);
         }},
        {"node_centre", [](nursery_game* g) {
             double x, y;
             return nursery_node_centre(g, "Splash_Bg.png", 1, &x, &y);
         }},
        {"script_line", [](nursery_game* g) { return nursery_script_line(g, "frames 1", 8); }},
        {"resize", [](nursery_game* g) { return nursery_resize(g, 800, 600); }},
        {"ask_gate", [](nursery_game* g) { return nursery_ask_gate(g, nullptr, nullptr, [](void*, int) {}, nullptr); }},
        {"log", [](nursery_game* g) { return nursery_log(g, "a line", 0); }},
        {"script_queue", [](nursery_game* g) { return nursery_script_queue(g, "frames 1", 8); }},
        {"script_pending", [](nursery_game* g) {
             int pending;
             return nursery_script_pending(g, &pending);
         }},
        {"dialog", [](nursery_game* g) {
             size_t length = 0;
             return nursery_dialog(g, nullptr, 0, &length);
         }},
        {"monkey", [](nursery_game* g) { return nursery_monkey(g, 1, 0.1, nullptr, nullptr, nullptr); }},
        {"present_frames", [](nursery_game* g) { return nursery_present_frames(g, 1); }},
        {"stop", [](nursery_game* g) { return nursery_stop(g); }},
        {"frames_passed", [](nursery_game* g) {
             unsigned long long n;
             return nursery_frames_passed(g, &n);
         }},
    };
}

// Takes the address of a game that has been destroyed and passes it, and then null, to each call
// in the list. The two must give different errors, and each must leave a message.
TEST(EmbedApi, EveryCallRefusesANullOrStaleHandle) {
    nursery_game* stale = nullptr;
    {
        RunningGame running;
        // Copied out before the scope ends and the game is destroyed. From then on the test uses
        // it as a bare value and does not look behind it.
        stale = running.game;
    }
    // Were the create to fail, stale would be null and the loop would test the null handle twice.
    ASSERT_NE(stale, nullptr);
    for (const auto& [name, call] : everyGameCall()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(nullptr), NURSERY_ERROR_NULL_HANDLE);
        EXPECT_STRNE(nursery_last_error(), "");
        EXPECT_EQ(call(stale), NURSERY_ERROR_STALE_HANDLE);
        EXPECT_STRNE(nursery_last_error(), "");
    }
    // A new game does not make an old handle good again.
    RunningGame next;
    EXPECT_EQ(nursery_frame(stale), NURSERY_ERROR_STALE_HANDLE);
    EXPECT_EQ(nursery_frame(next.game), NURSERY_OK);
    // The refused call above left a message, so an empty one here shows that a successful call
    // clears it.
    EXPECT_STREQ(nursery_last_error(), "");
}

// Runs a table of bad calls against one live game. Each has to give its own status and a message,
// and the game must still play afterwards. A new check on an argument needs one more row here.
TEST(EmbedApi, EveryBadArgumentIsAnErrorWithAMessage) {
    RunningGame running;
    nursery_game* g = running.game;
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // One character over the limit, the shortest string that has to be refused for its length.
    const std::string tooLong(NURSERY_MAX_STRING + 1, 'a');
    double x = 0, y = 0;
    size_t length = 0;
    // Four bytes cannot hold a dump, whose opening {"time": alone takes eight, so this is the
    // buffer for the too-small case.
    char small[4];
    // The lambdas hold g, the strings and the numbers by reference, so those are declared above
    // the table. Script lines are passed with their length, which lets the NUL case put a zero
    // byte inside its eight bytes: "wait 1", the NUL and an x.
    const struct {
        const char* what;
        std::function<nursery_status()> call;
        nursery_status expected;
    } cases[] = {
        {"config_init(null)", [] { return nursery_config_init(nullptr); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"touch phase 7", [&] { return nursery_touch(g, 7, 1, 1); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"touch x NaN", [&] { return nursery_touch(g, NURSERY_TOUCH_BEGAN, nan, 1); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"touch y infinite", [&] { return nursery_touch(g, NURSERY_TOUCH_MOVED, 1, -inf); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"key -1", [&] { return nursery_key(g, -1); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"banner NaN", [&] { return nursery_banner(g, nan); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"banner -1", [&] { return nursery_banner(g, -1); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"ask_exit null", [&] { return nursery_ask_exit(g, nullptr, nullptr); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"screenshot null", [&] { return nursery_screenshot(g, nullptr); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"screenshot too long", [&] { return nursery_screenshot(g, tooLong.c_str()); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"screenshot unwritable", [&] { return nursery_screenshot(g, "/nonexistent/dir/a.png"); }, NURSERY_ERROR_IO},
        {"dump null length", [&] { return nursery_dump(g, small, sizeof small, nullptr); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"dump null buffer", [&] { return nursery_dump(g, nullptr, 8, &length); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"dump too small", [&] { return nursery_dump(g, small, sizeof small, &length); }, NURSERY_ERROR_BUFFER_TOO_SMALL},
        {"node_centre null file", [&] { return nursery_node_centre(g, nullptr, 1, &x, &y); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"node_centre null x", [&] { return nursery_node_centre(g, "a.png", 1, nullptr, &y); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"node_centre k 0", [&] { return nursery_node_centre(g, "a.png", 0, &x, &y); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"node_centre none", [&] { return nursery_node_centre(g, "no-such.png", 1, &x, &y); }, NURSERY_ERROR_NOT_FOUND},
        {"script_line null", [&] { return nursery_script_line(g, nullptr, 0); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"script_line bad", [&] { return nursery_script_line(g, "fly 1 2", 7); }, NURSERY_ERROR_BAD_SCRIPT},
        {"script_line too long", [&] { return nursery_script_line(g, tooLong.data(), tooLong.size()); }, NURSERY_ERROR_BAD_SCRIPT},
        {"script_line NUL", [&] { return nursery_script_line(g, "wait 1\0x", 8); }, NURSERY_ERROR_BAD_SCRIPT},
        {"frames_passed null", [&] { return nursery_frames_passed(g, nullptr); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"resize offscreen", [&] { return nursery_resize(g, 800, 600); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"ask_gate null", [&] { return nursery_ask_gate(g, nullptr, nullptr, nullptr, nullptr); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"log null", [&] { return nursery_log(g, nullptr, 0); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"log too long", [&] { return nursery_log(g, tooLong.c_str(), 1); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"script_queue null", [&] { return nursery_script_queue(g, nullptr, 0); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"script_queue bad", [&] { return nursery_script_queue(g, "tap 1", 5); }, NURSERY_ERROR_BAD_SCRIPT},
        {"script_pending null", [&] { return nursery_script_pending(g, nullptr); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"script_check bad", [] { return nursery_script_check("wait soon", 9, 3); }, NURSERY_ERROR_BAD_SCRIPT},
        {"script_check line 0", [] { return nursery_script_check("wait 1", 6, 0); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"script_check null", [] { return nursery_script_check(nullptr, 0, 1); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"dialog null length", [&] { return nursery_dialog(g, small, sizeof small, nullptr); }, NURSERY_ERROR_NULL_ARGUMENT},
        {"monkey NaN", [&] { return nursery_monkey(g, 1, nan, nullptr, nullptr, nullptr); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"monkey -1 s", [&] { return nursery_monkey(g, 1, -1, nullptr, nullptr, nullptr); }, NURSERY_ERROR_BAD_ARGUMENT},
        // Offscreen, the game has no surface of the caller's to draw its frames on.
        {"present_frames offscreen", [&] { return nursery_present_frames(g, 0); }, NURSERY_ERROR_BAD_ARGUMENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same game takes all the cases in turn, so a refused call that left it in a bad state
        // would show up in the rows after it.
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_STRNE(nursery_last_error(), "");
    }
    // The game plays on after all of them.
    EXPECT_EQ(nursery_script_line(g, "frames 2", 8), NURSERY_OK);
    unsigned long long frames = 0;
    EXPECT_EQ(nursery_frames_passed(g, &frames), NURSERY_OK);
    // Exactly the two frames just asked for: none of the refused calls, scripts and monkey runs
    // among them, let a frame pass.
    EXPECT_EQ(frames, 2u);
}

// Spoils one field of a good config at a time. The last two rows are refused as CANNOT_START, the
// others as bad or null arguments: an unknown scene and a writable path that is no directory are
// what Session::start itself turns down.
TEST(EmbedApi, CreateChecksItsConfig) {
    Lines lines;
    // Starts as a non-null value that is no game, so finding null after the first failed create
    // proves that create wrote to it.
    nursery_game* game = reinterpret_cast<nursery_game*>(1);
    // A list that is there but whose single entry is null, as opposed to the row that gives a
    // count with no list at all.
    const char* nullArt[] = {nullptr};
    const std::string tooLong(NURSERY_MAX_STRING + 1, 'a');
    const struct {
        const char* what;
        std::function<void(nursery_config&)> adjust;
        nursery_status expected;
    } cases[] = {
        {"width 0", [](nursery_config& c) { c.width = 0; }, NURSERY_ERROR_BAD_ARGUMENT},
        {"height huge", [](nursery_config& c) { c.height = 1 << 30; }, NURSERY_ERROR_BAD_ARGUMENT},
        {"drawing 9", [](nursery_config& c) { c.drawing = 9; }, NURSERY_ERROR_BAD_ARGUMENT},
        {"sound 5", [](nursery_config& c) { c.sound = 5; }, NURSERY_ERROR_BAD_ARGUMENT},
        {"log file too long", [&](nursery_config& c) { c.log_file = tooLong.c_str(); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"art null with a count", [](nursery_config& c) { c.art_count = 1; }, NURSERY_ERROR_NULL_ARGUMENT},
        {"art[0] null", [&](nursery_config& c) { c.art = nullArt, c.art_count = 1; }, NURSERY_ERROR_NULL_ARGUMENT},
        {"assets too long", [&](nursery_config& c) { c.assets = tooLong.c_str(); }, NURSERY_ERROR_BAD_ARGUMENT},
        {"unknown scene", [](nursery_config& c) { c.first_scene = "NoSuchScene"; }, NURSERY_ERROR_CANNOT_START},
        {"writable a file", [](nursery_config& c) { c.writable = "/dev/null"; }, NURSERY_ERROR_CANNOT_START},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new config for each row, so that one row's bad field does not carry over into the
        // next.
        nursery_config config = configWith(lines);
        c.adjust(config);
        EXPECT_EQ(nursery_create(&config, &game), c.expected);
        EXPECT_STRNE(nursery_last_error(), "");
        EXPECT_EQ(game, nullptr);
    }
    nursery_config config = configWith(lines);
    EXPECT_EQ(nursery_create(nullptr, &game), NURSERY_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(nursery_create(&config, nullptr), NURSERY_ERROR_NULL_ARGUMENT);
    // A failed start leaves no game behind: the next create works.
    RunningGame running;
    // RunningGame's constructor has already checked the status; this makes sure that a handle came
    // with it.
    EXPECT_NE(running.game, nullptr);
}

// Two configs with separate Lines: the second create must fail while the first game lives and work
// once it is destroyed. Its trace is then compared with the first game's over the same second of
// play.
TEST(EmbedApi, OneGameAProcessAndAFreshOneAfterDestroy) {
    Lines firstLines, secondLines;
    nursery_config first = configWith(firstLines);
    nursery_game* game = nullptr;
    ASSERT_EQ(nursery_create(&first, &game), NURSERY_OK);
    ASSERT_EQ(nursery_script_line(game, "wait 1", 6), NURSERY_OK);
    // Copied here because the extra frame and the destroy further down may add lines that the
    // second run has no match for.
    const std::vector<std::string> firstSecond = firstLines.trace;

    nursery_config second = configWith(secondLines);
    nursery_game* other = nullptr;
    EXPECT_EQ(nursery_create(&second, &other), NURSERY_ERROR_ALREADY_RUNNING);
    EXPECT_NE(std::string(nursery_last_error()).find("already running"), std::string::npos);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(nursery_frame(game), NURSERY_OK);  // the first plays on
    EXPECT_EQ(nursery_destroy(game), NURSERY_OK);

    // The same start and the same second write the same trace, as a new process would.
    ASSERT_EQ(nursery_create(&second, &other), NURSERY_OK);
    EXPECT_EQ(nursery_script_line(other, "wait 1", 6), NURSERY_OK);
    // secondLines was also in the config that was refused, so the traces are equal only if that
    // attempt wrote nothing.
    EXPECT_EQ(secondLines.trace, firstSecond);
    EXPECT_EQ(nursery_destroy(other), NURSERY_OK);
}

// Relies on no OpenGL context being current on the test's thread. A test that leaves one current
// there would make the first half fail.
TEST(EmbedApi, DrawingIntoTheCurrentContextNeedsOneAndNoDrawingNeedsNone) {
    {
        Lines lines;
        nursery_config config = configWith(lines);
        config.drawing = NURSERY_DRAW_CURRENT_CONTEXT;  // and none is current on this thread
        nursery_game* game = nullptr;
        EXPECT_EQ(nursery_create(&config, &game), NURSERY_ERROR_CANNOT_START);
        EXPECT_NE(std::string(nursery_last_error()).find("current OpenGL ES 2 context"), std::string::npos);
    }
    // Without drawing the game still runs, here for 120 frames, but there is no picture to save.
    // The screenshot therefore fails with an I/O error, and the trace says so.
    RunningGame blind([](nursery_config& c) { c.drawing = NURSERY_DRAW_NONE; });
    EXPECT_EQ(nursery_script_line(blind.game, "wait 2", 6), NURSERY_OK);
    EXPECT_EQ(nursery_screenshot(blind.game, "/tmp/nursery-embed-blind.png"), NURSERY_ERROR_IO);
    EXPECT_TRUE(blind.lines.traced("screenshot failed"));
}

// A 2048 x 1536 screen has two pixels to a design unit each way. The touch at pixel (2048, 0), the
// top right corner, is traced as 1024 and 768: x is halved, and y is measured from the bottom,
// (1536 - 0) / 2.
TEST(EmbedApi, TouchesAreInScreenPixelsFromTheTopLeft) {
    RunningGame running([](nursery_config& c) { c.width = 2048, c.height = 1536; });
    ASSERT_EQ(nursery_touch(running.game, NURSERY_TOUCH_BEGAN, 2048, 0), NURSERY_OK);
    // 1e300 is finite as a double but larger than a float can hold. It must be accepted, unlike
    // the NaN and infinity refused above. The trace is checked just for the phase, not for the
    // numbers.
    ASSERT_EQ(nursery_touch(running.game, NURSERY_TOUCH_ENDED, 1e300, -1e300), NURSERY_OK);  // far off, finite
    EXPECT_TRUE(running.lines.traced("touch began 1024 768"));
    EXPECT_TRUE(running.lines.traced("touch ended "));
    // The touches were traced when they were queued. This frame delivers them, so the far-off one
    // has to get through the game as well.
    ASSERT_EQ(nursery_frame(running.game), NURSERY_OK);
}

// The create alone must have logged something, since no frame has passed. The same text must also
// stand in the trace behind " log ".
TEST(EmbedApi, LogLinesReachTheirOwnCallbackAsText) {
    RunningGame running;
    ASSERT_FALSE(running.lines.log.empty());
    EXPECT_TRUE(running.lines.traced(" log " + running.lines.log.front()));
}

// A memory warning releases what nothing on show uses; what is needed again is loaded again,
// so the game plays on exactly as it would have.
TEST(EmbedApi, AMemoryWarningChangesNothingThatIsSeen) {
    auto play = [](bool warned) {
        RunningGame running;
        for (int f = 0; f < 400; ++f) {
            // Warns at frames 50, 150, 250 and 350, so each warning is followed by at least 49
            // more frames in which a difference could show.
            if (warned && f % 100 == 50) {
                EXPECT_EQ(nursery_low_memory(running.game), NURSERY_OK);
            }
            EXPECT_EQ(nursery_frame(running.game), NURSERY_OK);
        }
        // The trace is copied out before running is destroyed, so lines from the shutdown are not
        // compared.
        return running.lines.trace;
    };
    const std::vector<std::string> plain = play(false);
    EXPECT_EQ(play(true), plain);
}

TEST(EmbedApi, DumpTellsItsLengthAndFillsABufferOfIt) {
    RunningGame running;
    ASSERT_EQ(nursery_frame(running.game), NURSERY_OK);
    size_t length = 0;
    // A null buffer of size 0 asks for the length alone. No frame passes between the two calls, so
    // the length still fits the second dump.
    ASSERT_EQ(nursery_dump(running.game, nullptr, 0, &length), NURSERY_OK);
    // The length does not count the closing NUL, so the buffer gets one byte more, and the resize
    // after the call drops it again.
    std::string json(length + 1, '\0');
    ASSERT_EQ(nursery_dump(running.game, json.data(), json.size(), &length), NURSERY_OK);
    json.resize(length);
    // rfind with position 0 can match just at the start, which makes it a test for a prefix. The
    // tests below use it in the same way.
    EXPECT_EQ(json.rfind("{\"time\":", 0), 0u) << json.substr(0, 40);
    EXPECT_NE(json.find("\"scene\":\"SplashScreen\""), std::string::npos);
}

TEST(EmbedApi, TheHostAnswersTheGamesRequestsAndTheExitQuestionLater) {
    struct Host {
        std::vector<std::string> requests;
        // -1 stands for no answer yet. The callback gives 0 for staying, so a 0 at the end shows
        // that it was really called.
        int answer = -1;
    } seen;
    // Zeroed, so that callbacks not set here are null rather than stray pointers.
    nursery_host host{};
    host.user = &seen;
    // Captures nothing, so it converts to a C function pointer, and seen is reached through user.
    // The name and the signature are joined, which makes the one request expected below
    // "showExitDialog()V".
    host.request = [](void* user, const char*, const char* method, const char* signature) {
        static_cast<Host*>(user)->requests.push_back(std::string(method) + signature);
        return 0;
    };
    RunningGame running([&](nursery_config& c) {
        c.host = &host;
        c.first_scene = "Main_Screen";
    });
    ASSERT_EQ(nursery_script_line(running.game, "wait 1", 6), NURSERY_OK);
    ASSERT_EQ(nursery_script_line(running.game, "key back", 8), NURSERY_OK);
    ASSERT_EQ(nursery_script_line(running.game, "wait 0.5", 8), NURSERY_OK);
    // Compares the whole list: the back key must have asked exactly once, with no other request
    // since the start.
    ASSERT_EQ(seen.requests, std::vector<std::string>{"showExitDialog()V"});

    // The host has the game draw the question; the back key answers "stay".
    ASSERT_EQ(nursery_ask_exit(running.game, [](void* user, int leave) { static_cast<Host*>(user)->answer = leave; }, &seen),
              NURSERY_OK);
    // The first question is still open, so a second one is refused and its callback is not taken.
    EXPECT_EQ(nursery_ask_exit(running.game, [](void*, int) {}, nullptr), NURSERY_ERROR_BUSY);
    ASSERT_EQ(nursery_script_line(running.game, "wait 0.5", 8), NURSERY_OK);
    ASSERT_EQ(nursery_script_line(running.game, "key back", 8), NURSERY_OK);
    ASSERT_EQ(nursery_script_line(running.game, "wait 1", 6), NURSERY_OK);
    EXPECT_EQ(seen.answer, 0);
}

// A host whose frames are called back (a browser) queues the lines; each frame takes the next
// frame of them, and the trace is the one of the same lines given at once.
TEST(EmbedApi, QueuedLinesTraceAsTheSameLinesGivenAtOnce) {
    // Mixes commands that pass frames with some that do not. In frames: 120 for the wait, 2 for
    // the tap, 3, 1 for the key, 30, and 1 + 15 + 1 for the drag, 173 in all. The dump has to fall
    // between the tap and the three frames in both runs.
    const std::vector<std::string> script = {"wait 2", "tap 512 384", "dump -", "frames 3", "key back", "wait 0.5", "drag 100 100 300 200 0.25", "quit"};
    std::vector<std::string> atOnce;
    {
        RunningGame running([](nursery_config& c) { c.first_scene = "Main_Screen"; });
        // The closing quit gives a status other than OK, and that ends this loop.
        for (const auto& line : script)
            if (nursery_script_line(running.game, line.data(), line.size()) != NURSERY_OK) break;
        atOnce = running.lines.trace;
    }
    RunningGame queued([](nursery_config& c) { c.first_scene = "Main_Screen"; });
    for (const auto& line : script) ASSERT_EQ(nursery_script_queue(queued.game, line.data(), line.size()), NURSERY_OK);
    int pending = 0;
    ASSERT_EQ(nursery_script_pending(queued.game, &pending), NURSERY_OK);
    EXPECT_EQ(pending, 1);
    // A line given directly would run ahead of those still queued, so it is refused until they are
    // done.
    EXPECT_EQ(nursery_script_line(queued.game, "wait 1", 6), NURSERY_ERROR_BUSY);
    int frames = 0;
    while (nursery_frame(queued.game) == NURSERY_OK) ++frames;
    EXPECT_EQ(nursery_frame(queued.game), NURSERY_STOPPED);  // the queued quit ended the game
    EXPECT_EQ(queued.lines.trace, atOnce);
    // A loose bound, more than the first wait alone; the comparison of the traces above is the
    // exact check.
    EXPECT_GT(frames, 120);
    ASSERT_EQ(nursery_script_pending(queued.game, &pending), NURSERY_OK);
    EXPECT_EQ(pending, 0);
    // A whole script can be checked before anything starts.
    EXPECT_EQ(nursery_script_check("tapnode \"Title.png\" 2", 20, 1), NURSERY_OK);
    // The last argument is the line number the message has to begin with, so a host that checks a
    // script line by line can pass its own count.
    EXPECT_EQ(nursery_script_check("wait", 4, 7), NURSERY_ERROR_BAD_SCRIPT);
    EXPECT_EQ(std::string(nursery_last_error()).rfind("line 7", 0), 0u) << nursery_last_error();
}

// The frame hook runs after every frame, whichever call passed it; a 0 from it ends the game.
TEST(EmbedApi, TheFrameHookSeesEveryFrameAndCanEndTheGame) {
    struct Count {
        int frames = 0, stopAt = 100;
    } count;
    RunningGame running([&](nursery_config& c) {
        c.frame_user = &count;
        c.frame_done = [](void* user) {
            auto* n = static_cast<Count*>(user);
            // Counts first and compares after: the 99th call still gives 1, the 100th gives 0.
            return ++n->frames < n->stopAt ? 1 : 0;
        };
    });
    ASSERT_EQ(nursery_frame(running.game), NURSERY_OK);
    ASSERT_EQ(nursery_script_line(running.game, "frames 9", 8), NURSERY_OK);
    // One frame from nursery_frame and nine from the script line, so both ways of passing frames
    // go through the hook.
    EXPECT_EQ(count.frames, 10);
    // A minute would be 3600 frames, but the hook stops it after 90 more. Being cut short this way
    // still counts as OK for the monkey; the next call is the one that reports STOPPED.
    ASSERT_EQ(nursery_monkey(running.game, 3, 60, nullptr, nullptr, nullptr), NURSERY_OK);  // ends at 100
    EXPECT_EQ(count.frames, 100);
    EXPECT_EQ(nursery_frame(running.game), NURSERY_STOPPED);
    unsigned long long passed = 0;
    ASSERT_EQ(nursery_frames_passed(running.game, &passed), NURSERY_OK);
    // The frame at which the hook said stop is counted, and the refused nursery_frame after it is
    // not.
    EXPECT_EQ(passed, 100u);
}

// The parental gate, drawn by the game: the dialog's buttons are where nursery_dialog says, in
// screen pixels, and tapping the right sum there passes it.
TEST(EmbedApi, TheGateIsAnsweredByTouchesWhereTheDialogSaysItsButtonsAre) {
    RunningGame running([](nursery_config& c) { c.width = 2048, c.height = 1536, c.first_scene = "Main_Screen"; });
    nursery_game* g = running.game;
    ASSERT_EQ(nursery_script_line(g, "wait 1", 6), NURSERY_OK);
    size_t length = 0;
    char json[4096];
    ASSERT_EQ(nursery_dialog(g, json, sizeof json, &length), NURSERY_OK);
    // With no dialog open the answer is the JSON value null, not an error or an empty string.
    EXPECT_STREQ(json, "null");
    int result = -1;
    // The first callback supplies the random numbers. Returning 0 each time fixes the question, so
    // the text expected below can be written out.
    ASSERT_EQ(nursery_ask_gate(g, [](void*) { return 0u; }, nullptr, [](void* user, int r) { *static_cast<int*>(user) = r; },
                               &result),
              NURSERY_OK);
    // One gate at a time: this is refused and leaves the first one open.
    EXPECT_EQ(nursery_ask_gate(g, nullptr, nullptr, [](void*, int) {}, nullptr), NURSERY_ERROR_BUSY);
    ASSERT_EQ(nursery_frame(g), NURSERY_OK);
    ASSERT_EQ(nursery_dialog(g, json, sizeof json, &length), NURSERY_OK);
    const std::string dialog(json, length);
    EXPECT_EQ(dialog.rfind("{\"question\":\"What is 2 + 8?\",\"buttons\":{", 0), 0u) << dialog;
    // Finds a button by name in the JSON and reads the first two numbers of its list. The offset
    // skips the name, its two quotes, the colon and the bracket: for ok, "ok":[ is 2 + 4 = 6
    // characters.
    const auto button = [&](const std::string& name) {
        const size_t at = dialog.find("\"" + name + "\":[");
        EXPECT_NE(at, std::string::npos) << name;
        double x = 0, y = 0;
        std::sscanf(dialog.c_str() + at + name.size() + 4, "%lf,%lf", &x, &y);
        return std::pair{x, y};
    };
    // 2 + 8 is 10, entered as the digits 1 and 0 and then confirmed.
    for (const char* key : {"1", "0", "ok"}) {
        const auto [x, y] = button(key);
        EXPECT_TRUE(x > 0 && x < 2048 && y > 0 && y < 1536) << key;  // on the 2048 x 1536 screen
        ASSERT_EQ(nursery_touch(g, NURSERY_TOUCH_BEGAN, x, y), NURSERY_OK);
        // The press gets a frame of its own before the release is sent, as in a script's tap.
        ASSERT_EQ(nursery_frame(g), NURSERY_OK);
        ASSERT_EQ(nursery_touch(g, NURSERY_TOUCH_ENDED, x, y), NURSERY_OK);
        ASSERT_EQ(nursery_script_line(g, "frames 2", 8), NURSERY_OK);
    }
    EXPECT_EQ(result, NURSERY_GATE_PASSED);
    ASSERT_EQ(nursery_dialog(g, json, sizeof json, &length), NURSERY_OK);
    // Once answered the dialog is gone, and the report is back to null.
    EXPECT_STREQ(json, "null");
}

// A host's own lines join the game's log; warnings reach their own callback and the log file
// marks them.
TEST(EmbedApi, TheHostsLinesAndWarningsReachTheLogAndItsFile) {
    // mkdtemp writes the real name over the X's, so this has to be an array and not a pointer to a
    // literal. A new folder for each run keeps an older log out of the check.
    char folder[] = "/tmp/nursery-embed-log-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/nursery.log";
    std::vector<std::string> warnings;
    {
        RunningGame running([&](nursery_config& c) {
            c.log_file = file.c_str();
            // Gets the same user pointer as the other line callbacks. Warnings go into trace with
            // a prefix of their own, so traced() can find them.
            c.warning_line = [](void* user, const char* line) {
                static_cast<Lines*>(user)->trace.push_back(std::string("WARNING ") + line);
            };
        });
        ASSERT_EQ(nursery_log(running.game, "host: hello", 0), NURSERY_OK);
        // The line break comes out as a backslash and an n in the trace, the callbacks and the
        // file, so one call stays one line. The last argument of 1 makes it a warning.
        ASSERT_EQ(nursery_log(running.game, "host: no album\nhere", 1), NURSERY_OK);
        EXPECT_TRUE(running.lines.traced(" log host: hello"));
        EXPECT_TRUE(running.lines.traced(" log host: no album\\nhere"));
        EXPECT_TRUE(running.lines.traced("WARNING host: no album\\nhere"));
        EXPECT_FALSE(running.lines.traced("WARNING host: hello"));
        ASSERT_FALSE(running.lines.log.empty());
        // The log callback receives the bare text, with neither a time nor the word warning in
        // front; the file adds those.
        EXPECT_EQ(running.lines.log.back(), "host: no album\\nhere");
    }
    // Opened after the block above has destroyed the game, so nothing is writing to the file any
    // more.
    std::FILE* f = std::fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string text(1 << 16, '\0');
    // Cut down to the bytes read. The checks see at most the first 64 KiB, far more than these few
    // lines should need.
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    // The version line must be the very first in the file, at time 0.000, ahead of whatever the
    // start logs.
    EXPECT_EQ(text.rfind(std::string("0.000 nursery ") + NURSERY_VERSION + "\n", 0), 0u) << text.substr(0, 60);
    EXPECT_NE(text.find(" host: hello\n"), std::string::npos);
    EXPECT_NE(text.find(" warning: host: no album\\nhere\n"), std::string::npos);
    std::remove(file.c_str());
    ::rmdir(folder);
}

// A run with seed 7 for 2 s is 120 frames, which the summary has to open with. failures starts at
// -1, so a 0 shows that the call filled it in.
TEST(EmbedApi, TheMonkeyPlaysAndSumsUp) {
    RunningGame running([](nursery_config& c) { c.first_scene = "Main_Screen"; });
    std::string summary;
    long failures = -1;
    // Assigns rather than appends, so if several lines come, the last one is kept as the summary.
    ASSERT_EQ(nursery_monkey(running.game, 7, 2, [](void* user, const char* line) { *static_cast<std::string*>(user) = line; },
                             &summary, &failures),
              NURSERY_OK);
    EXPECT_EQ(summary.rfind("monkey frames=120 ", 0), 0u) << summary;
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(running.lines.traced(" touch began "));
}

// A page queues a script's lines and takes a frame at a time; once the queue has run out it
// gives the script's last lines, which pass no frame, one by one: the trace is the one the same
// lines give at once.
TEST(EmbedApi, QueuedLinesThenGivenLinesTraceAsAllGivenLines) {
    const std::vector<std::string> queued = {"wait 0.5", "tap 512 384", "key back"}, given = {"dump -", "banner 40"};
    std::vector<std::string> whole;
    {
        RunningGame running;
        for (const auto* part : {&queued, &given})
            for (const std::string& line : *part)
                ASSERT_EQ(nursery_script_line(running.game, line.data(), line.size()), NURSERY_OK) << line;
        whole = running.lines.trace;
    }
    RunningGame running;
    for (const std::string& line : queued) ASSERT_EQ(nursery_script_queue(running.game, line.data(), line.size()), NURSERY_OK);
    int pending = 1, frames = 0;
    // pending starts at 1 to enter the loop. The bound of 100 stops a queue that does not run dry
    // from hanging the test; the exact count is checked after it.
    for (; pending && frames < 100; ++frames) {
        // Tried before each frame while lines are queued. It must not pass a frame or trace
        // anything, or the count and the comparison below would be off.
        EXPECT_EQ(nursery_script_line(running.game, "frames 1", 8), NURSERY_ERROR_BUSY);
        ASSERT_EQ(nursery_frame(running.game), NURSERY_OK);
        ASSERT_EQ(nursery_script_pending(running.game, &pending), NURSERY_OK);
    }
    EXPECT_EQ(frames, 30 + 2 + 1);  // the wait, the tap's two frames, the key's one
    // These lines were refused as busy a moment ago and must be taken now, without a spare frame
    // in between.
    for (const std::string& line : given)
        ASSERT_EQ(nursery_script_line(running.game, line.data(), line.size()), NURSERY_OK) << nursery_last_error();
    EXPECT_EQ(running.lines.trace, whole);
}

// What passes no frame is applied right after the frame before it: once the last queued frame
// has passed nothing is owed, and the host hears of the files the lines wrote.
TEST(EmbedApi, NothingIsOwedOnceTheLastQueuedFrameHasPassed) {
    char folder[] = "/tmp/nursery-embed-files-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // The first line passes 30 frames and the rest pass none, so all the others have to be applied
    // together with the 30th.
    const std::vector<std::string> script = {"wait 0.5", "screenshot " + dir + "/a.png", "dump " + dir + "/a.json",
                                             "wait 0", "dump -", "banner 40"};
    const auto tellFiles = [](nursery_config& c) { c.file_written = Lines::onFile; };
    Lines atOnce;
    {
        RunningGame running(tellFiles);
        for (const auto& line : script) ASSERT_EQ(nursery_script_line(running.game, line.data(), line.size()), NURSERY_OK);
        // Copies the files as well as the trace, before the game is destroyed at the end of the
        // block.
        atOnce = running.lines;
    }
    RunningGame running(tellFiles);
    for (const auto& line : script) ASSERT_EQ(nursery_script_queue(running.game, line.data(), line.size()), NURSERY_OK);
    int pending = 1, frames = 0;
    for (; pending; ++frames) {
        ASSERT_EQ(nursery_frame(running.game), NURSERY_OK);
        ASSERT_EQ(nursery_script_pending(running.game, &pending), NURSERY_OK);
    }
    // A count of 31 would mean that the screenshot and the lines after it had waited for a further
    // frame.
    EXPECT_EQ(frames, 30);
    // Both runs write to the same paths, one over the other, so the names in the two traces agree.
    EXPECT_EQ(running.lines.trace, atOnce.trace);
    const std::vector<std::string> written = {"picture " + dir + "/a.png", "json " + dir + "/a.json"};
    // Each file is reported once, in script order. `dump -` goes to the trace and writes no file,
    // so it is absent here.
    EXPECT_EQ(running.lines.files, written);
    EXPECT_EQ(atOnce.files, written);
    std::filesystem::remove_all(dir);
}

TEST(EmbedApi, QuitOrStopEndsTheScript) {
    {
        RunningGame stopped;
        EXPECT_EQ(nursery_stop(stopped.game), NURSERY_OK);
        EXPECT_EQ(nursery_script_line(stopped.game, "wait 1", 6), NURSERY_STOPPED);
        // Starts at 1 so that the 0 below must come from the call. A stopped game takes no more
        // lines but still says how many frames have passed.
        unsigned long long frames = 1;
        EXPECT_EQ(nursery_frames_passed(stopped.game, &frames), NURSERY_OK);
        EXPECT_EQ(frames, 0u);
    }
    RunningGame running;
    EXPECT_EQ(nursery_script_line(running.game, "# a comment", 11), NURSERY_OK);
    // Quit is reported as STOPPED, the same status as a line given after nursery_stop, while the
    // comment line above counts as a good line that does nothing.
    EXPECT_EQ(nursery_script_line(running.game, "quit", 4), NURSERY_STOPPED);
    // The header the test was compiled with and the library it is linked to must name the same
    // version.
    EXPECT_STREQ(nursery_version(), NURSERY_VERSION);
}

}  // namespace
