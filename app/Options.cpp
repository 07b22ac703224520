/*
 * Turns the command line into an Options value and that value into the nursery_config the game
 * starts from. parseOptions begins with the pack folder found by defaultAssetRoot, lets the
 * arguments override it, and returns either complete options or nullopt with the reason in
 * `error`. configureGame then lends the strings to the config as plain pointers, so the Options
 * must outlive the config's use. The usage, help and version texts are kept here too, apart from
 * the parsing, so a new option has to be added in both places.
 */
#include "Options.h"

#include "Excerpt.h"
#include "base/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Accepts plain decimal digits and nothing else. from_chars refuses an empty string, a sign, a
// leading space and a number too large for unsigned, and the p == end test refuses trailing text:
// "12" passes, "12px" does not. In that last case `out` has already been set to 12, so use it only
// when the result is true.
bool parseUnsigned(const std::string& s, unsigned& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Splits at the first lower-case x: "1136x640" gives 1136 and 640, while "1x2x3" fails because
// "2x3" is not a number. Both sides must be from 1 to 16384, which also keeps the casts to int in
// range. w and h are written only after every check, so a refused size leaves them as they were.
bool parseScreen(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    unsigned uw = 0, uh = 0;
    if (!parseUnsigned(s.substr(0, x), uw) || !parseUnsigned(s.substr(x + 1), uh)) return false;
    if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384) return false;
    w = int(uw);
    h = int(uh);
    return true;
}

// Seconds of simulated play: a finite number above 0, up to ten simulated days.
bool parseSeconds(const std::string& s, double& out) {
    return engine::parseNumberText(s, out) && std::isfinite(out) && out > 0 && out <= 864000;
}

}  // namespace

const char* usageText() {
    return "usage: nursery [--headless] [--script FILE] [--trace FILE|-] [--seed N] [--screen WxH]\n"
           "               [--assets DIR] [--art DIR]... [--writable DIR] [--scene NAME] [--monkey SECONDS]\n"
           "               [--verbose] [-h|--help] [--version]\n";
}

const char* helpText() {
    return "usage: nursery [OPTION]...\n"
           "Plays the game in a window; with --headless, runs it from a script and writes the trace.\n"
           "\n"
           "  --headless          no window, no sound, no clock: frames pass only as the script says\n"
           "  --script FILE       the script to replay (headless without one: standard input)\n"
           "  --trace FILE|-      write every event to FILE, one a line (-: standard output)\n"
           "  --seed N            seed both random sources (default 1)\n"
           "  --screen WxH        the screen size in pixels (default 1024x768); in the window its size\n"
           "  --assets DIR        the packaged asset pack (default: assets beside the program)\n"
           "  --art DIR           a folder of real art laid over the pack (may be given more than once)\n"
           "  --writable DIR      the writable directory (default: headless, a fresh temporary one,\n"
           "                      removed at exit; in the window, $XDG_DATA_HOME/nursery or\n"
           "                      ~/.local/share/nursery)\n"
           "  --scene NAME        open the named scene class instead of the splash\n"
           "  --monkey SECONDS    play seeded random input for that simulated time, checking the game\n"
           "                      after every frame; prints one summary line (exit 1 when a check failed)\n"
           "  --verbose           in the window, also echo every log line to standard error\n"
           "  -h, --help          print this help and exit\n"
           "  --version           print the version and exit\n"
           "\n"
           "In the window: F11 full screen, F12 screenshot, Escape back. Its log lines go to nursery.log\n"
           "in the writable directory (the one before it is kept as nursery.log.1); standard error\n"
           "carries only warnings and errors. Exit status: 0 done, 1 a monkey check failed, 2 the\n"
           "program cannot run as asked.\n"
           "\n"
           "Script commands, one a line ('#' starts a comment; X Y in design units, origin bottom-left):\n"
           "  wait S              S seconds of frames (S x 60, rounded)\n"
           "  frames N            N frames\n"
           "  tap X Y             touch down, one frame, touch up at the same point, one frame\n"
           "  down X Y            a touch begins, then one frame (move X Y and up X Y likewise)\n"
           "  drag X1 Y1 X2 Y2 S  down, one move a frame along the line for S seconds, up at the end\n"
           "  tapnode FILE [K]    tap the K-th (default 1st) drawn node showing FILE (downnode, upnode\n"
           "                      likewise); FILE runs to the end of the line or a trailing K, or is\n"
           "                      given in \"quotes\"\n"
           "  key back | key N    a key release (back is 6), then one frame\n"
           "  background          the game goes to the background (foreground brings it back)\n"
           "  dump FILE|-         write the running scene as JSON (-: into the trace)\n"
           "  screenshot FILE     write the current frame as PNG\n"
           "  banner H            the host reports a banner of height H (0: none)\n"
           "  quit                end the run\n";
}

// The two literals are joined at compile time, so NURSERY_VERSION has to be defined as a quoted
// string.
const char* versionText() { return "nursery " NURSERY_VERSION; }

// Where an installed tree keeps the pack, relative to the program's folder (the install rules
// say; the tree can be moved as a whole).
#ifndef NURSERY_PACK_FROM_PROGRAM
#define NURSERY_PACK_FROM_PROGRAM "../share/nursery/assets"
#endif

// Starts from the program's own path, not the working directory, so the game finds its pack
// wherever it is started from. Only when that link cannot be read does it fall back to "assets"
// relative to the working directory.
std::string defaultAssetRoot() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    // A build tree has the pack beside the program; an installed tree has it under share/.
    const auto beside = exe.parent_path() / "assets";
    // The error_code overload makes a missing folder answer false instead of throwing.
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
    // lexically_normal folds the ".." away as text: a program in /opt/game/bin with the default
    // setting gives /opt/game/share/nursery/assets.
    const auto installed = (exe.parent_path() / NURSERY_PACK_FROM_PROGRAM).lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
    // With neither folder present the path beside the program is still returned, so the result is
    // a place to look, not proof that a pack exists.
    return beside.string();
}

std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    o.assets = defaultAssetRoot();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. It is taken whatever it looks like: "--script --headless" names a
        // script called --headless.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--script") {
            if (!value(v)) return std::nullopt;
            o.script = v;
        } else if (arg == "--trace") {
            if (!value(v)) return std::nullopt;
            o.trace = v;
        } else if (arg == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!parseUnsigned(v, o.seed)) {
                error = "--seed wants a whole number from 0 to " + std::to_string(UINT_MAX) + ", not " + excerpt(v);
                return std::nullopt;
            }
        } else if (arg == "--screen") {
            if (!value(v)) return std::nullopt;
            if (!parseScreen(v, o.screenWidth, o.screenHeight)) {
                error = "--screen wants WIDTHxHEIGHT in pixels, for example 1136x640, not " + excerpt(v);
                return std::nullopt;
            }
        } else if (arg == "--assets") {
            if (!value(o.assets)) return std::nullopt;
        } else if (arg == "--art") {
            if (!value(v)) return std::nullopt;
            // Folders add up in the order given; for the other options that take a value, the last
            // one wins.
            o.art.push_back(v);
        } else if (arg == "--writable") {
            if (!value(v)) return std::nullopt;
            o.writable = v;
        } else if (arg == "--scene") {
            if (!value(v)) return std::nullopt;
            o.scene = v;
        } else if (arg == "--monkey") {
            if (!value(v)) return std::nullopt;
            double seconds = 0;
            if (!parseSeconds(v, seconds)) {
                error = "--monkey wants simulated seconds above 0, up to 864000 (ten days), not " + v;
                return std::nullopt;
            }
            o.monkeySeconds = seconds;
        } else if (arg == "--version") {
            // Parsing goes on, so a bad argument after --version is still an error.
            o.showVersion = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "-h" || arg == "--help") {
            o.help = true;
            // Returns at once: arguments after the help option are not looked at, but a bad one
            // before it has already failed.
            return o;
        } else {
            // Names are matched whole and there are no positional arguments, so "--seed=5" and a
            // bare file name both end here.
            error = "unknown option " + excerpt(arg);
            return std::nullopt;
        }
    }
    if (o.showVersion) return o;  // the version is printed whatever else was asked
    // Checked after the loop so that the two options clash in either order.
    if (o.monkeySeconds && o.script) {
        error = "--monkey plays on its own: it takes no --script";
        return std::nullopt;
    }
    return o;
}

// Copies no text: the config points into `options` and `art`, so both must stay alive and
// unchanged while it is in use.
void configureGame(const Options& options, nursery_config& config, std::vector<const char*>& art) {
    config.width = options.screenWidth;
    config.height = options.screenHeight;
    config.seed = options.seed;
    config.assets = options.assets.c_str();
    art.clear();
    for (const auto& folder : options.art) art.push_back(folder.c_str());
    // Taken only after the loop, since push_back may move the array and leave an earlier pointer
    // dangling.
    config.art = art.data();
    config.art_count = art.size();
    // Null means the option was not given, which differs from an empty string.
    config.writable = options.writable ? options.writable->c_str() : nullptr;
    config.first_scene = options.scene ? options.scene->c_str() : nullptr;
}
