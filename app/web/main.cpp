// nursery in a browser page: the page (index.html) loads the asset pack into /assets and the
// stored files into /store, writes the script it was given to a file, and calls main with the
// same options as the desktop's (--script, --seed, --screen, --scene; --assets assets and
// --writable /store), and --web-fixed-screen when the page's address gave the screen size,
// --web-unpaced for frames as fast as the page can draw them.
#include <emscripten.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include "BrowserRunner.h"
#include "Options.h"
#include "ScriptLines.h"
#include "nursery/nursery.h"

namespace {

BrowserRunner* runner = nullptr;  // lives as long as the page

void fail(const std::string& message) {
    std::cerr << "nursery: " << message << '\n';
    EM_ASM({ if (Module.onFail) Module.onFail(UTF8ToString($0)); }, message.c_str());
}

// Reads the whole script and checks every line before anything starts; false with `error` at
// the first bad line.
bool readScript(std::istream& in, std::vector<std::string>& lines, std::string& error) {
    std::string line;
    for (int number = 1;; ++number) {
        const ScriptRead read = readScriptLine(in, line, number, error);
        if (read == ScriptRead::Bad) return false;
        if (read == ScriptRead::End) return true;
        if (nursery_script_check(line.data(), line.size(), (unsigned long)number) != NURSERY_OK) {
            error = nursery_last_error();
            return false;
        }
        lines.push_back(line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    BrowserSettings settings;
    std::vector<const char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--web-fixed-screen") == 0) settings.fixedScreen = true;
        else if (std::strcmp(argv[i], "--web-unpaced") == 0) settings.unpaced = true;
        else args.push_back(argv[i]);
    }
    std::string error;
    auto options = parseOptions(int(args.size()), args.data(), error);
    if (!options) {
        fail(error.empty() ? "bad options" : error);
        return 2;
    }
    BrowserScript script;
    if (options->script) {
        std::ifstream in(*options->script);
        if (!in) {
            fail("cannot read the script " + *options->script);
            return 2;
        }
        script.given = true;
        if (!readScript(in, script.lines, error)) {
            fail("script " + error);
            return 2;
        }
    }
    runner = new BrowserRunner(*options, std::move(script), settings);
    if (!runner->start(error)) {
        fail(error);
        return 2;
    }
    runner->run();
    return 0;
}
