// The built plug-in's editor in a real parent window on a private Xvfb, opened and driven
// through the host's editor opcodes the way a Linux host does: no X events are forwarded, the
// editor serves its own from effEditIdle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "effect/model/param_index.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/x11_test_driver.h"
#include "plugin_fixture.h"
#include "resources/bitmap_resources.h"
#include "resources/editor_layout.h"
#include "tests/support/xvfb_fixture.h"

namespace {

namespace layout = calorvane::layout;
using layout::Kind;

class EditorWindowTest : public XvfbTest<PluginTest> {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        host = driver->createHostWindow(layout::kEditorWidthPx, layout::kEditorHeightPx);
    }
    void TearDown() override { plugin.reset(); }

    bool openEditor() {
        return plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host)) == 1;
    }
    // Idles as a host does (every 20 ms) until `done`, for at most about three seconds.
    template <typename Condition>
    bool idleUntil(Condition done) {
        for (int i = 0; i < 150; ++i) {
            plugin->dispatch(effEditIdle);
            if (done()) return true;
            platform::sleepMilliseconds(20);
        }
        return false;
    }
    std::uintptr_t editorWindow() { return driver->firstChild(host); }
    bool automated(VstInt32 index) {
        const auto& calls = plugin->callbacks();
        return std::any_of(calls.begin(), calls.end(), [&](const host::CallbackRecord& call) {
            return call.opcode == audioMasterAutomate && call.index == index;
        });
    }

    // Right-clicks the editor's background at (x, y) window pixels and answers the size of the
    // menu that opens. The menu is modal inside the idle that opens it, so a second connection
    // measures it and closes it with Escape.
    platform::PointerPosition backgroundMenuSize(int x, int y) {
        driver->sendButtonPress(editorWindow(), x, y, 3);
        std::atomic<int> width{0}, height{0};
        std::thread closer([&] {
            auto watcher = platform::X11TestDriver::open();
            for (int i = 0; watcher != nullptr && i < 150 && width == 0; ++i) {
                if (const std::uintptr_t menu = watcher->mappedMenuWindow()) {
                    const platform::PointerPosition size = watcher->windowSize(menu);
                    height = size.y;
                    width = size.x;
                    watcher->sendEscape(menu);
                } else {
                    platform::sleepMilliseconds(20);
                }
            }
        });
        idleUntil([&] { return width != 0; });
        closer.join();
        return {width, height};
    }

    std::uintptr_t host = 0;
};

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

TEST_F(EditorWindowTest, OpensInTheHostWindowAndTakesClicksDragsAndTypedValues) {
    ERect* rect = nullptr;
    ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 450);
    EXPECT_EQ(rect->bottom - rect->top, 460);

    ASSERT_TRUE(openEditor());
    const std::uintptr_t child = editorWindow();
    ASSERT_NE(child, 0u) << "the editor is a child of the host's window";

    // The panel reaches the screen: a spot of plain front panel shows the background bitmap.
    const platform::Image background =
        platform::Image::adopt(drawEditorBitmap(layout::bitmap::FrontBackground, 100));
    ASSERT_FALSE(background.empty());
    EXPECT_TRUE(
        idleUntil([&] { return driver->pixel(child, 8, 150) == background.pixel(8, 150); }));

    // A click on Link.
    plugin->clearCallbacks();
    const float link = plugin->getParameter(Param::Link);
    const layout::PixelRect linkArea = layout::frontRect(Param::Link, Kind::Toggle);
    driver->sendButtonPress(child, static_cast<int>(linkArea.centreX()),
                            static_cast<int>(linkArea.centreY()), 1);
    EXPECT_TRUE(idleUntil([&] { return plugin->getParameter(Param::Link) != link; }));
    EXPECT_TRUE(automated(Param::Link));

    // Double-click on Drive, type 12 and Return: +12 dB at FineTune 100 %.
    plugin->setParameter(Param::FineTune, 1.0f);
    const layout::PixelRect drive = layout::frontRect(Param::Drive, Kind::GridKnob);
    const int driveX = static_cast<int>(drive.centreX());
    const int driveY = static_cast<int>(drive.centreY());
    driver->warpPointer(child, driveX, driveY);
    plugin->clearCallbacks();
    driver->sendButtonPress(child, driveX, driveY, 1);
    plugin->dispatch(effEditIdle);
    driver->sendButtonPress(child, driveX, driveY, 1);
    // Both presses make a double-click; the field opens over the read-out.
    for (int i = 0; i < 10; ++i) plugin->dispatch(effEditIdle);
    for (char c : std::string("12")) driver->sendCharacter(child, c);
    driver->sendReturn(child);
    EXPECT_TRUE(idleUntil([&] { return plugin->getParameter(Param::Drive) == 0.75f; }))
        << plugin->getParameter(Param::Drive) << [&] {
               std::string calls;
               for (const auto& call : plugin->callbacks())
                   calls += " " + std::to_string(call.opcode) + "/" + std::to_string(call.index);
               return calls;
           }();

    // A real drag of the Knee knob through the X server's test extension.
    const layout::PixelRect knee = layout::frontRect(Param::Knee, Kind::StripKnob);
    const float kneeBefore = plugin->getParameter(Param::Knee);
    const int kneeX = static_cast<int>(knee.centreX());
    const int kneeY = static_cast<int>(knee.centreY());
    if (driver->startRealDrag(child, kneeX, kneeY, kneeX, kneeY - 60, 6, 30)) {
        EXPECT_TRUE(idleUntil([&] { return plugin->getParameter(Param::Knee) != kneeBefore; }));
        driver->finishRealDrag();
        plugin->dispatch(effEditIdle);
        EXPECT_TRUE(automated(Param::Knee));
    }

    plugin->dispatch(effEditClose);
    EXPECT_EQ(editorWindow(), 0u) << "closing removes the child window";
    ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 450);
}

TEST_F(EditorWindowTest, OpenAndCloseAHundredTimesLeavesNothingBehind) {
    // Warm-up: the first opens load fonts and caches that stay for the process.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(openEditor());
        plugin->dispatch(effEditIdle);
        plugin->dispatch(effEditClose);
    }
    const int descriptors = openDescriptors();
    const long resident = residentKilobytes();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(openEditor());
        plugin->dispatch(effEditIdle);
        if (i % 10 == 0) {
            ASSERT_TRUE(openEditor()) << "a second open without a close";
        }
        plugin->dispatch(effEditIdle);
        plugin->dispatch(effEditClose);
    }
    EXPECT_EQ(editorWindow(), 0u);
    EXPECT_EQ(openDescriptors(), descriptors) << "every X connection is closed";
    // A leak of one editor (its picture alone is 800 kB) per cycle would be 80 MB. Under
    // AddressSanitizer freed memory waits in its quarantine, so the resident size grows anyway;
    // LeakSanitizer checks for leaks there instead.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(residentKilobytes() - resident, 8 * 1024);
#else
    (void)resident;
#endif
}

TEST_F(EditorWindowTest, AnUnknownParentWindowIsRefused) {
    EXPECT_EQ(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host + 0x100000)), 0);
    plugin->dispatch(effEditIdle);
    plugin->dispatch(effEditClose);
    ASSERT_TRUE(openEditor()) << "the right window still works";
    EXPECT_NE(editorWindow(), 0u);
    plugin->dispatch(effEditClose);
}

TEST_F(EditorWindowTest, HostWindowDestroyedBeforeCloseDoesNotCrash) {
    ASSERT_TRUE(openEditor());
    plugin->dispatch(effEditIdle);
    driver->destroyWindow(host);
    for (int i = 0; i < 10; ++i) {
        plugin->dispatch(effEditIdle);
        platform::sleepMilliseconds(10);
    }
    plugin->setParameter(Param::Drive, 0.3f);
    plugin->dispatch(effEditIdle);
    plugin->dispatch(effEditClose);
    // The editor opens again in a new host window.
    host = driver->createHostWindow(450, 460);
    ASSERT_TRUE(openEditor());
    EXPECT_NE(editorWindow(), 0u);
    plugin->dispatch(effEditClose);
}

}  // namespace

namespace {

// Leaves the server's resource database empty again, whatever the test did.
struct ResourcesReset {
    platform::X11TestDriver& driver;
    ~ResourcesReset() { driver.setResources(""); }
};

VstInt32 fourCharacters(const char (&text)[5]) {
    return (text[0] << 24) | (text[1] << 16) | (text[2] << 8) | text[3];
}

TEST_F(EditorWindowTest, OpensAt200PercentUnderXftDpi192AndFollowsTheHostsHint) {
    ResourcesReset reset{*driver};
    driver->setResources("Xft.antialias:\t1\nXft.dpi:\t192\n");
    ERect* rect = nullptr;
    ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 900);
    EXPECT_EQ(rect->bottom - rect->top, 920);

    ASSERT_TRUE(openEditor());
    const std::uintptr_t child = editorWindow();
    ASSERT_NE(child, 0u);
    EXPECT_EQ(driver->windowSize(child).x, 900);
    EXPECT_EQ(driver->windowSize(child).y, 920);
    // The 200 % art reaches the screen pixel for pixel.
    const platform::Image background =
        platform::Image::adopt(drawEditorBitmap(layout::bitmap::FrontBackground, 200));
    ASSERT_FALSE(background.empty());
    EXPECT_TRUE(
        idleUntil([&] { return driver->pixel(child, 17, 301) == background.pixel(17, 301); }));

    // The host's hint outranks the desktop; the open window takes the new size and says so.
    plugin->clearCallbacks();
    EXPECT_EQ(plugin->dispatch(effVendorSpecific, fourCharacters("PreS"), fourCharacters("AeCs"),
                               nullptr, 1.5f),
              1);
    EXPECT_TRUE(idleUntil([&] { return driver->windowSize(editorWindow()).x == 675; }));
    EXPECT_EQ(driver->windowSize(editorWindow()).y, 690);
    const auto& calls = plugin->callbacks();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const host::CallbackRecord& call) {
        return call.opcode == audioMasterSizeWindow && call.index == 675 && call.value == 690;
    }));
    ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 675);
    plugin->dispatch(effEditClose);
}

TEST_F(EditorWindowTest, PopUpMenusGrowWithTheEditor) {
    ASSERT_TRUE(openEditor());
    const platform::PointerPosition atOne = backgroundMenuSize(17, 301);
    ASSERT_GT(atOne.x, 0) << "no menu opened";
    plugin->dispatch(effEditClose);

    ResourcesReset reset{*driver};
    driver->setResources("Xft.antialias:\t1\nXft.dpi:\t192\n");
    ASSERT_TRUE(openEditor());
    const platform::PointerPosition atTwo = backgroundMenuSize(34, 602);
    EXPECT_EQ(atTwo.x, 2 * atOne.x);
    EXPECT_EQ(atTwo.y, 2 * atOne.y);
    plugin->dispatch(effEditClose);

    driver->setResources("Xft.antialias:\t1\nXft.dpi:\t288\n");
    ASSERT_TRUE(openEditor());
    const platform::PointerPosition atThree = backgroundMenuSize(51, 903);
    EXPECT_EQ(atThree.x, 3 * atOne.x);
    EXPECT_EQ(atThree.y, 3 * atOne.y);
    plugin->dispatch(effEditClose);
}

}  // namespace

namespace {

// What the gestures of one open left: Link after a click, Knee after two wheel steps and after
// a real drag, Drive after typing 12.
struct GestureResults {
    float link = 0;
    float drive = 0;
    float kneeWheel = 0;
    float kneeDrag = 0;
    bool dragged = false;
};

// The desktop's Xft.dpi picks the factor: 96 is 100 %, 168 is 175 %, 288 is 300 %. The screen
// is large enough for the 300 % window (1350 x 1380).
TEST_F(EditorWindowTest, ClicksWheelDragsAndTypedValuesGiveTheSameValuesAt100175And300Percent) {
    ResourcesReset reset{*driver};
    // A host window as large as the largest editor, so real pointer input reaches all of it.
    driver->destroyWindow(host);
    host = driver->createHostWindow(1350, 1380);
    const std::pair<int, int> factors[] = {{96, 100}, {168, 175}, {288, 300}};
    std::vector<GestureResults> results;
    for (const auto& [dpi, percent] : factors) {
        SCOPED_TRACE(percent);
        driver->setResources("Xft.antialias:\t1\nXft.dpi:\t" + std::to_string(dpi) + "\n");
        plugin->setParameter(Param::Link, 0.0f);
        plugin->setParameter(Param::Drive, 0.5f);
        plugin->setParameter(Param::Knee, 0.5f);
        plugin->setParameter(Param::FineTune, 1.0f);
        ASSERT_TRUE(openEditor());
        const std::uintptr_t child = editorWindow();
        ASSERT_NE(child, 0u);
        const double scale = percent / 100.0;
        EXPECT_EQ(driver->windowSize(child).x, (450 * percent + 50) / 100);
        EXPECT_EQ(driver->windowSize(child).y, (460 * percent + 50) / 100);
        // The first device pixel of a point.
        const auto device = [scale](double point) {
            return static_cast<int>(std::ceil(point * scale));
        };
        // The art drawn for the factor reaches the screen pixel for pixel.
        const platform::Image background =
            platform::Image::adopt(drawEditorBitmap(layout::bitmap::FrontBackground, percent));
        ASSERT_FALSE(background.empty());
        EXPECT_TRUE(idleUntil([&] {
            return driver->pixel(child, device(8), device(150)) ==
                   background.pixel(device(8), device(150));
        }));

        GestureResults result;
        const layout::PixelRect link = layout::frontRect(Param::Link, Kind::Toggle);
        driver->sendButtonPress(child, device(link.centreX()), device(link.centreY()), 1);
        EXPECT_TRUE(idleUntil([&] { return plugin->getParameter(Param::Link) != 0.0f; }));
        result.link = plugin->getParameter(Param::Link);

        // Two wheel steps up over Knee (buttons 4 and 5 are the wheel).
        const layout::PixelRect knee = layout::frontRect(Param::Knee, Kind::StripKnob);
        const int kneeX = device(knee.centreX()), kneeY = device(knee.centreY());
        driver->warpPointer(child, kneeX, kneeY);
        driver->sendButtonPress(child, kneeX, kneeY, 4);
        plugin->dispatch(effEditIdle);
        driver->sendButtonPress(child, kneeX, kneeY, 4);
        EXPECT_TRUE(idleUntil([&] { return plugin->getParameter(Param::Knee) > 0.5f; }));
        for (int i = 0; i < 5; ++i) plugin->dispatch(effEditIdle);
        result.kneeWheel = plugin->getParameter(Param::Knee);

        // A real drag from the knob's centre to 40 points above and 30 to the right of it.
        const float beforeDrag = result.kneeWheel;
        platform::sleepMilliseconds(500);
        if (driver->startRealDrag(child, kneeX, kneeY, device(knee.centreX() + 30),
                                  device(knee.centreY() - 40), 6, 30)) {
            EXPECT_TRUE(
                idleUntil([&] { return plugin->getParameter(Param::Knee) != beforeDrag; }));
            driver->finishRealDrag();
            for (int i = 0; i < 5; ++i) plugin->dispatch(effEditIdle);
            result.kneeDrag = plugin->getParameter(Param::Knee);
            result.dragged = true;
        }
        // Last, as the field keeps the keyboard and the wheel while it is open.
        const layout::PixelRect drive = layout::frontRect(Param::Drive, Kind::GridKnob);
        const int driveX = device(drive.centreX()), driveY = device(drive.centreY());
        driver->warpPointer(child, driveX, driveY);
        driver->sendButtonPress(child, driveX, driveY, 1);
        plugin->dispatch(effEditIdle);
        driver->sendButtonPress(child, driveX, driveY, 1);
        for (int i = 0; i < 10; ++i) plugin->dispatch(effEditIdle);
        for (char c : std::string("12")) driver->sendCharacter(child, c);
        driver->sendReturn(child);
        EXPECT_TRUE(idleUntil([&] { return plugin->getParameter(Param::Drive) == 0.75f; }));
        result.drive = plugin->getParameter(Param::Drive);

        std::printf(
            "%d %%: link %.4f, knee after the wheel %.4f, after the drag %.4f, drive %.4f\n",
            percent, result.link, result.kneeWheel, result.kneeDrag, result.drive);
        results.push_back(result);
        plugin->dispatch(effEditClose);
    }
    ASSERT_EQ(results.size(), std::size(factors));
    EXPECT_EQ(results[0].link, 1.0f);
    EXPECT_EQ(results[0].drive, 0.75f);
    EXPECT_GT(results[0].kneeWheel, 0.5f);
    for (std::size_t i = 1; i < results.size(); ++i) {
        EXPECT_EQ(results[i].link, results[0].link) << "at " << factors[i].second << " %";
        EXPECT_EQ(results[i].drive, results[0].drive) << "at " << factors[i].second << " %";
        EXPECT_EQ(results[i].kneeWheel, results[0].kneeWheel) << "at " << factors[i].second << " %";
        if (results[i].dragged && results[0].dragged) {
            EXPECT_NE(results[0].kneeDrag, results[0].kneeWheel) << "the drag moved Knee";
            EXPECT_EQ(results[i].kneeDrag, results[0].kneeDrag)
                << "at " << factors[i].second << " %";
        }
    }
}

}  // namespace

namespace {

// The size a host asks while the editor is closed reads Xft.dpi once, for the first question;
// later questions take that value without a connection to the X server, and the next open
// reads it anew.
TEST_F(EditorWindowTest, TheSizeAskedWhileClosedReadsTheDesktopOnceAndEachOpenAnew) {
    ResourcesReset reset{*driver};
    driver->setResources("Xft.antialias:\t1\nXft.dpi:\t192\n");
    ERect* rect = nullptr;
    ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 900);
    driver->setResources("Xft.antialias:\t1\nXft.dpi:\t120\n");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
        EXPECT_EQ(rect->right - rect->left, 900) << "the value read before";
    }
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(driver->windowSize(editorWindow()).x, 563) << "125 %, read at the open";
    plugin->dispatch(effEditClose);
    ASSERT_EQ(plugin->dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 563);
}

}  // namespace
