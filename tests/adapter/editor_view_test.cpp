// The plug-in's view in the host's plug-in window, on a private Xvfb: the adapter's child
// window in the view port, its size and place, idle, close requests, and the effect's editor
// inside it reporting a click to the host as a control change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "effect/model/param_index.h"
#include "platform/clock.h"
#include "platform/x11_test_driver.h"
#include "platform/x11_view_port.h"
#include "resources/editor_layout.h"
#include "tests/adapter/adapter_fixture.h"
#include "tests/support/xvfb_fixture.h"

namespace {

namespace layout = calorvane::layout;

struct Placement {
    int x = -1, y = -1, width = -1, height = -1;
    bool operator==(const Placement& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << p.x << "," << p.y << " " << p.width << "x" << p.height;
}

class ViewTest : public XvfbTest<> {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        // The test reads window geometry over a connection of its own.
        ASSERT_TRUE(platform::registerChildWindowClass());
    }
    void TearDown() override { platform::unregisterChildWindowClass(); }

    Placement placement(std::uintptr_t window) {
        Placement p;
        platform::windowPlacement(window, &p.x, &p.y, &p.width, &p.height);
        return p;
    }
    // Idles as the host does (every 20 ms) until `done`, for at most about three seconds.
    template <typename Condition>
    bool idleUntil(tessarine::HostedProcess& process, Condition done) {
        for (int i = 0; i < 150; ++i) {
            process.idle();
            process.viewIdle();
            if (done()) return true;
            platform::sleepMilliseconds(20);
        }
        return false;
    }
};

}  // namespace

TEST_F(ViewTest, TheEffectsEditorOpensInTheViewPortAndAClickComesBackAsAControlChange) {
    auto library = openHost(ADAPTER_REAL_WRAPPER);
    ASSERT_NE(library, nullptr);
    auto process = library->createProcess(library->typeIndex(code("KCVm")), 44100);
    ASSERT_NE(process, nullptr);
    // Asked before there is a window: the editor is opened once in a throw-away window.
    const TessRect rect = process->viewRect();
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, layout::kEditorWidthPx);
    EXPECT_EQ(rect.bottom, layout::kEditorHeightPx);

    // A plug-in window larger than the view: centred across, at the bottom.
    const std::uintptr_t host = driver->createHostWindow(650, 600);
    tessarine::ViewPort port{static_cast<unsigned long>(host)};
    ASSERT_EQ(process->setViewPort(&port), kTessNoError);
    const std::uintptr_t child = driver->firstChild(host);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(placement(child),
              (Placement{(650 - rect.right) / 2, 600 - rect.bottom, rect.right, rect.bottom}));
    const std::uintptr_t editor = driver->firstChild(child);
    ASSERT_NE(editor, 0u) << "the effect's editor is a child of the adapter's window";

    // A click on the Link switch: the effect takes it, the host hears of it.
    process->clearReportedChanges();
    const std::int32_t link = Param::Link + 2;
    const std::int32_t before = process->controlValue(link);
    const layout::PixelRect area = layout::frontRect(Param::Link, layout::Kind::Toggle);
    idleUntil(*process, [] { return false; });  // let the editor settle and paint
    driver->sendButtonPress(editor, static_cast<int>(area.centreX()),
                            static_cast<int>(area.centreY()), 1);
    EXPECT_TRUE(idleUntil(*process, [&] {
        const auto changes = process->reportedChanges();
        return std::any_of(changes.begin(), changes.end(),
                           [&](const tessarine::ControlChange& c) { return c.number == link; });
    }));
    EXPECT_NE(process->controlValue(link), before);

    // The view goes away, and comes back in a fresh child window; a second port does not
    // make a second child.
    ASSERT_EQ(process->setViewPort(nullptr), kTessNoError);
    EXPECT_EQ(driver->firstChild(host), 0u);
    ASSERT_EQ(process->setViewPort(&port), kTessNoError);
    ASSERT_EQ(process->setViewPort(&port), kTessNoError);
    const std::uintptr_t again = driver->firstChild(host);
    EXPECT_NE(again, 0u);
    EXPECT_NE(driver->firstChild(again), 0u);
    process->setViewPort(nullptr);
}

TEST_F(ViewTest, WithoutAnEditorTheViewIsAnEmptyWindowOfTheDefaultSize) {
    FakeEffectLibrary fake;
    ASSERT_NE(fake.control, nullptr);
    auto library = openHost(fakeBundleWrapper());
    ASSERT_NE(library, nullptr);
    auto process = library->createProcess(library->typeIndex(code("KCVm")), 44100);
    ASSERT_NE(process, nullptr);
    // Four parameters: one started row of six, 60 pixels; 480 across.
    const TessRect rect = process->viewRect();
    EXPECT_EQ(rect.right, 480);
    EXPECT_EQ(rect.bottom, 60);

    // A port whose window is not there opens nothing and does not end the host.
    tessarine::ViewPort gone{0x3ffffff0ul};
    EXPECT_EQ(process->setViewPort(&gone), kTessNoError);
    EXPECT_EQ(process->setViewPort(nullptr), kTessNoError);

    struct Case {
        const char* what;
        int hostWidth, hostHeight;
        bool offset;
        Placement expected;
    };
    const Case cases[] = {
        {"wider host: centred", 600, 200, false, {60, 140, 480, 60}},
        {"narrower host: at x 0", 300, 200, false, {0, 140, 480, 60}},
        {"view offset: 32 pixels higher", 600, 200, true, {60, 108, 480, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        process->setViewOffset(c.offset);
        const std::uintptr_t host = driver->createHostWindow(c.hostWidth, c.hostHeight);
        tessarine::ViewPort port{static_cast<unsigned long>(host)};
        ASSERT_EQ(process->setViewPort(&port), kTessNoError);
        const std::uintptr_t child = driver->firstChild(host);
        ASSERT_NE(child, 0u);
        EXPECT_EQ(placement(child), c.expected);
        EXPECT_EQ(driver->firstChild(child), 0u);  // nothing drawn inside
        EXPECT_EQ(process->redrawView(), kTessNoError);
        EXPECT_EQ(process->mouseEvent(kTessMouseDown, 10, 10), kTessNoError);

        // A close request on the child closes the view; the next port opens a fresh one.
        platform::requestWindowClose(child);
        EXPECT_TRUE(idleUntil(*process, [&] { return driver->firstChild(host) == 0; }));
        ASSERT_EQ(process->setViewPort(&port), kTessNoError);
        EXPECT_NE(driver->firstChild(host), 0u);
        process->setViewPort(nullptr);
        EXPECT_EQ(driver->firstChild(host), 0u);
        EXPECT_EQ(process->viewIdle(), 0);  // no view, no view idle
        driver->destroyWindow(host);
    }
}

TEST_F(ViewTest, TessarineHostEditShowsTheEditorAndPrintsItsControlChanges) {
    // --seconds bounds the run should anything go wrong; closing the window ends it.
    const std::string command = std::string("'") + TESSARINE_HOST +
                                "' edit --seconds 30 --wrapper '" + ADAPTER_REAL_WRAPPER + "'";
    FILE* output = ::popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    char line[512] = {};
    unsigned long port = 0;
    int width = 0, height = 0;
    ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
    ASSERT_EQ(std::sscanf(line, "View port 0x%lx, view %d x %d", &port, &width, &height), 3)
        << line;
    EXPECT_EQ(width, layout::kEditorWidthPx);
    EXPECT_EQ(height, layout::kEditorHeightPx);
    const std::uintptr_t child = driver->firstChild(port);
    ASSERT_NE(child, 0u);
    const std::uintptr_t editor = driver->firstChild(child);
    ASSERT_NE(editor, 0u);
    platform::sleepMilliseconds(300);  // the editor's first idles
    const layout::PixelRect area = layout::frontRect(Param::Link, layout::Kind::Toggle);
    driver->sendButtonPress(editor, static_cast<int>(area.centreX()),
                            static_cast<int>(area.centreY()), 1);
    bool reported = false;
    while (!reported && std::fgets(line, sizeof line, output) != nullptr)
        reported = std::string(line).rfind("control 5 \"3:  Link\" = ", 0) == 0;
    EXPECT_TRUE(reported);
    platform::requestWindowClose(port);  // the user closes the plug-in window
    while (std::fgets(line, sizeof line, output) != nullptr) {
    }
    EXPECT_EQ(::pclose(output), 0);
}
