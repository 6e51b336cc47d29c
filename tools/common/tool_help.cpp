/*
 * Answers the first help or version flag it finds before "--", so "--version --help" prints only
 * the version. Both print to standard output and return an exit code; without such a flag the
 * caller goes on to parse its arguments.
 */
#include "tools/common/tool_help.h"

#include <cstdio>
#include <cstring>

const char* toolVersion() { return CALORVANE_VERSION; }

std::optional<int> answerHelpOrVersion(int argc, char** argv, const char* toolName,
                                       const char* help) {
    for (int i = 1; i < argc; ++i) {
        // After "--" everything is a file name, even "--help".
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(help, stdout);
            // If the flush fails, for example on a full disk or a closed pipe, the result is
            // kExitFailure instead of success.
            return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            std::printf("%s %s\n", toolName, toolVersion());
            return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailure;
        }
    }
    return std::nullopt;
}
