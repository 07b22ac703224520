/* nursery.h: the game as a library any host application can embed.
 *
 * Plain C (C99 and C++). One game runs in a process at a time: the game keeps process-wide
 * state, so a second nursery_create() before nursery_destroy() fails with
 * NURSERY_ERROR_ALREADY_RUNNING; a create after a destroy starts a fresh game. Every function
 * is called from the one thread that created the game (the thread of its GL context).
 *
 * Every function checks its arguments and returns a nursery_status: NURSERY_OK (0), or a
 * negative error code with a message for people that nursery_last_error() returns until the
 * next call. No argument makes a call crash: a null or destroyed handle, a null string, a
 * number that is not finite are all reported as errors. Strings are UTF-8 and must end in a
 * NUL byte; one longer than NURSERY_MAX_STRING bytes is refused (NURSERY_ERROR_BAD_ARGUMENT)
 * without reading further.
 *
 * Time passes only in nursery_frame(): each call advances the game by exactly 1/60 s, so a
 * session is a pure function of its input and its seed. Input (touches, keys) is taken when it
 * is given and reaches the game in the next frame.
 *
 * Usage, headless, writing the trace to standard output:
 *
 *     #include <stdio.h>
 *     #include <nursery/nursery.h>
 *
 *     static void print_line(void *user, const char *line) { (void)user; puts(line); }
 *
 *     int main(void) {
 *         nursery_config config;
 *         nursery_config_init(&config);          // 1024x768, the installed pack, seed 1, splash
 *         config.trace_line = print_line;
 *         nursery_game *game = NULL;
 *         if (nursery_create(&config, &game) != NURSERY_OK) {
 *             fprintf(stderr, "%s\n", nursery_last_error());
 *             return 2;
 *         }
 *         nursery_touch(game, NURSERY_TOUCH_BEGAN, 512, 384);   // pixels from the top-left
 *         nursery_frame(game);
 *         nursery_touch(game, NURSERY_TOUCH_ENDED, 512, 384);
 *         for (int i = 0; i < 60; ++i) nursery_frame(game);     // one simulated second
 *         nursery_script_line(game, "wait 2", 6);     // a line of the driver's script
 *         nursery_destroy(game);
 *         return 0;
 *     }
 *
 * Build: cc host.c $(pkg-config --cflags --libs nursery), or in CMake
 * find_package(nursery) and target_link_libraries(host PRIVATE nursery::nursery).
 */
#ifndef NURSERY_NURSERY_H
#define NURSERY_NURSERY_H

#include <stddef.h>

#if defined(_WIN32)
#define NURSERY_API
#else
#define NURSERY_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The longest string any function takes, in bytes (without the NUL). */
#define NURSERY_MAX_STRING 65536
/* A line of script must be shorter than this many bytes. */
#define NURSERY_SCRIPT_LINE_BYTES 65536

/* What every function returns. */
typedef enum nursery_status {
    NURSERY_OK = 0,
    /* nursery_script_line(): the line asks to stop (quit), or the game has ended. */
    NURSERY_STOPPED = 1,
    /* The game handle is null. */
    NURSERY_ERROR_NULL_HANDLE = -1,
    /* The handle is not the running game's: it was destroyed (or never made by create). */
    NURSERY_ERROR_STALE_HANDLE = -2,
    /* A pointer argument that must not be null is null. */
    NURSERY_ERROR_NULL_ARGUMENT = -3,
    /* An argument is out of its range: a coordinate or height that is not finite, a size or
     * count below 1, an unknown touch phase or drawing mode, a string over NURSERY_MAX_STRING. */
    NURSERY_ERROR_BAD_ARGUMENT = -4,
    /* nursery_create() while a game is running. */
    NURSERY_ERROR_ALREADY_RUNNING = -5,
    /* The game cannot start: an unknown first scene, a writable directory that cannot be used,
     * no GL context to draw into. */
    NURSERY_ERROR_CANNOT_START = -6,
    /* A file cannot be written (screenshot). */
    NURSERY_ERROR_IO = -7,
    /* No drawn node shows that file (nursery_node_centre). */
    NURSERY_ERROR_NOT_FOUND = -8,
    /* nursery_script_line(): the line is not a command of the script. */
    NURSERY_ERROR_BAD_SCRIPT = -9,
    /* The caller's buffer is too small; *length says how large it must be. */
    NURSERY_ERROR_BUFFER_TOO_SMALL = -10,
    /* nursery_ask_exit(), nursery_ask_gate(): another dialog is up; nothing is shown.
     * nursery_script_line(): queued script lines are pending. */
    NURSERY_ERROR_BUSY = -11,
    /* An unexpected failure inside the game (out of memory). */
    NURSERY_ERROR_INTERNAL = -12
} nursery_status;

/* How the game draws. */
typedef enum nursery_drawing {
    /* Into an offscreen context of its own (EGL, no window): screenshots work, nothing is shown.
     * This is what the headless driver does. */
    NURSERY_DRAW_OFFSCREEN = 0,
    /* Into the OpenGL ES 2 context current on the calling thread at create and at every frame;
     * its default framebuffer is the screen (a window's, a view's), which the caller shows after
     * each frame (swaps). The game wants 8-bit red, green, blue and alpha, a 24-bit depth and an
     * 8-bit stencil buffer, no multisampling. */
    NURSERY_DRAW_CURRENT_CONTEXT = 1,
    /* Not at all: frames run, nothing is drawn, screenshots fail. */
    NURSERY_DRAW_NONE = 2
} nursery_drawing;

/* What the game's sounds play on. */
typedef enum nursery_sound {
    /* Nothing is heard; every sound is still written to the trace. What the headless driver
     * does. */
    NURSERY_SOUND_SILENT = 0,
    /* The system's sound device (SDL_mixer natively, Web Audio in a browser build). Without a
     * device the game plays silent, with a warning in the log. */
    NURSERY_SOUND_DEVICE = 1
} nursery_sound;

/* How a parental gate ended (nursery_ask_gate). */
typedef enum nursery_gate_result {
    NURSERY_GATE_PASSED = 0,
    NURSERY_GATE_WRONG_ANSWERS = 1,
    NURSERY_GATE_CLOSED = 2
} nursery_gate_result;

typedef enum nursery_touch_phase {
    NURSERY_TOUCH_BEGAN = 0,
    NURSERY_TOUCH_MOVED = 1,
    NURSERY_TOUCH_ENDED = 2
} nursery_touch_phase;

/* The key codes nursery_key() takes. */
#define NURSERY_KEY_BACK 6

/* The host application's services. The game asks for them by class and method name with a
 * signature: "()V" (a request, no answer) or "()Z" (a yes-or-no question). The methods the game
 * uses are, on class "org/nursery/app/AppActivity": showExitDialog, moreApps, SaveImageToAlbum,
 * rateApp, shareApp, showInterstitial, showBanner, hideBanner, showRewardedVideo (()V) and
 * isRewardedVideoLoaded (()Z); on "org/nursery/app/Connectivity": isConnectedToInternet (()Z).
 * Every request is written to the trace ("host METHOD") whether or not the host has it.
 * Any callback may be null. */
typedef struct nursery_host {
    void *user;
    /* Whether the host has the method; null: it has every method the game uses. */
    int (*has_method)(void *user, const char *cls, const char *method, const char *signature);
    /* The request. For "()Z" the return value is the answer (0 no, else yes); for "()V" it is
     * ignored. A request that needs an answer later (the exit question) returns at once, and the
     * host shows its question, or calls nursery_ask_exit() to have the game draw it. */
    int (*request)(void *user, const char *cls, const char *method, const char *signature);
    /* A notice with an OK button; null: the game draws it itself. */
    void (*message_box)(void *user, const char *title, const char *text);
} nursery_host;

/* Receives one line (UTF-8, no newline, valid only during the call). */
typedef void (*nursery_line_fn)(void *user, const char *line);

typedef struct nursery_config {
    /* The screen in pixels (default 1024x768); the design is stretched over it. */
    int width, height;
    /* The asset pack's folder; null: the pack installed with the library
     * (LIBDIR/../share/nursery/assets, or a folder "assets" beside the library). */
    const char *assets;
    /* Folders of real art laid over the pack, searched in order; may be null when count is 0. */
    const char *const *art;
    size_t art_count;
    /* Where the game keeps its store and saved pictures; null: a fresh temporary folder,
     * removed at destroy. */
    const char *writable;
    unsigned seed;               /* default 1 */
    /* The scene class to open first; null: the splash, as at a launch. */
    const char *first_scene;
    int drawing;                 /* a nursery_drawing; default NURSERY_DRAW_OFFSCREEN */
    /* Every trace line, "start …" first: the record of the session. */
    nursery_line_fn trace_line;
    /* Every log line (they also reach the trace as "log …"). */
    nursery_line_fn log_line;
    /* The log lines that tell of a problem a person may want to act on (a file that cannot be
     * read, no sound device); each reaches log_line too. */
    nursery_line_fn warning_line;
    /* The path of each file a line of script had the game write, once the line has been applied
     * (the trace says whether it could be): `picture` 1 for a screenshot's PNG, 0 for a dump's
     * JSON (dump FILE; not dump -). */
    void (*file_written)(void *user, const char *path, int picture);
    void *line_user;             /* passed to trace_line, log_line, warning_line and file_written */
    /* A file that keeps the log for people while the game runs: each line with the game time in
     * front and "warning:" before warnings, at most 1 MiB, the run before kept as NAME.1, the
     * library's version on the first line. Null: none. One that cannot be opened is a warning,
     * not an error: the game runs without it. */
    const char *log_file;
    int sound;                   /* a nursery_sound; default NURSERY_SOUND_SILENT */
    /* Called after every frame that passes, whichever call passed it (nursery_frame, and the
     * frames a nursery_script_line or nursery_monkey call passes on its own): a host paces the
     * frames and takes its input here. Returning 0 stops the game (as nursery_stop). Calls that
     * give input (touch, key, background, …) may be made from it; create and destroy may not. */
    int (*frame_done)(void *user);
    void *frame_user;
    /* Null: the headless driver's recording host: it has the methods the game uses, answers
     * every question no and shows nothing (each request is still traced). */
    const nursery_host *host;
} nursery_config;

typedef struct nursery_game nursery_game;

/* The library's version, "MAJOR.MINOR.PATCH". */
NURSERY_API const char *nursery_version(void);
/* The message of the last call's error on this thread ("" after a success). */
NURSERY_API const char *nursery_last_error(void);

/* Fills *config with the defaults. */
NURSERY_API nursery_status nursery_config_init(nursery_config *config);
/* Starts the game as a launch does (the first frame's work happens in the first nursery_frame).
 * The config and its strings are copied. */
NURSERY_API nursery_status nursery_create(const nursery_config *config, nursery_game **game);
/* Ends the game; the handle is stale afterwards (calls with it return
 * NURSERY_ERROR_STALE_HANDLE). */
NURSERY_API nursery_status nursery_destroy(nursery_game *game);

/* Advances the game by 1/60 s and draws the frame (unless NURSERY_DRAW_NONE); with script lines
 * queued (nursery_script_queue) the frame is the script's next. NURSERY_STOPPED once the game
 * has ended (nursery_stop, a frame_done that returned 0, a queued quit): no frame passes. */
NURSERY_API nursery_status nursery_frame(nursery_game *game);
/* The caller's surface (the default framebuffer of its context) is now width x height pixels
 * (NURSERY_DRAW_CURRENT_CONTEXT only). The picture keeps the shape the game was created with:
 * the largest rectangle of that shape, centred, with bands of a dark grey around it; touches
 * stay in surface pixels, and a touch that begins on a band reaches nothing (nor do its moves
 * and its end). */
NURSERY_API nursery_status nursery_resize(nursery_game *game, int width, int height);
/* Whether each frame is drawn into the caller's surface (on, the default) or not (0): then the
 * picture is drawn only when a screenshot asks for it, into a framebuffer of the game's own, as
 * offscreen; for a replay run faster than the surface can show it (NURSERY_DRAW_CURRENT_CONTEXT
 * only). */
NURSERY_API nursery_status nursery_present_frames(nursery_game *game, int on);
/* A touch at (x, y) in screen pixels from the top-left corner. */
/* `phase` is a nursery_touch_phase (an int, so that any value a caller passes is checked). */
NURSERY_API nursery_status nursery_touch(nursery_game *game, int phase, double x, double y);
/* A key release (NURSERY_KEY_BACK: the back button). */
NURSERY_API nursery_status nursery_key(nursery_game *game, int code);
/* The application went to the background (frames stop, input is dropped) or came back. */
NURSERY_API nursery_status nursery_background(nursery_game *game);
NURSERY_API nursery_status nursery_foreground(nursery_game *game);
/* The system is short of memory (a phone's memory warning): the game releases every cached
 * picture and font that nothing on show uses; what is needed again is loaded again. */
NURSERY_API nursery_status nursery_low_memory(nursery_game *game);
/* An advertising banner of this height in pixels was shown at the screen's foot (0: none). */
NURSERY_API nursery_status nursery_banner(nursery_game *game, double height);
/* Shows the exit question, drawn by the game over the scene; when the child answers, the
 * callback receives 1 to leave or 0 to stay (at most once, and never after destroy). */
NURSERY_API nursery_status nursery_ask_exit(nursery_game *game, void (*answered)(void *user, int leave), void *user);

/* Shows the parental gate (a sum a grown-up answers on a keypad), drawn by the game over the
 * scene; `answered` receives a nursery_gate_result when it closes (at most once, never after
 * destroy). `draw` gives the questions' random numbers (null: the system's random source),
 * apart from the game's seeded ones, so that a gate never changes what the game does next. */
NURSERY_API nursery_status nursery_ask_gate(nursery_game *game, unsigned (*draw)(void *user), void *draw_user,
                                            void (*answered)(void *user, int result), void *user);

/* Writes a line of the host's into the game's log (and so the trace, as "log TEXT"); a warning
 * when `warning` is not 0. Line breaks in it are written as \n. */
NURSERY_API nursery_status nursery_log(nursery_game *game, const char *text, int warning);

/* Writes the current frame as a PNG file (traced); NURSERY_ERROR_IO when it cannot. */
NURSERY_API nursery_status nursery_screenshot(nursery_game *game, const char *path);

/* ---- test hooks */
/* The running scene as JSON, into buffer (NUL-terminated). *length receives the length the
 * JSON has (without the NUL); with a null buffer or one too small nothing is written and
 * NURSERY_ERROR_BUFFER_TOO_SMALL (or NURSERY_OK for a null buffer with capacity 0) says so. */
NURSERY_API nursery_status nursery_dump(nursery_game *game, char *buffer, size_t capacity, size_t *length);
/* The centre, in design units from the bottom-left, of the on-screen box of the k-th (from 1)
 * drawn node showing `file`; NURSERY_ERROR_NOT_FOUND (traced) when there is none. */
NURSERY_API nursery_status nursery_node_centre(nursery_game *game, const char *file, long k, double *x, double *y);
/* Applies one line of the driver's script (see the README: wait, frames, tap, drag, tapnode,
 * key, dump, screenshot, banner, quit, …), with the frames it takes. `line` holds `length`
 * bytes, without the line's end, and need not end in a NUL (a NUL byte inside it makes it a bad
 * line). Returns NURSERY_OK, NURSERY_STOPPED for quit (or once the game has ended), or
 * NURSERY_ERROR_BAD_SCRIPT with the line's number: lines are numbered from 1, counting every
 * line given, blank and comment lines too. */
NURSERY_API nursery_status nursery_script_line(nursery_game *game, const char *line, size_t length);
/* Whether a line is a command of the script (or blank, or a comment), without a game: a host
 * checks a whole script before it starts anything. NURSERY_ERROR_BAD_SCRIPT with the message
 * "line NUMBER: …" when it is not. */
NURSERY_API nursery_status nursery_script_check(const char *line, size_t length, unsigned long number);
/* Queues one line of the driver's script (as nursery_script_line takes it) for a host whose
 * frames are called back one at a time (a browser's animation frames): each nursery_frame()
 * then takes the queued lines' next frame. What passes no frame (dump, screenshot, banner,
 * `wait 0`, …) is applied as soon as it is reached: at once when no queued frame is owed, else
 * right after the frame before it, so the trace is the same as the same lines given to
 * nursery_script_line, and nothing owed is left once nursery_script_pending says 0. A bad line
 * is refused at once (NURSERY_ERROR_BAD_SCRIPT, numbered as nursery_script_line numbers); a
 * queued quit, once reached, ends the game (NURSERY_STOPPED from this call if it is reached
 * here, else from the next nursery_frame). */
NURSERY_API nursery_status nursery_script_queue(nursery_game *game, const char *line, size_t length);
/* *pending: 1 while queued lines have yet to be applied or their frames to pass, else 0.
 * nursery_script_line() refuses a line while lines are pending (NURSERY_ERROR_BUSY). */
NURSERY_API nursery_status nursery_script_pending(nursery_game *game, int *pending);
/* The dialog on show (exit question, parental gate, notice) as JSON, sized as nursery_dump:
 * {"question":"What is 7 + 5?","buttons":{"0":[x,y],…,"ok":[x,y]}}, each button's centre in
 * surface pixels from the top-left; "null" when none is up. */
NURSERY_API nursery_status nursery_dialog(nursery_game *game, char *buffer, size_t capacity, size_t *length);
/* Seeded random play for `seconds` of game time (rounded to frames), checking the game's
 * invariants after every frame (each failure a trace line "monkey failure TEXT"); stops early
 * when the game ends. `summary` (may be null) receives the run's one-line summary
 * ("monkey frames=N touches=N … failures=N …"); *failures (may be null) the failures found. */
NURSERY_API nursery_status nursery_monkey(nursery_game *game, unsigned long long seed, double seconds,
                                          nursery_line_fn summary, void *user, long *failures);
/* Ends the game early: no more frames pass, input is ignored, nursery_script_line() returns
 * NURSERY_STOPPED. May be called from a callback (a host whose trace can no longer be written). */
NURSERY_API nursery_status nursery_stop(nursery_game *game);
/* The number of frames passed since create. */
NURSERY_API nursery_status nursery_frames_passed(nursery_game *game, unsigned long long *frames);

#ifdef __cplusplus
}
#endif

#endif
