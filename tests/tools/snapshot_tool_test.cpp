// calorvane-snapshot end to end: one PNG per editor bitmap at its own size, and a frame of
// controls that really shows the controls on the background; at 100 % the pictures of the
// documentation exactly, at the larger factors the same pictures redrawn larger.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics.h"
#include "resources/bitmap_resources.h"
#include "tests/support/temp_settings.h"

namespace {

namespace fs = std::filesystem;

// `environment` is put before the command ("NAME=value ").
int run(const std::string& arguments, const fs::path& log, const std::string& environment = {}) {
    // The environment prefix and the quoted tool path make one shell command, so a variable given
    // as "NAME=value " applies to this run only. Standard output and standard error both go to the
    // log file, which callers stream after a failed assertion to show what the tool printed.
    const std::string command = environment + "\"" + CALORVANE_SNAPSHOT + "\" " + arguments +
                                " >\"" + log.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. A run killed by a signal maps to -1,
    // which matches none of the codes the tests expect (0, 1 or 2).
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, which
// pngSize turns into 0 x 0, so a missing picture fails the size checks instead of stopping the
// test.
std::string bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Zero in both fields means the bytes were too short or were not a PNG with IHDR first.
struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Width and height from the IHDR chunk, which a PNG must start with.
std::string suffix(int percent) { return percent == 100 ? "" : "@" + std::to_string(percent); }

// The PNG signature is 8 bytes with "PNG" at offsets 1 to 3. Then come the first chunk's 4-byte
// length and its type "IHDR" at offset 12, then width at 16 and height at 20. Anything under 24
// bytes or failing either check returns 0 x 0 before any offset is read.
PngSize pngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0)
        return {};
    // Builds the value from four bytes, most significant first. The cast to unsigned char stops a
    // byte of 0x80 or more from sign-extending into the upper bits. For example, bytes 00 00 01 C2
    // give 450.
    auto bigEndian = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    return {bigEndian(16), bigEndian(20)};
}

// Only the output folder is passed, and the checks below expect every bitmap at 100, 150 and 200
// %, plus the controls and editor pictures, from this single run.
TEST(SnapshotTool, WritesEveryBitmapAtItsSizeAndAFrameOfControls) {
    TempSettings scratch;
    const fs::path folder = scratch.path() / "snapshot";
    const fs::path log = scratch.path() / "log";
    // This is ASSERT rather than EXPECT, so that no later check reads files from a run that
    // failed.
    ASSERT_EQ(run("\"" + folder.string() + "\"", log), 0) << bytes(log);

    // Requiring more than 30 entries keeps an empty or truncated list from letting the size loop
    // pass with nothing checked.
    ASSERT_GT(editorBitmaps().size(), 30u);
    for (const int percent : {100, 150, 200}) {
        for (const EditorBitmapSize& bitmap : editorBitmaps()) {
            // The 100 % file has no suffix ("bitmap-19000.png"); the other factors add "@150" and
            // so on.
            const fs::path png =
                folder / ("bitmap-" + std::to_string(bitmap.id) + suffix(percent) + ".png");
            const PngSize size = pngSize(bytes(png));
            // The expected size is rounded half up in integer arithmetic. For example, a 45-pixel
            // width at 150 % gives (6750 + 50) / 100 = 68 for the exact 67.5.
            EXPECT_EQ(size.width, static_cast<std::uint32_t>((bitmap.width * percent + 50) / 100))
                << png;
            EXPECT_EQ(size.height, static_cast<std::uint32_t>((bitmap.height * percent + 50) / 100))
                << png;
        }
    }
    const std::string controls = bytes(folder / "controls.png");
    const PngSize size = pngSize(controls);
    EXPECT_EQ(size.width, 450u);
    EXPECT_EQ(size.height, 460u);
    // This is a whole-file byte comparison, so any drawn difference, or any difference in
    // encoding, makes the two files differ.
    EXPECT_NE(controls, bytes(folder / "bitmap-19000.png")) << "no control reached the picture";

    // The whole editor, both panels.
    const std::string front = bytes(folder / "editor-front.png");
    const std::string rear = bytes(folder / "editor-rear.png");
    // Taking pointers lets one loop check both strings without copying them.
    for (const std::string* editor : {&front, &rear}) {
        EXPECT_EQ(pngSize(*editor).width, 450u);
        EXPECT_EQ(pngSize(*editor).height, 460u);
    }
    // Front and rear must differ, so the tool cannot pass by writing the same panel twice.
    EXPECT_NE(front, rear);
    EXPECT_NE(front, bytes(folder / "bitmap-19000.png"));
}

// The tests check image.empty() before they use the decoded picture's size or pixels.
struct Picture {
    platform::Image image;
    explicit Picture(const fs::path& path) {
        const std::string png = bytes(path);
        image = platform::Image::fromPng(reinterpret_cast<const unsigned char*>(png.data()),
                                         png.size());
    }
};

// How far a larger picture, boxed down to 450 x 460, is from the 100 % one: the mean absolute
// channel difference and the share of pixels with a channel off by more than 64.
struct Distance {
    // Mean absolute difference per pixel, averaged over the three colour channels, in the units of
    // the Rgba channels.
    double mean = 0;
    // A fraction from 0 to 1; the caller prints it multiplied by 100 as a percentage.
    double farShare = 0;
};

// Each pixel of the small picture covers the square [x*factor, (x+1)*factor) of the large one. The
// large pixels overlapping that square are averaged, each weighted by its overlap area. For
// example, at factor 1.5 and x = 1 the span is 1.5 to 3.0: large column 1 gets weight 0.5 and
// column 2 gets weight 1.0.
Distance distanceAfterBoxing(const platform::Image& large, const platform::Image& small,
                             double factor) {
    Distance distance;
    long far = 0;
    double total = 0;
    for (int y = 0; y < small.pixelHeight(); ++y) {
        for (int x = 0; x < small.pixelWidth(); ++x) {
            // The device pixels that cover this point, weighted by the area they share with it.
            double sum[3] = {0, 0, 0};
            double weights = 0;
            const double left = x * factor, right = (x + 1) * factor;
            const double top = y * factor, bottom = (y + 1) * factor;
            // Truncating the top and taking the ceiling of the bottom includes partly covered
            // rows, and the same holds for columns. The large picture must therefore reach
            // ceil(size * factor) pixels. The rounded sizes do, for example 450 * 1.75 = 787.5
            // rounds to 788.
            for (int ly = static_cast<int>(top); ly < static_cast<int>(std::ceil(bottom)); ++ly) {
                const double h = std::min<double>(bottom, ly + 1) - std::max<double>(top, ly);
                for (int lx = static_cast<int>(left); lx < static_cast<int>(std::ceil(right));
                     ++lx) {
                    const double w = std::min<double>(right, lx + 1) - std::max<double>(left, lx);
                    const platform::Rgba p = large.pixel(lx, ly);
                    sum[0] += p.red * w * h;
                    sum[1] += p.green * w * h;
                    sum[2] += p.blue * w * h;
                    weights += w * h;
                }
            }
            const platform::Rgba q = small.pixel(x, y);
            // The summed weights equal factor squared, so for a positive factor the division is by
            // a non-zero area. Alpha is not compared.
            const double d[3] = {std::fabs(sum[0] / weights - q.red),
                                 std::fabs(sum[1] / weights - q.green),
                                 std::fabs(sum[2] / weights - q.blue)};
            total += (d[0] + d[1] + d[2]) / 3;
            // A pixel counts as far off when any single channel differs by more than 64.
            if (std::max({d[0], d[1], d[2]}) > 64) ++far;
        }
    }
    const double count = static_cast<double>(small.pixelWidth()) * small.pixelHeight();
    distance.mean = total / count;
    distance.farShare = static_cast<double>(far) / count;
    return distance;
}

// One run writes 100 % and six larger factors, so every larger picture can be compared with the
// 100 % picture from the same run.
TEST(SnapshotTool, EveryFactorHasItsSizeAndLooksLikeThe100PercentPicture) {
    TempSettings scratch;
    const fs::path folder = scratch.path() / "snapshot";
    const fs::path log = scratch.path() / "log";
    const int percents[] = {125, 150, 175, 200, 250, 300};
    std::string arguments = "\"" + folder.string() + "\" 100";
    for (const int percent : percents) arguments += " " + std::to_string(percent);
    ASSERT_EQ(run(arguments, log), 0) << bytes(log);

    // 100 % is the picture the documentation shows, to the byte of every pixel.
    const fs::path images = fs::path(CALORVANE_SOURCE_DIR) / "docs" / "images";
    // Each pair maps the tool's output name to its reference file. The controls frame is compared
    // against editor-controls.png.
    const std::pair<const char*, const char*> documented[] = {{"editor-front", "editor-front"},
                                                              {"editor-rear", "editor-rear"},
                                                              {"controls", "editor-controls"}};
    for (const auto& [name, image] : documented) {
        const Picture drawn(folder / (std::string(name) + ".png"));
        const Picture reference(images / (std::string(image) + ".png"));
        // Stops before the pixel loop if the picture failed to decode or the sizes differ, since
        // pixel() would then be read out of step.
        ASSERT_FALSE(drawn.image.empty()) << name;
        ASSERT_EQ(drawn.image.pixelWidth(), reference.image.pixelWidth()) << name;
        ASSERT_EQ(drawn.image.pixelHeight(), reference.image.pixelHeight()) << name;
        // Counts every differing pixel rather than stopping at the first, so a failure reports how
        // many pixels changed.
        long differing = 0;
        for (int y = 0; y < drawn.image.pixelHeight(); ++y)
            for (int x = 0; x < drawn.image.pixelWidth(); ++x)
                if (!(drawn.image.pixel(x, y) == reference.image.pixel(x, y))) ++differing;
        EXPECT_EQ(differing, 0) << name;
    }

    // A 100 % picture that failed to decode would make every distance here meaningless, but the
    // first loop has already stopped the test in that case.
    for (const char* name : {"editor-front", "editor-rear", "controls"}) {
        const Picture base(folder / (std::string(name) + ".png"));
        for (const int percent : percents) {
            const Picture large(folder / (std::string(name) + suffix(percent) + ".png"));
            ASSERT_FALSE(large.image.empty()) << name << percent;
            // For example, at 175 %: (450 * 175 + 50) / 100 = 788 and (460 * 175 + 50) / 100 =
            // 805.
            EXPECT_EQ(large.image.pixelWidth(), (450 * percent + 50) / 100) << name << percent;
            EXPECT_EQ(large.image.pixelHeight(), (460 * percent + 50) / 100) << name << percent;
            const Distance distance = distanceAfterBoxing(large.image, base.image, percent / 100.0);
            // Printed on every run, so the margin to the limits below can be seen even when the
            // test passes.
            std::printf("%s at %d %%: mean difference %.2f, pixels far off %.3f %%\n", name,
                        percent, distance.mean, distance.farShare * 100);
            // Redrawn, not stretched: edges and text land on other pixels and the brushed
            // grain is finer, so pixels differ a little everywhere and much along edges only.
            EXPECT_LT(distance.mean, 7.0) << name << percent;
            EXPECT_LT(distance.farShare, 0.025) << name << percent;
        }
    }
}

// The text is drawn with the faces the editor loads from their files, so a machine whose
// fontconfig knows no fonts at all draws the same pictures, to the byte of every pixel.
TEST(SnapshotTool, AnEmptyFontconfigChangesNoPixel) {
    TempSettings scratch;
    const fs::path config = scratch.path() / "empty-fonts.conf";
    // A configuration with an empty fontconfig element lists no font directories. FONTCONFIG_FILE,
    // set only for the tool's run, makes fontconfig read this file.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const fs::path folder = scratch.path() / "snapshot";
    const fs::path log = scratch.path() / "log";
    ASSERT_EQ(
        run("\"" + folder.string() + "\" 100", log, "FONTCONFIG_FILE=\"" + config.string() + "\" "),
        0)
        << bytes(log);
    // Any "not found" in the tool's output fails the test, even when the pictures still match.
    EXPECT_EQ(bytes(log).find("not found"), std::string::npos) << bytes(log);
    const fs::path images = fs::path(CALORVANE_SOURCE_DIR) / "docs" / "images";
    const std::pair<const char*, const char*> documented[] = {{"editor-front", "editor-front"},
                                                              {"editor-rear", "editor-rear"},
                                                              {"controls", "editor-controls"}};
    // This uses the same byte-for-byte pixel comparison against the documentation pictures as the
    // previous test.
    for (const auto& [name, image] : documented) {
        const Picture drawn(folder / (std::string(name) + ".png"));
        const Picture reference(images / (std::string(image) + ".png"));
        ASSERT_FALSE(drawn.image.empty()) << name;
        ASSERT_EQ(drawn.image.pixelWidth(), reference.image.pixelWidth()) << name;
        long differing = 0;
        for (int y = 0; y < drawn.image.pixelHeight(); ++y)
            for (int x = 0; x < drawn.image.pixelWidth(); ++x)
                if (!(drawn.image.pixel(x, y) == reference.image.pixel(x, y))) ++differing;
        EXPECT_EQ(differing, 0) << name;
    }
}

// Exit code 2 means the arguments were wrong, and 1 means the output folder could not be made.
TEST(SnapshotTool, BadArgumentsAndUnwritableFolders) {
    TempSettings scratch;
    const fs::path log = scratch.path() / "log";
    EXPECT_EQ(run("", log), 2);
    EXPECT_NE(bytes(log).find("usage: calorvane-snapshot <output folder>"), std::string::npos);
    // An empty quoted argument counts as no folder.
    EXPECT_EQ(run("\"\"", log), 2);
    // A second argument that is not a percentage is a usage error.
    EXPECT_EQ(run("one two", log), 2);
    // Each value lies outside the accepted set of 100, 125, 150, 175, 200, 250 and 300, or is not
    // a plain number.
    for (const char* percent : {"110", "325", "50", "150x"}) {
        EXPECT_EQ(run("\"" + (scratch.path() / "out").string() + "\" " + percent, log), 2)
            << percent;
    }
    // The arguments are rejected before the folder is created.
    EXPECT_FALSE(fs::exists(scratch.path() / "out")) << "nothing written on a usage error";

    // An existing plain file where the folder should be is a write failure, not a usage error.
    std::ofstream(scratch.path() / "plain-file") << "x";
    EXPECT_EQ(run("\"" + (scratch.path() / "plain-file").string() + "\"", log), 1);
    // The parent folder does not exist; the expectation of exit 1 means the tool does not create
    // missing parents.
    EXPECT_EQ(run("\"" + (scratch.path() / "missing" / "deeper").string() + "\"", log), 1);
    // The log holds only the output of the last run.
    EXPECT_NE(bytes(log).find("cannot create"), std::string::npos) << bytes(log);
}

}  // namespace
