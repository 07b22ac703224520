#include "Options.h"

#include "Excerpt.h"
#include "base/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

bool parseUnsigned(const std::string& s, unsigned& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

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
           "       nursery --version\n"
           "--monkey SECONDS plays seeded random input for that simulated time, checking the game after\n"
           "every frame, and prints one summary line (exit 1 when a check failed).\n"
           "Without --headless the game plays in a window: F11 full screen, F12 screenshot, Escape back.\n"
           "Script commands, one a line ('#' starts a comment; X Y in design units, origin bottom-left):\n"
           "  wait S | frames N | tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 S\n"
           "  tapnode FILE [K] | downnode FILE [K] | upnode FILE [K]   (the K-th drawn node showing FILE;\n"
           "      FILE runs to the end of the line or an optional trailing K, or is given in \"quotes\")\n"
           "  key back | key N | background | foreground | dump FILE|- | screenshot FILE | banner H | quit\n";
}

const char* versionText() { return "nursery " NURSERY_VERSION; }

// Where an installed tree keeps the pack, relative to the program's folder (the install rules
// say; the tree can be moved as a whole).
#ifndef NURSERY_PACK_FROM_PROGRAM
#define NURSERY_PACK_FROM_PROGRAM "../share/nursery/assets"
#endif

std::string defaultAssetRoot() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    // A build tree has the pack beside the program; an installed tree has it under share/.
    const auto beside = exe.parent_path() / "assets";
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
    const auto installed = (exe.parent_path() / NURSERY_PACK_FROM_PROGRAM).lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
    return beside.string();
}

std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    o.assets = defaultAssetRoot();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
            o.showVersion = true;
        } else if (arg == "-h" || arg == "--help") {
            error = "";
            return std::nullopt;
        } else {
            error = "unknown option " + excerpt(arg);
            return std::nullopt;
        }
    }
    if (o.showVersion) return o;  // the version is printed whatever else was asked
    if (o.monkeySeconds && o.script) {
        error = "--monkey plays on its own: it takes no --script";
        return std::nullopt;
    }
    return o;
}
