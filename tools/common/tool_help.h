// --help and --version, answered the same way by every command-line tool before it parses the
// rest of its command line: help goes to standard output and exits 0, so `tool --help | less`
// works and scripts can ask for the version without side effects.
#pragma once

#include <optional>

// Exit codes every tool uses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the work itself failed (processing, disk, interrupted)
inline constexpr int kExitUsage = 2;    // the command line or an input file is not usable

// When the arguments ask for help (--help, -h) or the version (--version, -V), prints it and
// returns the exit code; otherwise nothing. `help` is the full text, ending in a newline.
std::optional<int> answerHelpOrVersion(int argc, char** argv, const char* toolName,
                                       const char* help);

// "calorvane-render 2.3.1", as --version prints it.
const char* toolVersion();
