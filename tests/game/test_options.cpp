// The driver's command line explains itself: --help says what every option and every script
// command does, on standard output, and a bad command line is refused with the usage.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "Options.h"
#include "TestSupport.h"

namespace {

// The options the usage names: every "--word" in it.
std::set<std::string> optionsOfTheUsage() {
    // A set, so an option the usage mentions twice is still counted once.
    std::set<std::string> out;
    const std::string usage = usageText();
    // Each search resumes past the two dashes just read, so the same pair is not found again.
    for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        size_t end = at + 2;
        while (end < usage.size() && std::islower(static_cast<unsigned char>(usage[end]))) ++end;
        // A name ends at the first character that is not a lower-case letter, so "--word=" gives
        // "--word". The cast is needed because islower is undefined for a negative char.
        out.insert(usage.substr(at, end - at));
    }
    return out;
}

// The help's line for `option`, without its first column ("  --option ARG" or "  -h, --option").
std::string meaningOf(const std::string& help, const std::string& option) {
    // The leading newline ties the match to the start of a line, and the trailing space keeps an
    // option from matching a longer one that begins with the same letters.
    for (const std::string& start : {"\n  " + option + " ", "\n  -h, " + option + " "}) {
        const size_t at = help.find(start);
        if (at == std::string::npos) continue;
        const size_t end = help.find('\n', at + 1);
        // On a last line without a newline, end is npos and substr simply takes the rest of the
        // text.
        const std::string line = help.substr(at + 1, end - at - 1);
        // start counts a newline that line no longer has, so start.size() - 1 is the first index
        // after the option and its space: 9 for "  --help ". Starting there skips the indent,
        // which is also two spaces wide.
        const size_t gap = line.find("  ", start.size() - 1);
        return gap == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', gap));
    }
    return "";
}

TEST(Options, HelpGivesEveryOptionOfTheUsageALineOfMeaningAndTheScriptCommands) {
    const std::string help = helpText();
    const std::set<std::string> options = optionsOfTheUsage();
    // Without the count, a usage that yielded no names would pass the loop below unchecked.
    EXPECT_EQ(options.size(), 13u);
    for (const std::string& option : options)
        EXPECT_GE(meaningOf(help, option).size(), 15u) << option << " has no line of meaning in\n" << help;
    for (const char* command : {"wait S", "frames N", "tap X Y", "down X Y", "move X Y", "up X Y", "drag X1 Y1 X2 Y2 S",
                                "tapnode FILE [K]", "downnode", "upnode", "key back", "background", "foreground",
                                "dump FILE|-", "screenshot FILE", "banner H", "quit"})
        EXPECT_NE(help.find(command), std::string::npos) << command;
}

TEST(Options, HelpAndVerboseAreRead) {
    const struct {
        std::vector<const char*> argv;
        bool help, verbose;
    } cases[] = {
        {{"nursery", "--help"}, true, false},
        {{"nursery", "-h"}, true, false},
        {{"nursery", "--verbose"}, false, true},
        {{"nursery", "--headless", "--help", "--not-an-option"}, true, false},  // help ends the reading
    };
    for (const auto& c : cases) {
        std::string error;
        const auto options = parseOptions(int(c.argv.size()), c.argv.data(), error);
        // The assertion must stop the test here, since the next lines dereference options.
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->help, c.help) << c.argv[1];
        EXPECT_EQ(options->verbose, c.verbose) << c.argv[1];
    }
}

TEST(Options, TheProgramPrintsItsHelpOnStandardOutputAndRefusesAnUnknownOptionWithTheUsage) {
    const CommandRun help = runCommand(std::string(NURSERY_BINARY) + " --help 2>/dev/null");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, helpText());
    // The order of the redirections matters: stderr first joins the captured output, then stdout
    // alone is thrown away. Swapped, both would be lost.
    const CommandRun bad = runCommand(std::string(NURSERY_BINARY) + " --colour 2>&1 >/dev/null");
    EXPECT_EQ(bad.code, 2);
    // rfind from position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(bad.out.rfind("nursery: unknown option --colour\n" + std::string(usageText()), 0), 0u) << bad.out;
}

}  // namespace
