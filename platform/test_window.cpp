/*
 * A scripted window for tests: inject calls queue events that pumpEvents replays into a
 * WindowEvents sink, each mousePosition read steps through the queued pointer states, and present
 * and popupMenu record what they were asked. The pointer state is shared, with mouse-down and
 * wheel events moving it and mouseButtons reporting its buttons.
 */
#include "platform/test_window.h"

namespace platform {

TestWindow::TestWindow(int widthPx, int heightPx) : widthPx(widthPx), heightPx(heightPx) {}

void TestWindow::queuePointer(std::vector<PointerState> states) {
    script.assign(states.begin(), states.end());
}

PointerPosition TestWindow::mousePosition() {
    ++positionReads;
    // Each read consumes one scripted state; once the script runs out the position stays put but
    // the buttons drop to 0, so a drag loop ends.
    if (!script.empty()) {
        current = script.front();
        script.pop_front();
    } else {
        current.buttons = 0;
    }
    return {current.x, current.y};
}

void TestWindow::injectMouseDown(int x, int y, int buttons) {
    events.push_back({Event::Kind::MouseDown, {x, y, buttons}, {}, {}});
}

void TestWindow::injectWheel(int x, int y, float distance) {
    events.push_back({Event::Kind::Wheel, {x, y, 0}, {}, {}, distance});
}

void TestWindow::injectKey(KeyStroke key) { events.push_back({Event::Kind::Key, {}, key, {}}); }

void TestWindow::injectExpose(const Rect& area) {
    events.push_back({Event::Kind::Expose, {}, {}, area});
}

void TestWindow::injectFocusLoss() { events.push_back({Event::Kind::FocusLoss, {}, {}, {}}); }

void TestWindow::present(const Image& picture, const Rect& area) {
    ++presentCount;
    lastPresented = area;
    // A fresh image of the same size and scale is drawn into, so the record keeps the pixels as
    // presented; an empty source leaves an empty copy.
    lastPicture = Image(picture.width(), picture.height(), picture.scale());
    if (!lastPicture.empty()) {
        Painter painter(lastPicture);
        painter.drawImage(picture, 0, 0, {0, 0, picture.width(), picture.height()});
    }
}

void TestWindow::pumpEvents(WindowEvents& sink, bool exposeOnly) {
    // With exposeOnly, the other events are set aside and appended back in their original order
    // for a later pump.
    std::deque<Event> kept;
    while (!events.empty()) {
        const Event event = events.front();
        events.pop_front();
        if (exposeOnly && event.kind != Event::Kind::Expose) {
            kept.push_back(event);
            continue;
        }
        switch (event.kind) {
            case Event::Kind::MouseDown:
                current = event.pointer;
                sink.windowMouseDown({event.pointer.x, event.pointer.y}, event.pointer.buttons);
                break;
            case Event::Kind::Key:
                sink.windowKeyDown(event.key);
                break;
            case Event::Kind::Expose:
                sink.windowExposed(event.area);
                break;
            case Event::Kind::FocusLoss:
                sink.windowFocusLost();
                break;
            case Event::Kind::Wheel:
                current = event.pointer;
                sink.windowWheel({event.pointer.x, event.pointer.y}, event.distance);
                break;
        }
    }
    for (auto& event : kept) events.push_back(event);
}

int TestWindow::popupMenu(const std::vector<MenuItem>& items, PointerPosition where,
                          int itemsPerColumn) {
    lastMenu = items;
    lastMenuOrigin = where;
    lastMenuItemsPerColumn = itemsPerColumn;
    // A choice answers one menu only: it resets to -1, so the next menu counts as dismissed unless
    // a new choice is set.
    const int choice = popupChoice;
    popupChoice = -1;
    return choice;
}

}  // namespace platform
