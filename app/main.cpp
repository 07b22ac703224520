// nursery: plays the game in a window; with --headless, runs it from a script and writes the trace.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <vector>

#include "Excerpt.h"
#include "Options.h"
#include "ScriptLines.h"
#include "TraceWriter.h"
#include "WindowRunner.h"
#include "nursery/nursery.h"

namespace {

// Standard input, output and error that are closed get /dev/null, so that no file the program
// opens later takes their number (and then their output). Returns which were closed.
std::vector<bool> fillClosedStandardStreams() {
    std::vector<bool> closed(3, false);
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        closed[size_t(fd)] = true;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return closed;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

using TraceLine = std::function<void(const std::string&)>;

// A headless game of the options, its trace to `trace`; a trace that can no longer be written
// ends the run: nothing more of it would be kept.
struct HeadlessGame {
    TraceWriter* trace = nullptr;
    nursery_game* game = nullptr;
    bool stopWhenMade = false;

    bool create(const Options& options) {
        std::vector<const char*> art;
        nursery_config config;
        nursery_config_init(&config);
        configureGame(options, config, art);
        config.line_user = this;
        config.trace_line = [](void* user, const char* line) {
            auto& self = *static_cast<HeadlessGame*>(user);
            if (!self.trace) return;
            self.trace->write(line);
            if (!self.trace->failed()) return;
            if (self.game) nursery_stop(self.game);
            else self.stopWhenMade = true;
        };
        if (nursery_create(&config, &game) != NURSERY_OK) {
            std::cerr << "nursery: " << nursery_last_error() << '\n';
            return false;
        }
        if (stopWhenMade) nursery_stop(game);
        return true;
    }
    ~HeadlessGame() {
        if (game) nursery_destroy(game);
    }
};

// Headless: the game through its C interface, the script read and applied as it comes
// (standard input without --script).
int runHeadless(const Options& options, std::istream& script, TraceWriter* trace) {
    HeadlessGame headless{trace};
    if (!headless.create(options)) return 2;
    std::string line, error;
    for (int number = 1;; ++number) {
        const ScriptRead read = readScriptLine(script, line, number, error);
        if (read == ScriptRead::Bad) {
            std::cerr << "nursery: script " << error << '\n';
            return 2;
        }
        if (read == ScriptRead::End) break;
        const nursery_status status = nursery_script_line(headless.game, line.data(), line.size());
        if (status == NURSERY_STOPPED) break;
        if (status != NURSERY_OK) {
            std::cerr << "nursery: script " << nursery_last_error() << '\n';
            return 2;
        }
    }
    return 0;
}

// In the window: a --script is read and checked whole first, so a bad line stops the run before
// the window opens; without one the window plays until it is closed.
int runWindow(const Options& options, std::istream* scriptFile, const TraceLine& traceLine) {
    std::string error;
    std::vector<std::string> script;
    if (scriptFile) {
        std::string line;
        for (int number = 1;; ++number) {
            const ScriptRead read = readScriptLine(*scriptFile, line, number, error);
            if (read == ScriptRead::End) break;
            if (read == ScriptRead::Bad || nursery_script_check(line.data(), line.size(), number) != NURSERY_OK) {
                std::cerr << "nursery: script " << (read == ScriptRead::Bad ? error : nursery_last_error()) << '\n';
                return 2;
            }
            script.push_back(line);
        }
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
int runMonkey(const Options& options, TraceWriter* trace, const TraceLine& traceLine) {
    std::string summary;
    long failures = 0;
    if (options.headless) {
        HeadlessGame headless{trace};
        if (!headless.create(options)) return 2;
        nursery_monkey(headless.game, options.seed, *options.monkeySeconds,
                       [](void* user, const char* line) { *static_cast<std::string*>(user) = line; }, &summary,
                       &failures);
    } else {
        WindowRunner runner(options, traceLine);
        std::string error;
        if (!runner.start(error)) {
            std::cerr << "nursery: " << error << '\n';
            return 2;
        }
        runner.runMonkey(options.seed, *options.monkeySeconds, summary, failures);
    }
    std::cout.flush();
    std::cout << summary << '\n';
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<bool> closedAtStart = fillClosedStandardStreams();
    std::string error;
    auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "nursery: " << error << '\n' << usageText() << "(nursery --help says what each option does)\n";
        return 2;
    }
    if (options->help) {
        std::cout << helpText() << std::flush;
        return std::cout ? 0 : 2;
    }
    if (options->showVersion) {
        std::cout << versionText() << '\n';
        return 0;
    }

    // The script is checked before the trace is opened, so that nothing is truncated for a run
    // that cannot start.
    std::ifstream scriptFile;
    struct stat scriptStat {};
    if (options->script) {
        const std::string& name = *options->script;
        if (::stat(name.c_str(), &scriptStat) != 0) {
            std::cerr << "nursery: cannot read the script " << excerpt(name) << ": " << std::strerror(errno) << '\n';
            return 2;
        }
        if (S_ISDIR(scriptStat.st_mode)) {
            std::cerr << "nursery: the script " << excerpt(name) << " is a directory\n";
            return 2;
        }
        scriptFile.open(name);
        if (!scriptFile) {
            std::cerr << "nursery: cannot read the script " << excerpt(name) << '\n';
            return 2;
        }
    }

    std::unique_ptr<TraceWriter> trace;
    if (options->trace) {
        const std::string& name = *options->trace;
        if (name == "-") {
            if (closedAtStart[STDOUT_FILENO]) {
                std::cerr << "nursery: cannot write the trace to standard output: it is closed\n";
                return 2;
            }
            trace = std::make_unique<TraceWriter>(STDOUT_FILENO, "standard output");
        } else {
            struct stat traceStat {};
            const bool traceExists = ::stat(name.c_str(), &traceStat) == 0;
            if (options->script && traceExists && sameFile(traceStat, scriptStat)) {
                std::cerr << "nursery: the trace " << excerpt(name) << " is the script; give the trace another file\n";
                return 2;
            }
            // Without --script the script is standard input (`--trace s.script < s.script`, or
            // `--trace /dev/stdin`): the trace must not be written over it either.
            struct stat inputStat {};
            if (!options->script && options->headless && !options->monkeySeconds && traceExists && ::fstat(STDIN_FILENO, &inputStat) == 0 &&
                sameFile(traceStat, inputStat)) {
                std::cerr << "nursery: the trace " << excerpt(name)
                          << " is the script on standard input; give the trace another file\n";
                return 2;
            }
            // Not waiting for a reader: a FIFO nobody reads is refused at once rather than hanging.
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
            if (fd < 0) {
                if (errno == ENXIO)
                    std::cerr << "nursery: cannot write the trace to " << excerpt(name)
                              << ": it is a FIFO that nothing reads; start its reader first\n";
                else
                    std::cerr << "nursery: cannot write the trace to " << excerpt(name) << ": " << std::strerror(errno) << '\n';
                return 2;
            }
            // Every line is then written whole, waiting for a slow reader as needed.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            trace = std::make_unique<TraceWriter>(fd, name);
        }
    }

    TraceWriter* out = trace.get();
    const TraceLine traceLine = [out](const std::string& line) {
        if (out) out->write(line);
    };
    int code = options->monkeySeconds
                   ? runMonkey(*options, out, traceLine)
                   : options->headless
                         ? runHeadless(*options, options->script ? scriptFile : std::cin, out)
                         : runWindow(*options, options->script ? &scriptFile : nullptr, traceLine);
    if (trace && !trace->finish()) {
        std::cerr << "nursery: " << trace->why() << '\n';
        if (code == 0) code = 2;
    }
    return code;
}
