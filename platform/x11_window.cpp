/*
 * Implements X11Window on an X connection of its own. create opens the connection, registers it
 * with a process-wide error router, checks that the host's parent id names a window, and makes a
 * mapped child with a cairo surface; the destructor undoes this in reverse. The router is
 * installed with the first registered connection and handed back with the last, so failed requests
 * on any of them are ignored. pumpEvents turns queued X events into WindowEvents calls, and
 * present draws pictures through the surface.
 */
#include "platform/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/clock.h"

namespace platform {

// Runs when the display member is destroyed, after the destructor's body, so the connection closes
// only once it has been synced and unregistered.
void X11Window::DisplayCloser::operator()(Display* display) const { XCloseDisplay(display); }

namespace {

// X reports errors asynchronously, through one handler per process, and the default one ends
// the process. A request on our own connection may fail when the host destroys its window
// first; such errors are noted and ignored, all others go on to the handler that was there.
bool xRequestFailed = false;
std::vector<Display*> ourDisplays;
XErrorHandler chainedHandler = nullptr;

// Returning 0 marks the error handled; a caller that clears xRequestFailed, syncs and then reads
// it learns whether its own requests failed.
int routeXError(Display* display, XErrorEvent* error) {
    if (std::find(ourDisplays.begin(), ourDisplays.end(), display) != ourDisplays.end()) {
        xRequestFailed = true;
        return 0;
    }
    return chainedHandler != nullptr ? chainedHandler(display, error) : 0;
}

void registerDisplay(Display* display) {
    if (ourDisplays.empty()) {
        XErrorHandler previous = XSetErrorHandler(routeXError);
        // Skipping routeXError itself keeps the router from chaining to itself and recursing on
        // foreign errors.
        if (previous != routeXError) chainedHandler = previous;
    }
    ourDisplays.push_back(display);
}

void unregisterDisplay(Display* display) {
    ourDisplays.erase(std::remove(ourDisplays.begin(), ourDisplays.end(), display),
                      ourDisplays.end());
    if (!ourDisplays.empty()) return;
    // Put the previous handler back unless someone installed another one meanwhile.
    XErrorHandler current = XSetErrorHandler(chainedHandler);
    // XSetErrorHandler returns what it replaced; if that was not routeXError, another handler took
    // over after us and is put back.
    if (current != routeXError) XSetErrorHandler(current);
}

// Example: ShiftMask | Button1Mask gives kShiftKey | kLeftButton; Mod1 counts as the alternate key
// and Mod4 as the command key.
int modifierBits(unsigned state) {
    int bits = 0;
    if (state & Button1Mask) bits |= kLeftButton;
    if (state & Button2Mask) bits |= kMiddleButton;
    if (state & Button3Mask) bits |= kRightButton;
    if (state & ShiftMask) bits |= kShiftKey;
    if (state & ControlMask) bits |= kControlKey;
    if (state & Mod1Mask) bits |= kAlternateKey;
    if (state & Mod4Mask) bits |= kCommandKey;
    return bits;
}

int virtualKeyFor(KeySym sym) {
    switch (sym) {
        case XK_BackSpace:
            return kKeyBack;
        case XK_Tab:
            return kKeyTab;
        case XK_Return:
            return kKeyReturn;
        case XK_Escape:
            return kKeyEscape;
        case XK_End:
            return kKeyEnd;
        case XK_Home:
            return kKeyHome;
        case XK_Left:
            return kKeyLeft;
        case XK_Up:
            return kKeyUp;
        case XK_Right:
            return kKeyRight;
        case XK_Down:
            return kKeyDown;
        case XK_KP_Enter:
            return kKeyEnter;
        case XK_Delete:
            return kKeyDelete;
        default:
            return 0;
    }
}

KeyStroke translateKey(XKeyEvent& event) {
    char text[8] = {};
    KeySym sym = NoSymbol;
    const int length = XLookupString(&event, text, sizeof text, &sym, nullptr);
    KeyStroke key;
    key.virtualKey = virtualKeyFor(sym);
    const auto first = static_cast<unsigned char>(text[0]);
    // A character is kept only for a key with no virtual key whose lookup gave exactly one
    // printable byte, not a control byte or DEL. Example: 'a' gives 0x61 and becomes the
    // character; Return maps to kKeyReturn and gives none.
    if (key.virtualKey == 0 && length == 1 && first >= 0x20 && first != 0x7f) key.character = first;
    key.modifiers = modifierBits(event.state) & ~(kLeftButton | kMiddleButton | kRightButton);
    return key;
}

}  // namespace

// XOpenDisplay(nullptr) reads DISPLAY; each failure waits 10 ms, so five failures cost about 50 ms
// before null is returned.
Display* openDisplay() {
    // A busy server now and then refuses a connection; a few tries settle it.
    constexpr int kTries = 5;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        sleepMilliseconds(10);
    }
    return nullptr;
}

std::unique_ptr<X11Window> X11Window::create(std::uintptr_t parent, int widthPx, int heightPx) {
    if (parent == 0 || widthPx <= 0 || heightPx <= 0) return nullptr;
    std::unique_ptr<X11Window> made(new X11Window());
    made->display.reset(openDisplay());
    Display* display = made->display.get();
    // Returning here destroys made; with no connection its destructor has nothing left to undo.
    if (display == nullptr) return nullptr;

    registerDisplay(display);
    // Set at once, so every later early return unregisters the connection in the destructor.
    made->errorsRouted = true;
    // A wrong parent id from the host must not end the process.
    XSync(display, False);
    // The first sync delivers errors from earlier requests before the flag is cleared; the second
    // makes any error for the parent arrive before the flag is read.
    xRequestFailed = false;
    XWindowAttributes parentAttributes{};
    const Status known = XGetWindowAttributes(display, parent, &parentAttributes);
    XSync(display, False);
    if (known == 0 || xRequestFailed) return nullptr;

    const int screen = DefaultScreen(display);
    // The window inherits the parent's visual, which is why the surface below is built on
    // parentAttributes.visual.
    const Window window = XCreateSimpleWindow(
        display, parent, 0, 0, static_cast<unsigned>(widthPx), static_cast<unsigned>(heightPx), 0,
        BlackPixel(display, screen), BlackPixel(display, screen));
    // StructureNotifyMask brings the DestroyNotify by which pumpEvents notices the host destroying
    // the window.
    XSelectInput(display, window,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                     KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    XStoreName(display, window, "Window");
    XMapWindow(display, window);
    XSync(display, False);
    made->window = window;
    made->widthPx = widthPx;
    made->heightPx = heightPx;
    made->windowSurface.reset(
        cairo_xlib_surface_create(display, window, parentAttributes.visual, widthPx, heightPx));
    return made;
}

// The surface goes before its window, and the sync makes errors from the destroy requests arrive
// while the connection is still routed and ignored.
X11Window::~X11Window() {
    windowSurface.reset();
    if (display == nullptr) return;
    // The host may have destroyed its window (and ours with it) before closing the editor; the
    // error handler ignores what fails on our connection.
    if (window != 0) XDestroyWindow(display.get(), window);
    if (cursor != 0) XFreeCursor(display.get(), cursor);
    XSync(display.get(), False);
    if (errorsRouted) unregisterDisplay(display.get());
}

// Outputs are zeroed first, so callers get (0, 0) and no buttons once the window is gone.
void X11Window::queryPointer(int& x, int& y, unsigned& mask) {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    x = y = 0;
    mask = 0;
    if (window == 0) return;
    XQueryPointer(display.get(), window, &root, &child, &rootX, &rootY, &x, &y, &mask);
}

int X11Window::mouseButtons() {
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    queryPointer(x, y, mask);
    return modifierBits(mask);
}

PointerPosition X11Window::mousePosition() {
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    queryPointer(x, y, mask);
    return {x, y};
}

std::uint32_t X11Window::tickCount() { return monotonicMilliseconds(); }

void X11Window::sleep(int milliseconds) { sleepMilliseconds(milliseconds); }

int X11Window::doubleClickTime() const { return kDoubleClickTimeMs; }

// Unlisted shapes keep the arrow. The new cursor is defined before the old one is freed, so the
// window never names a freed cursor.
void X11Window::setCursor(CursorKind shape) {
    if (window == 0) return;
    unsigned glyph = XC_left_ptr;
    switch (shape) {
        case CursorKind::Arrow:
            glyph = XC_left_ptr;
            break;
        case CursorKind::Hand:
            glyph = XC_hand2;
            break;
        case CursorKind::SizeHorizontal:
            glyph = XC_sb_h_double_arrow;
            break;
        case CursorKind::SizeVertical:
            glyph = XC_sb_v_double_arrow;
            break;
        case CursorKind::SizeAll:
            glyph = XC_fleur;
            break;
        case CursorKind::Text:
            glyph = XC_xterm;
            break;
    }
    const Cursor made = XCreateFontCursor(display.get(), glyph);
    XDefineCursor(display.get(), window, made);
    if (cursor != 0) XFreeCursor(display.get(), cursor);
    cursor = made;
    XFlush(display.get());
}

void X11Window::present(const Image& picture, const Rect& area) {
    if (window == 0 || picture.empty() || area.empty() || !windowSurface) return;
    // `area` is in the picture's points; the picture's pixels go to the window one to one.
    const double scale = picture.scale();
    contentScale = scale;
    // Left and top are truncated, right and bottom rounded up, so partly covered pixels are
    // repainted. Example: scale 2 with left 10.3 and right 20.7 gives pixels 20 to 42.
    const int left = static_cast<int>(area.left * scale);
    const int top = static_cast<int>(area.top * scale);
    const int right = static_cast<int>(std::ceil(area.right * scale));
    const int bottom = static_cast<int>(std::ceil(area.bottom * scale));
    cairo_t* cr = cairo_create(windowSurface.get());
    // Set before cairo_scale, so the clip is in device pixels.
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_clip(cr);
    cairo_scale(cr, scale, scale);
    // SOURCE replaces the window's pixels rather than blending over them, and nearest filtering
    // avoids smoothing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture.handle(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(windowSurface.get());
    XFlush(display.get());
}

void X11Window::pumpEvents(WindowEvents& sink, bool exposeOnly) {
    if (window == 0) return;
    Display* d = display.get();
    XEvent event;
    // Only this window's Expose events are taken; everything else stays queued for a full pump.
    if (exposeOnly) {
        while (XCheckTypedWindowEvent(d, window, Expose, &event)) {
            const XExposeEvent& e = event.xexpose;
            // Example: x 10, y 5, width 20, height 8 become {10, 5, 30, 13}.
            sink.windowExposed({e.x, e.y, e.x + e.width, e.y + e.height});
        }
        return;
    }
    // The window check ends the loop right after DestroyNotify clears it.
    while (window != 0 && XPending(d) > 0) {
        XNextEvent(d, &event);
        switch (event.type) {
            case Expose: {
                const XExposeEvent& e = event.xexpose;
                sink.windowExposed({e.x, e.y, e.x + e.width, e.y + e.height});
                break;
            }
            case ButtonPress: {
                const XButtonEvent& e = event.xbutton;
                if (e.button == Button4 || e.button == Button5) {
                    sink.windowWheel({e.x, e.y}, e.button == Button4 ? 1.0f : -1.0f);
                    break;
                }
                // e.state holds the buttons down before this press, so the pressed one is added;
                // buttons above 5 map to 0 and are dropped.
                const int pressed = e.button == Button1   ? kLeftButton
                                    : e.button == Button2 ? kMiddleButton
                                    : e.button == Button3 ? kRightButton
                                                          : 0;
                // The event carries the buttons: a quick click may be over before the pump runs.
                if (pressed != 0) sink.windowMouseDown({e.x, e.y}, modifierBits(e.state) | pressed);
                break;
            }
            case KeyPress:
                sink.windowKeyDown(translateKey(event.xkey));
                break;
            case KeyRelease:
                sink.windowKeyUp(translateKey(event.xkey));
                break;
            case FocusOut:
                // NotifyPointer: the focus was the pointer's (no window manager, focus on the
                // root) and became ours explicitly; the window did not lose the keyboard.
                if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
                    event.xfocus.detail != NotifyPointer)
                    sink.windowFocusLost();
                break;
            case DestroyNotify:
                // Once the id is 0, isOpen is false and the other methods return at once.
                if (event.xdestroywindow.window == window) {
                    windowSurface.reset();
                    window = 0;
                    sink.windowDestroyed();
                }
                break;
            default:
                break;
        }
    }
}

void X11Window::setKeyboardFocus(bool wanted) {
    if (window == 0) return;
    Display* d = display.get();
    if (wanted) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(d, window, &attributes);
        // Setting focus on a window that is not viewable is a protocol error, so focus is
        // requested only when the window is visible.
        if (attributes.map_state != IsViewable) return;
        Window current = 0;
        int revert = 0;
        XGetInputFocus(d, &current, &revert);
        // Only another window is remembered, so asking twice does not store this one as the way
        // back.
        if (current != window) previousFocus = current;
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
        XFlush(d);
        return;
    }
    // Give the keyboard back to whoever had it (usually the host), if that window still exists.
    const Window back = previousFocus;
    previousFocus = 0;
    if (back == 0) return;
    Window current = 0;
    int revert = 0;
    XGetInputFocus(d, &current, &revert);
    // If the keyboard has already moved elsewhere, it stays there.
    if (current != window) return;
    XSetInputFocus(d, back, RevertToParent, CurrentTime);
    XFlush(d);
}

// The window's top-left corner in root coordinates.
PointerPosition X11Window::screenOrigin() {
    if (window == 0) return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), 0, 0, &x, &y,
                          &child);
    return {x, y};
}

}  // namespace platform
