// The install rule puts the bundle where LV2 hosts scan: ~/.lv2 for a prefix in the home folder,
// PREFIX/lib/lv2 elsewhere; the installed bundle is whole and still valid.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_settings.h"

namespace {

namespace fs = std::filesystem;

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Lv2Install, BundleGoesWhereHostsLook) {
    TempSettings settings;
    const fs::path home = settings.path() / "home";
    fs::create_directories(home);
    const std::string install = "HOME=\"" + home.string() + "\" \"" + CALORVANE_CMAKE + "\" --install \"" +
                                CALORVANE_BUILD_DIR + "\" >/dev/null --prefix ";
    struct Case {
        fs::path prefix, bundle;
    };
    for (const Case& c : {Case{home / ".local", home / ".lv2/calorvane.lv2"},
                          Case{settings.path() / "usr", settings.path() / "usr/lib/lv2/calorvane.lv2"}}) {
        ASSERT_EQ(shell(install + "\"" + c.prefix.string() + "\""), 0) << c.prefix;
        for (const char* file : {"manifest.ttl", "calorvane.so", "calorvane2.ttl", "calorvane.ttl",
                                 "calorvane2-presets.ttl", "calorvane-presets.ttl"})
            EXPECT_TRUE(fs::exists(c.bundle / file)) << c.bundle << " " << file;
        EXPECT_EQ(shell(std::string("\"") + CALORVANE_LV2_VALIDATE + "\" \"" + c.bundle.string() + "\" >/dev/null"), 0);
    }
}

}  // namespace
