// The install rule: tools in PREFIX/bin, plug-ins where hosts scan, and the installed tools run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_settings.h"

namespace {

namespace fs = std::filesystem;

// Returns the command's exit status, or -1 when it did not exit normally, for example when killed
// by a signal, so a crash never compares equal to 0.
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstallRule, ToolsInBinAndPluginsWhereHostsLook) {
    TempSettings settings;
    const fs::path home = settings.path() / "home";
    fs::create_directories(home);
    // HOME points into the temporary folder, so the home-folder case installs there and not into
    // the real home; each case appends its quoted prefix after --prefix.
    const std::string install = "HOME=\"" + home.string() + "\" \"" + CALORVANE_CMAKE +
                                "\" --install \"" + CALORVANE_BUILD_DIR + "\" >/dev/null --prefix ";
    struct Case {
        fs::path prefix, pluginFolder;
    };
    // Inside the home folder the plug-ins go to ~/.vst, elsewhere under the prefix.
    for (const Case& c : {Case{home / ".local", home / ".vst"},
                          Case{settings.path() / "usr", settings.path() / "usr/lib/vst"}}) {
        ASSERT_EQ(shell(install + "\"" + c.prefix.string() + "\""), 0) << c.prefix;
        for (const char* tool : {"calorvane-render", "calorvane-presets", "calorvane-demo-signal",
                                 "calorvane-snapshot"})
            EXPECT_TRUE(fs::exists(c.prefix / "bin" / tool)) << c.prefix << " " << tool;
        EXPECT_TRUE(fs::exists(c.pluginFolder / "KYT Calorvane2.so")) << c.pluginFolder;
        // The installed copy is run, not the build tree's, so it must start from its installed
        // location.
        EXPECT_EQ(
            shell("\"" + (c.prefix / "bin/calorvane-render").string() + "\" --version >/dev/null"),
            0);
    }
}

}  // namespace
