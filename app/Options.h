#pragma once
// The command line of nursery.
#include <optional>
#include <string>
#include <vector>

#include "nursery/nursery.h"

struct Options {
    bool headless = false;
    std::optional<std::string> script;  // absent: standard input (headless)
    std::optional<std::string> trace;   // "-" for standard output
    unsigned seed = 1;
    int screenWidth = 1024, screenHeight = 768;
    std::string assets;                 // the packaged asset root
    std::vector<std::string> art;       // folders of real art over the pack, searched in order
    std::optional<std::string> writable;
    std::optional<std::string> scene;
    std::optional<double> monkeySeconds;  // --monkey: seeded random play for this simulated time
    bool showVersion = false;           // --version: print versionText() and exit
    bool verbose = false;                 // --verbose: the window echoes every log line to standard error
    bool help = false;                    // -h, --help: print the help and exit
};

// Parses argv; on a bad command line returns nullopt and puts the reason in `error`.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error);
// The two usage lines, shown after a bad command line.
const char* usageText();
// "nursery VERSION", the build's version.
const char* versionText();
// What --help prints: the usage, one line of meaning per option, the script's commands.
const char* helpText();
// The asset pack: beside the executable (a build tree), else where the install rules put it
// relative to the executable (../share/nursery/assets).
std::string defaultAssetRoot();

// Sets a game's config (made by nursery_config_init) from the options: the screen, the seed,
// the pack, the art folders, the writable folder and the first scene. Its strings point into
// `options`, and its art list into `art`: both must outlive the create.
void configureGame(const Options& options, nursery_config& config, std::vector<const char*>& art);
