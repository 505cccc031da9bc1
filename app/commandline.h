#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tavrel {

// What the window's command line asks for.
struct LaunchOptions {
    std::optional<int> runs;            // battles per request, set in the spin box at start
    std::optional<std::uint64_t> seed;  // the first request's seed
    bool help = false;
    bool version = false;
    bool verbose = false;         // the web engine's own messages on the terminal too
    bool quitAfterStart = false;  // ends once start-up has finished (not listed in --help)
    QString helpText;             // the text --help prints
    QString error;                // set when the command line cannot be run
};

// Reads arguments (the program name first), as QCommandLineParser does, and checks the values:
// --runs 1 .. 100000, --seed 0 .. 18446744073709551615.
LaunchOptions parseCommandLine(const QStringList& arguments);

}  // namespace tavrel
