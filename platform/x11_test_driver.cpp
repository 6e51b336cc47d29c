/*
 * Drives an X server connection for tests. It creates a plain top-level window to stand in for a
 * host, sends synthetic button and key events with XSendEvent, warps and grabs the pointer, reads
 * pixels back, and queries windows for existence, size and children. Real drags go through the
 * XTEST extension, loaded with dlopen. The press happens on the driver's own connection; the moves
 * and the release run on a background thread with a connection of its own, which finishRealDrag
 * joins, as the destructor does too. Most calls end in XSync so the server has handled each
 * request before the test goes on.
 */
#include "platform/x11_test_driver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <chrono>

#include "platform/x11_window.h"

namespace platform {

// Deleter for the unique_ptr that owns the connection.
void X11TestDriver::DisplayCloser::operator()(Display* display) const { XCloseDisplay(display); }

namespace {
// Process-wide flag. noteError sets it and windowExists reads it, so it is shared by every driver.
bool requestFailed = false;
int noteError(Display*, XErrorEvent*) {
    requestFailed = true;
    return 0;
}
}  // namespace

std::unique_ptr<X11TestDriver> X11TestDriver::open() {
    Display* display = openDisplay();
    if (display == nullptr) return nullptr;
    std::unique_ptr<X11TestDriver> driver(new X11TestDriver());
    driver->display.reset(display);
    return driver;
}

// Joining here matters because destroying a still-joinable std::thread calls std::terminate.
X11TestDriver::~X11TestDriver() { finishRealDrag(); }

namespace {
// The test extension's entry points, looked up at run time: only tests need them.
using FakeButton = int (*)(Display*, unsigned, int, unsigned long);
using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
struct TestExtension {
    FakeButton fakeButton = nullptr;
    FakeMotion fakeMotion = nullptr;
};
TestExtension loadTestExtension() {
    // The static means dlopen runs once per process. The handle is kept, so the function pointers
    // from dlsym stay valid. RTLD_LOCAL keeps the library's symbols out of the global namespace.
    static void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    TestExtension extension;
    // Without the library both pointers stay null, and startRealDrag returns false.
    if (library == nullptr) return extension;
    extension.fakeButton = reinterpret_cast<FakeButton>(dlsym(library, "XTestFakeButtonEvent"));
    extension.fakeMotion = reinterpret_cast<FakeMotion>(dlsym(library, "XTestFakeMotionEvent"));
    return extension;
}
}  // namespace

bool X11TestDriver::startRealDrag(std::uintptr_t window, int fromX, int fromY, int toX, int toY,
                                  int steps, int stepMs) {
    const TestExtension extension = loadTestExtension();
    // steps is the divisor in the interpolation below, so values under 1 are refused.
    if (extension.fakeButton == nullptr || extension.fakeMotion == nullptr || steps < 1)
        return false;
    Display* d = display.get();
    int extensionOpcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    // The library can be present while the server lacks XTEST; that also gives false.
    if (!XQueryExtension(d, "XTEST", &extensionOpcode, &firstEvent, &firstError)) return false;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // The fake motion calls take screen coordinates, so the window's origin is converted to root
    // coordinates once here.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &rootX, &rootY, &child);
    const int screen = DefaultScreen(d);
    extension.fakeMotion(d, screen, rootX + fromX, rootY + fromY, 0);
    extension.fakeButton(d, 1, True, 0);
    XSync(d, False);
    // Joins any earlier drag before dragThread is reassigned. Assigning to a joinable std::thread
    // calls std::terminate.
    finishRealDrag();
    // Captures by value, so the thread never touches the driver, and it moves the pointer over a
    // connection of its own.
    dragThread = std::thread([=] {
        Display* mover = openDisplay();
        if (mover == nullptr) return;
        for (int step = 1; step <= steps; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
            // Integer interpolation whose last step lands exactly on the target. Example: 10 to 50
            // in 4 steps gives 20, 30, 40, 50.
            const int x = fromX + (toX - fromX) * step / steps;
            const int y = fromY + (toY - fromY) * step / steps;
            extension.fakeMotion(mover, screen, rootX + x, rootY + y, 0);
            XSync(mover, False);
        }
        // One more pause before the release, so the final position is seen before the button goes
        // up.
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
        extension.fakeButton(mover, 1, False, 0);
        XSync(mover, False);
        XCloseDisplay(mover);
    });
    return true;
}

void X11TestDriver::finishRealDrag() {
    if (dragThread.joinable()) dragThread.join();
}

std::uintptr_t X11TestDriver::createHostWindow(int widthPx, int heightPx) {
    Display* d = display.get();
    const int screen = DefaultScreen(d);
    const Window window = XCreateSimpleWindow(
        d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(widthPx),
        static_cast<unsigned>(heightPx), 0, BlackPixel(d, screen), WhitePixel(d, screen));
    XMapWindow(d, window);
    XSync(d, False);
    return window;
}

// Sent with XSendEvent, so the receiver gets the event with its send_event flag set. x and y are
// window-relative; the root coordinates stay zero.
void X11TestDriver::sendButtonPress(std::uintptr_t window, int x, int y, int button,
                                    unsigned modifierState) {
    Display* d = display.get();
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = d;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(d);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = static_cast<unsigned>(button);
    event.xbutton.state = modifierState;
    event.xbutton.same_screen = True;
    XSendEvent(d, window, True, ButtonPressMask, &event);
    XSync(d, False);
}

void X11TestDriver::sendKeysym(std::uintptr_t window, unsigned long keysym) {
    Display* d = display.get();
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = d;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(d);
    // The keycode is looked up from the keysym, and state is left at 0, so no modifiers are
    // reported.
    event.xkey.keycode = XKeysymToKeycode(d, keysym);
    event.xkey.same_screen = True;
    XSendEvent(d, window, True, KeyPressMask, &event);
    XSync(d, False);
}

void X11TestDriver::sendCharacter(std::uintptr_t window, char character) {
    // Latin-1 keysyms equal their character codes.
    sendKeysym(window, static_cast<unsigned char>(character));
}

void X11TestDriver::sendReturn(std::uintptr_t window) { sendKeysym(window, XK_Return); }

void X11TestDriver::warpPointer(std::uintptr_t window, int x, int y) {
    XWarpPointer(display.get(), None, window, 0, 0, 0, 0, x, y);
    XSync(display.get(), False);
}

bool X11TestDriver::grabPointer(std::uintptr_t window) {
    const int result = XGrabPointer(display.get(), window, False, ButtonPressMask | ButtonReleaseMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XSync(display.get(), False);
    return result == GrabSuccess;
}

// Reads the pixel value as 0xRRGGBB and forces alpha to 255. If the image cannot be read, the
// result is all zeros.
Rgba X11TestDriver::pixel(std::uintptr_t window, int x, int y) {
    XImage* image = XGetImage(display.get(), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {0, 0, 0, 0};
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {static_cast<std::uint8_t>((value >> 16) & 0xff),
            static_cast<std::uint8_t>((value >> 8) & 0xff), static_cast<std::uint8_t>(value & 0xff),
            255};
}

// The first sync makes sure errors from earlier requests are not blamed on this one. The second
// sync makes sure any BadWindow from the query reaches noteError before the previous handler is
// restored.
bool X11TestDriver::windowExists(std::uintptr_t window) {
    XSync(display.get(), False);
    requestFailed = false;
    auto* previous = XSetErrorHandler(noteError);
    XWindowAttributes attributes{};
    const Status known = XGetWindowAttributes(display.get(), window, &attributes);
    XSync(display.get(), False);
    XSetErrorHandler(previous);
    return known != 0 && !requestFailed;
}

void X11TestDriver::destroyWindow(std::uintptr_t window) {
    XDestroyWindow(display.get(), window);
    XSync(display.get(), False);
}

// XQueryTree lists children from bottom to top of the stacking order, so this is the lowest child.
// The result is 0 when the query fails or there are no children.
std::uintptr_t X11TestDriver::firstChild(std::uintptr_t window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display.get(), window, &root, &parent, &children, &count) == 0) return 0;
    const std::uintptr_t first = count > 0 ? children[0] : 0;
    if (children != nullptr) XFree(children);
    return first;
}

}  // namespace platform

namespace platform {

// Walks the root's children from bottom to top and stops at the first viewable override-redirect
// window, the kind popupMenu creates.
std::uintptr_t X11TestDriver::mappedMenuWindow() {
    Display* d = display.get();
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) return 0;
    std::uintptr_t found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(d, children[i], &attributes) != 0 && attributes.override_redirect &&
            attributes.map_state == IsViewable)
            found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
}

void X11TestDriver::sendEscape(std::uintptr_t window) { sendKeysym(window, XK_Escape); }

PointerPosition X11TestDriver::windowSize(std::uintptr_t window) {
    // Checking existence first keeps the unguarded XGetWindowAttributes below from ever running on
    // a missing window.
    if (!windowExists(window)) return {};
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), window, &attributes) == 0) return {};
    return {attributes.width, attributes.height};
}

void X11TestDriver::setResources(const std::string& resources) {
    Display* d = display.get();
    // Replaces the whole property as 8-bit data of exactly resources.size() bytes, with no
    // terminator.
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.c_str()),
                    static_cast<int>(resources.size()));
    XSync(d, False);
}

}  // namespace platform
