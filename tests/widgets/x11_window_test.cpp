// The real window path on a private Xvfb: a child window in a host window, drawing that
// reaches the screen, clicks, wheel and keys through the X server, and bad parent ids.
#include "platform/x11_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"
#include "platform/x11_test_driver.h"
#include "tests/support/xvfb_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "widgets/knob.h"
#include "widgets/on_off_button.h"
#include "widgets/option_menu.h"
#include "widgets/text_edit.h"

using namespace VSTGUI;
using widget_test::RecordingListener;

namespace {

// Each test starts with a 300 x 200 host window on the private server, which frames then use as
// their parent.
class X11Fixture : public XvfbTest<> {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        // If the server could not be set up, host stays 0 and the test body stops at its first
        // assertion.
        if (HasFatalFailure()) return;
        host = driver->createHostWindow(300, 200);
    }
    // Runs the frame's idle until `done` or about two seconds.
    template <typename Condition>
    bool idleUntil(CFrame& frame, Condition done) {
        // 200 passes of 10 ms give about two seconds. Because the condition is checked after each
        // idle, a result is seen as soon as idle has produced it.
        for (int i = 0; i < 200; ++i) {
            frame.idle();
            if (done()) return true;
            platform::sleepMilliseconds(10);
        }
        return false;
    }
    // The X id of the frame's child window, or 0 when the frame has no X11 window.
    std::uintptr_t childOf(CFrame& frame) {
        auto* window = dynamic_cast<platform::X11Window*>(frame.getPlatformWindow());
        return window != nullptr ? window->windowId() : 0;
    }

    std::uintptr_t host = 0;
};

// Two frames: off is (200, 40, 40), on is (40, 40, 200).
CBitmap* twoStateBitmap() {
    // The top 20 rows are the off frame and the bottom 20 rows are the on frame.
    platform::Image image(40, 40);
    platform::Painter painter(image);
    painter.fillRect({0, 0, 40, 20}, {200, 40, 40, 255});
    painter.fillRect({0, 20, 40, 40}, {40, 40, 200, 255});
    return new CBitmap(std::move(image));
}

TEST_F(X11Fixture, ChildWindowShowsTheFrameAndAClickTogglesAButton) {
    auto* frame = new CFrame(CRect(0, 0, 120, 80), reinterpret_cast<void*>(host), nullptr);
    ASSERT_TRUE(frame->isOpen());
    const std::uintptr_t child = childOf(*frame);
    EXPECT_EQ(driver->firstChild(host), child) << "a child of the host's window";

    RecordingListener listener;
    CBitmap* bitmap = twoStateBitmap();
    auto* button = new COnOffButton(CRect(10, 10, 50, 30), &listener, 7, bitmap);
    bitmap->forget();
    frame->setBackgroundColor({0, 120, 0, 255});
    frame->addView(button);

    // Pixel (20, 20) lies inside the button at 10..50 x 10..30. It is red while the value is off
    // and turns blue once the click sets it to 1.
    EXPECT_TRUE(idleUntil(*frame, [&] { return driver->pixel(child, 20, 20).red == 200; }))
        << "off frame on screen";
    EXPECT_EQ(driver->pixel(child, 100, 60).green, 120) << "frame background";

    driver->sendButtonPress(child, 20, 20, 1);
    EXPECT_TRUE(idleUntil(*frame, [&] { return button->getValue() == 1.0f; }));
    // Exactly one report follows a single click.
    EXPECT_EQ(listener.changes.size(), 1u);
    EXPECT_TRUE(idleUntil(*frame, [&] { return driver->pixel(child, 20, 20).blue == 200; }))
        << "on frame on screen";
    frame->forget();
    EXPECT_FALSE(driver->windowExists(child)) << "closing destroys the child window";
}

TEST_F(X11Fixture, WheelAndPointerThroughTheServer) {
    auto* frame = new CFrame(CRect(0, 0, 120, 80), reinterpret_cast<void*>(host), nullptr);
    ASSERT_TRUE(frame->isOpen());
    const std::uintptr_t child = childOf(*frame);
    RecordingListener listener;
    auto* knob = new CKnob(CRect(60, 10, 100, 50), &listener, 3, nullptr, nullptr);
    frame->addView(knob);
    frame->idle();

    // Button 4 is wheel up and raises the knob by one 0.1 step. Button 5 takes it back below 0.05.
    driver->sendButtonPress(child, 80, 30, 4);  // wheel up
    EXPECT_TRUE(idleUntil(*frame, [&] { return knob->getValue() > 0.05f; }));
    EXPECT_NEAR(knob->getValue(), 0.1f, 1e-6);
    driver->sendButtonPress(child, 80, 30, 5);
    EXPECT_TRUE(idleUntil(*frame, [&] { return knob->getValue() < 0.05f; }));

    // At scale 1 the warped pointer reads back unchanged, with no buttons held.
    driver->warpPointer(child, 33, 44);
    CPoint where;
    frame->getCurrentLocation(where);
    EXPECT_EQ(where, CPoint(33, 44));
    EXPECT_EQ(frame->getCurrentMouseButtons(), 0);
    frame->forget();
}

TEST_F(X11Fixture, KnobDragPollsThePointerThroughTheServer) {
    auto* frame = new CFrame(CRect(0, 0, 120, 80), reinterpret_cast<void*>(host), nullptr);
    ASSERT_TRUE(frame->isOpen());
    const std::uintptr_t child = childOf(*frame);
    RecordingListener listener;
    auto* knob = new CKnob(CRect(60, 10, 100, 50), &listener, 3, nullptr, nullptr);
    frame->addView(knob);
    frame->idle();
    // The knob mode is shared by all frames, so the end of this test sets circular mode back.
    CFrame::setKnobMode(kLinearMode);
    if (!driver->startRealDrag(child, 80, 30, 80, 0, 5, 40)) {
        frame->forget();
        GTEST_SKIP() << "the X server's test extension is not available";
    }
    // The press arrives as a real event; the knob then polls the pointer until the release.
    EXPECT_TRUE(idleUntil(*frame, [&] { return knob->getValue() > 0.1f; }));
    driver->finishRealDrag();
    frame->idle();
    // The drag runs from y 30 to y 0, which is 30 px up. In linear mode 200 px span the whole
    // range, giving 30 / 200 = 0.15.
    EXPECT_NEAR(knob->getValue(), 30.0f / 200, 1e-5) << "30 px up of 200";
    EXPECT_GE(listener.changes.size(), 1u);
    CFrame::setKnobMode(kCircularMode);
    frame->forget();
}

TEST_F(X11Fixture, PopupMenuChoiceByDraggingOntoAnEntry) {
    auto* frame = new CFrame(CRect(0, 0, 120, 80), reinterpret_cast<void*>(host), nullptr);
    ASSERT_TRUE(frame->isOpen());
    const std::uintptr_t child = childOf(*frame);
    RecordingListener listener;
    auto* menu = new COptionMenu(CRect(0, 0, 10, 14), &listener, 65, nullptr, nullptr, 5120);
    for (const char* entry : {"first", "second", "third"}) menu->addEntry(entry);
    menu->setCurrent(0);
    frame->addView(menu);
    frame->idle();
    // The pop-up opens under the control; rows are 18 px: the middle of the second row.
    if (!driver->startRealDrag(child, 5, 5, 30, 14 + 18 + 9, 4, 60)) {
        frame->forget();
        GTEST_SKIP() << "the X server's test extension is not available";
    }
    EXPECT_TRUE(idleUntil(*frame, [&] { return !listener.changes.empty(); }));
    driver->finishRealDrag();
    EXPECT_EQ(menu->getCurrent(), 1);
    frame->forget();
}

TEST_F(X11Fixture, PopupMenuGivesUpWhenAnotherClientHoldsThePointer) {
    auto* frame = new CFrame(CRect(0, 0, 120, 80), reinterpret_cast<void*>(host), nullptr);
    ASSERT_TRUE(frame->isOpen());
    const std::uintptr_t child = childOf(*frame);
    RecordingListener listener;
    auto* menu = new COptionMenu(CRect(0, 0, 10, 14), &listener, 65, nullptr, nullptr, 5120);
    for (const char* entry : {"first", "second"}) menu->addEntry(entry);
    menu->setCurrent(0);
    frame->addView(menu);
    frame->idle();
    // The pointer is held by a grab on the host before the menu is clicked.
    ASSERT_TRUE(driver->grabPointer(host));
    // Without the pointer the menu could never be closed by a click: it must not open at all,
    // and the press must come back instead of waiting forever.
    driver->sendButtonPress(child, 5, 5, 1);
    // About 200 ms of idle passes in which the press must return. The choice must stay at entry 0.
    for (int i = 0; i < 20; ++i) {
        frame->idle();
        platform::sleepMilliseconds(10);
    }
    EXPECT_EQ(menu->getCurrent(), 0);
    frame->forget();
}

TEST_F(X11Fixture, TypedKeysReachAnOpenTextField) {
    auto* frame = new CFrame(CRect(0, 0, 200, 80), reinterpret_cast<void*>(host), nullptr);
    ASSERT_TRUE(frame->isOpen());
    const std::uintptr_t child = childOf(*frame);
    RecordingListener listener;
    auto* field = new CTextEdit(CRect(10, 10, 150, 30), &listener, 59, "old");
    frame->addView(field);
    frame->idle();
    driver->sendButtonPress(child, 20, 20, 1);
    // The click at (20, 20) falls inside the field and starts editing.
    ASSERT_TRUE(idleUntil(*frame, [&] { return field->isEditing(); }));
    for (char c : std::string("new1")) driver->sendCharacter(child, c);
    // Return ends the edit, and the field reports once with the typed text.
    driver->sendReturn(child);
    EXPECT_TRUE(idleUntil(*frame, [&] { return !field->isEditing(); }));
    EXPECT_EQ(field->text(), "new1");
    EXPECT_EQ(listener.changes.size(), 1u);
    frame->forget();
}

TEST_F(X11Fixture, HostWindowGoneBeforeTheEditorCloses) {
    auto* frame = new CFrame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(host), nullptr);
    ASSERT_TRUE(frame->isOpen());
    // The host is destroyed while the child frame still exists; only idle can show the frame that
    // its window is gone.
    driver->destroyWindow(host);
    EXPECT_TRUE(idleUntil(*frame, [&] { return !frame->isOpen(); }))
        << "the frame learns that its window is gone";
    frame->forget();  // must not end the process with an X error
}

TEST_F(X11Fixture, AWrongParentIdGivesNoWindowAndNoCrash) {
    // An id that names no window on this server.
    const std::uintptr_t bogus = host + 0x100000;
    // A bogus parent, a zero parent and a zero width each give no window.
    EXPECT_EQ(platform::X11Window::create(bogus, 100, 100), nullptr);
    EXPECT_EQ(platform::X11Window::create(0, 100, 100), nullptr);
    EXPECT_EQ(platform::X11Window::create(host, 0, 100), nullptr);
    // A frame given a bad parent is built but not open, and its idle does nothing.
    CFrame frame(CRect(0, 0, 50, 50), reinterpret_cast<void*>(bogus), nullptr);
    EXPECT_FALSE(frame.isOpen());
    frame.idle();  // nothing to do, nothing to fail
}

}  // namespace
