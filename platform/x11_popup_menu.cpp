// The pop-up menu of the X11 window: an override-redirect window with a pointer grab, laid out
// in columns, that returns the chosen command. Submenus are shown but cannot be opened. It is
// laid out in points and drawn at the scale of the window's own pictures, so it grows with the
// editor at 150 and 200 %.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/x11_window.h"

namespace platform {

namespace {

// Layout sizes in points. They are multiplied by contentScale only when the window and picture are
// sized.
constexpr int kRowHeight = 18;
constexpr int kSeparatorHeight = 7;
constexpr int kCheckColumn = 18;
constexpr int kRightMargin = 12;
// A release this soon after opening ends the opening click, not a choice.
constexpr std::uint32_t kOpeningClickMs = 300;
// The same style is used for measuring in layOut and for drawing in paintMenu, so measured widths
// match the drawn text.
const FontStyle kMenuFont{13, false, false, false, false};

// item points into the caller's vector, which must outlive the placement. box is in points.
struct PlacedItem {
    const MenuItem* item;
    Rect box;
};

// Only these items can light up or be chosen. Separators, submenus and items with a negative
// command are drawn but inert.
bool selectable(const MenuItem& item) {
    return item.kind == MenuItem::Kind::Normal && item.command >= 0;
}

// Stacks rows top to bottom, and an item with startsColumn begins a new column at y = 0 to the
// right. Each box starts with zero width and is widened to the column's width when the column
// closes. Example: texts 40 and 100 points wide need max(60, 18+40+12+10=80) and then
// 18+100+22=140, so both boxes end at right 140; width becomes 140 and height 36 for two normal
// rows.
std::vector<PlacedItem> layOut(const std::vector<MenuItem>& items, int& width, int& height) {
    // A 1x1 image exists only to give the Painter something to measure text against.
    Image scratch(1, 1);
    Painter measure(scratch);
    std::vector<PlacedItem> placed;
    int columnLeft = 0;
    int columnWidth = 60;
    int y = 0;
    height = 0;
    std::size_t columnStart = 0;
    auto closeColumn = [&] {
        for (std::size_t i = columnStart; i < placed.size(); ++i)
            placed[i].box.right = columnLeft + columnWidth;
        columnLeft += columnWidth;
        columnWidth = 60;
        columnStart = placed.size();
    };
    for (const MenuItem& item : items) {
        // The non-empty check stops a startsColumn flag on the first item from producing an empty
        // leading column.
        if (item.startsColumn && !placed.empty()) {
            closeColumn();
            y = 0;
        }
        const int rowHeight =
            item.kind == MenuItem::Kind::Separator ? kSeparatorHeight : kRowHeight;
        const int textWidth = static_cast<int>(measure.textWidth(item.text, kMenuFont));
        // Each column is at least 60 points wide and grows to fit its widest row.
        columnWidth = std::max(columnWidth, kCheckColumn + textWidth + kRightMargin + 10);
        placed.push_back({&item, {columnLeft, y, columnLeft, y + rowHeight}});
        y += rowHeight;
        height = std::max(height, y);
    }
    closeColumn();
    // Kept at least 1 so the window and picture never get a zero size.
    width = std::max(columnLeft, 1);
    height = std::max(height, 1);
    return placed;
}

// Repaints the whole picture on every call. hovered is an index into placed, or -1 for none.
void paintMenu(Image& picture, const std::vector<PlacedItem>& placed, int hovered) {
    Painter painter(picture);
    const Rgba face{240, 240, 240, 255};
    const Rgba ink{20, 20, 20, 255};
    const Rgba grey{150, 150, 150, 255};
    painter.fillRect({0, 0, picture.width(), picture.height()}, face);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const MenuItem& item = *placed[i].item;
        const Rect& box = placed[i].box;
        if (item.kind == MenuItem::Kind::Separator) {
            // Integer division, then +0.5 to centre a 1-wide line on a pixel row. Example: a
            // separator at top 18 with height 7 is drawn at y 18+3+0.5 = 21.5.
            const double y = box.top + box.height() / 2 + 0.5;
            painter.line(box.left + 4, y, box.right - 4, y, grey, 1);
            continue;
        }
        const bool lit = static_cast<int>(i) == hovered && selectable(item);
        if (lit) painter.fillRect(box, {50, 100, 190, 255});
        const Rgba colour = lit ? Rgba{255, 255, 255, 255} : selectable(item) ? ink : grey;
        // The check mark is two strokes inside the kCheckColumn gutter.
        if (item.checked) {
            const double x = box.left + 5;
            const double y = box.top + box.height() / 2.0;
            painter.line(x, y, x + 3, y + 4, colour, 2);
            painter.line(x + 3, y + 4, x + 9, y - 4, colour, 2);
        }
        const std::string text =
            item.kind == MenuItem::Kind::Submenu ? item.text + "  >" : item.text;
        painter.drawText(text, {box.left + kCheckColumn, box.top, box.right - 4, box.bottom},
                         kMenuFont, colour, TextAlign::Left);
    }
    painter.strokeRect({0, 0, picture.width(), picture.height()}, grey, 1);
}

// Returns the first box containing the point, with right and bottom edges exclusive, or -1 when
// the point lies outside every box, including gaps under shorter columns.
int itemAt(const std::vector<PlacedItem>& placed, int x, int y) {
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Rect& box = placed[i].box;
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// Blocks in its own event loop until an item is chosen or the menu is dismissed. Returns the
// chosen item's command, or -1.
int X11Window::popupMenu(const std::vector<MenuItem>& items, PointerPosition where,
                         int /*itemsPerColumn*/) {
    if (window == 0 || items.empty()) return -1;
    Display* d = display.get();
    int width = 0;
    int height = 0;
    const std::vector<PlacedItem> placed = layOut(items, width, height);
    const double scale = contentScale;
    // Rounding up makes the device-pixel window cover the whole layout. Example: 101 points at
    // scale 1.5 gives 151.5, so 152 px.
    const int widthPx = static_cast<int>(std::ceil(width * scale));
    const int heightPx = static_cast<int>(std::ceil(height * scale));
    // Pointer positions come in device pixels; the items are placed in points.
    const auto itemUnder = [&](int xPx, int yPx) {
        // Example at scale 2: pixel y 37 maps to point 18, which is inside the second 18-point row
        // (top 18).
        return itemAt(placed, static_cast<int>(std::floor(xPx / scale)), static_cast<int>(std::floor(yPx / scale)));
    };

    const int screen = DefaultScreen(d);
    const PointerPosition origin = screenOrigin();
    const int screenWidth = DisplayWidth(d, screen);
    const int screenHeight = DisplayHeight(d, screen);
    // screenOrigin() plus where gives screen coordinates. The clamp keeps the menu fully on
    // screen, and std::max(0, ...) pins a menu larger than the screen at 0.
    const int x = std::clamp(origin.x + where.x, 0, std::max(0, screenWidth - widthPx));
    const int y = std::clamp(origin.y + where.y, 0, std::max(0, screenHeight - heightPx));

    XSetWindowAttributes attributes{};
    // override_redirect keeps the window manager from framing or moving the menu.
    attributes.override_redirect = True;
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    const Window popup =
        XCreateWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(widthPx),
                      static_cast<unsigned>(heightPx), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(d, popup);
    // The sync makes sure the window is mapped before the grab, since X refuses to grab the
    // pointer for a window that is not viewable.
    XSync(d, False);
    // Without the pointer no click outside could ever close the menu, and the host would hang
    // in this loop: another client holding the pointer means no menu this time.
    if (XGrabPointer(d, popup, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime) != GrabSuccess) {
        XDestroyWindow(d, popup);
        XSync(d, False);
        return -1;
    }
    // Holding the keyboard lets Escape and Return reach the menu.
    XGrabKeyboard(d, popup, False, GrabModeAsync, GrabModeAsync, CurrentTime);

    SurfaceHandle surface(
        cairo_xlib_surface_create(d, popup, DefaultVisual(d, screen), widthPx, heightPx));
    // paintMenu draws into picture. show then paints picture onto the window surface through a
    // context scaled by the same factor.
    Image picture(width, height, scale);
    int hovered = -1;
    auto show = [&] {
        paintMenu(picture, placed, hovered);
        cairo_t* cr = cairo_create(surface.get());
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, picture.handle(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface.get());
        XFlush(d);
    };

    // Compared with kOpeningClickMs when a release lands outside every item.
    const std::uint32_t openedAt = monotonicMilliseconds();
    int chosen = -1;
    bool done = false;
    // Events of the editor's own window wait until the menu is gone.
    std::vector<XEvent> deferred;
    while (!done) {
        XEvent event;
        XNextEvent(d, &event);
        // Events for the editor's window are saved for later; events for any other window are
        // dropped.
        if (event.xany.window != popup) {
            if (event.xany.window == window) deferred.push_back(event);
            continue;
        }
        switch (event.type) {
            case Expose:
                show();
                break;
            case MotionNotify: {
                const int now = itemUnder(event.xmotion.x, event.xmotion.y);
                // Repaints only when the hovered row changes, not on every motion event.
                if (now != hovered) {
                    hovered = now;
                    show();
                }
                break;
            }
            case ButtonPress: {
                const XButtonEvent& e = event.xbutton;
                // With the pointer grabbed, presses outside the menu still arrive here, in
                // menu-relative coordinates that are negative or beyond the size. They close the
                // menu without a choice.
                if (e.x < 0 || e.y < 0 || e.x >= widthPx || e.y >= heightPx) done = true;
                break;
            }
            case ButtonRelease: {
                const XButtonEvent& e = event.xbutton;
                const int index = itemUnder(e.x, e.y);
                // A release on a selectable row chooses it. A release outside every row closes the
                // menu only after 300 ms, so the release ending the opening click keeps it open. A
                // release on a separator or inert row does nothing.
                if (index >= 0 && selectable(*placed[static_cast<std::size_t>(index)].item)) {
                    chosen = placed[static_cast<std::size_t>(index)].item->command;
                    done = true;
                } else if (index < 0 && monotonicMilliseconds() - openedAt > kOpeningClickMs) {
                    done = true;
                }
                break;
            }
            case KeyPress: {
                const KeySym sym = XLookupKeysym(&event.xkey, 0);
                if (sym == XK_Escape) done = true;
                // Return or keypad Enter chooses the hovered row, but only when it is selectable.
                if ((sym == XK_Return || sym == XK_KP_Enter) && hovered >= 0 &&
                    selectable(*placed[static_cast<std::size_t>(hovered)].item)) {
                    chosen = placed[static_cast<std::size_t>(hovered)].item->command;
                    done = true;
                }
                break;
            }
            default:
                break;
        }
    }
    // XPutBackEvent pushes onto the front of the queue, so replaying in reverse restores the
    // original order. Deferred A, B: B goes back first, then A, and the queue reads A, B.
    for (auto event = deferred.rbegin(); event != deferred.rend(); ++event)
        XPutBackEvent(d, &*event);
    XUngrabKeyboard(d, CurrentTime);
    XUngrabPointer(d, CurrentTime);
    // The cairo surface is released before its window is destroyed.
    surface.reset();
    XDestroyWindow(d, popup);
    // The sync ensures the ungrabs and destruction have reached the server before the caller goes
    // on.
    XSync(d, False);
    return chosen;
}

}  // namespace platform
