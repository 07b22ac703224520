// nursery: plays the game; with --headless, runs it from a script and writes the trace.
#include <fstream>
#include <iostream>

#include "Options.h"
#include "Session.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = parseOptions(argc, argv, error);
    if (!options) {
        if (!error.empty()) std::cerr << "nursery: " << error << '\n';
        std::cerr << usageText();
        return error.empty() ? 0 : 2;
    }
    if (!options->headless) {
        std::cerr << "nursery: the window is not built yet; run with --headless (see README.md)\n";
        return 2;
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
    std::istream* script = &std::cin;
    if (options->script) {
        scriptFile.open(*options->script);
        if (!scriptFile) {
            std::cerr << "nursery: cannot read the script " << *options->script << '\n';
            return 2;
        }
        script = &scriptFile;
    }

    int code = 0;
    {
        Session session(*options, [traceOut](const std::string& line) {
            if (traceOut) *traceOut << line << '\n';
        });
        if (!session.start(error)) {
            std::cerr << "nursery: " << error << '\n';
            return 2;
        }
        code = session.runScript(*script, error);
        if (code != 0) std::cerr << "nursery: script " << error << '\n';
    }
    if (traceOut) traceOut->flush();
    return code;
}
