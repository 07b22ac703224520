// nursery: plays the game in a window; with --headless, runs it from a script and writes the trace.
#include <fstream>
#include <iostream>
#include <vector>

#include "Monkey.h"
#include "Options.h"
#include "Session.h"
#include "WindowRunner.h"

namespace {

// Headless: the script is read and applied as it comes (standard input without --script).
int runHeadless(const Options& options, std::istream& script, const Session::TraceLine& traceLine) {
    std::string error;
    Session session(options, traceLine);
    if (!session.start(error)) {
        std::cerr << "nursery: " << error << '\n';
        return 2;
    }
    const int code = session.runScript(script, error);
    if (code != 0) std::cerr << "nursery: script " << error << '\n';
    return code;
}

// In the window: a --script is read whole first, so a bad line stops the run before the window
// opens; without one the window plays until it is closed.
int runWindow(const Options& options, std::istream* scriptFile, const Session::TraceLine& traceLine) {
    std::string error;
    std::vector<ScriptCommand> script;
    if (scriptFile && !Session::readScript(*scriptFile, script, error)) {
        std::cerr << "nursery: script " << error << '\n';
        return 2;
    }
    WindowRunner runner(options, traceLine);
    if (!runner.start(error)) {
        std::cerr << "nursery: " << error << '\n';
        return 2;
    }
    return runner.run(script);
}

// The monkey plays instead of a script, headless or in the window; its summary is the last
// line of standard output, and any failed check makes the exit code 1.
int runMonkey(const Options& options, const Session::TraceLine& traceLine) {
    Monkey monkey(options.seed);
    const Session::TraceLine watched = monkey.watch(traceLine);
    std::string error;
    if (options.headless) {
        Session session(options, watched);
        if (!session.start(error)) {
            std::cerr << "nursery: " << error << '\n';
            return 2;
        }
        monkey.run(session, *options.monkeySeconds);
    } else {
        WindowRunner runner(options, watched);
        if (!runner.start(error)) {
            std::cerr << "nursery: " << error << '\n';
            return 2;
        }
        monkey.run(runner.session(), *options.monkeySeconds);
    }
    std::cout.flush();
    std::cout << monkey.summary() << '\n';
    return monkey.failures() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = parseOptions(argc, argv, error);
    if (!options) {
        if (!error.empty()) std::cerr << "nursery: " << error << '\n';
        std::cerr << usageText();
        return error.empty() ? 0 : 2;
    }

    std::ofstream traceFile;
    std::ostream* traceOut = nullptr;
    if (options->trace) {
        if (*options->trace == "-") {
            traceOut = &std::cout;
        } else {
            traceFile.open(*options->trace, std::ios::binary | std::ios::trunc);
            if (!traceFile) {
                std::cerr << "nursery: cannot write the trace to " << *options->trace << '\n';
                return 2;
            }
            traceOut = &traceFile;
        }
    }

    std::ifstream scriptFile;
    if (options->script) {
        scriptFile.open(*options->script);
        if (!scriptFile) {
            std::cerr << "nursery: cannot read the script " << *options->script << '\n';
            return 2;
        }
    }

    const Session::TraceLine traceLine = [traceOut](const std::string& line) {
        if (traceOut) *traceOut << line << '\n';
    };
    const int code = options->monkeySeconds ? runMonkey(*options, traceLine)
                     : options->headless
                         ? runHeadless(*options, options->script ? scriptFile : std::cin, traceLine)
                         : runWindow(*options, options->script ? &scriptFile : nullptr, traceLine);
    if (traceOut) traceOut->flush();
    return code;
}
