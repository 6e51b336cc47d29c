/*
 * Keeps one process-wide X connection, opened by the first registerChildWindowClass and closed
 * when the matching number of unregister calls brings the count back to zero. That connection is
 * used to create, place, show, repaint and destroy child windows under a host parent. A map from
 * window id to ChildWindowOwner lets dispatchChildWindowEvents pass a WM_DELETE_WINDOW message to
 * its owner once, and drop the entry on DestroyNotify; requestWindowClose sends such a message.
 * HostViewWindow is separate: it opens its own connection and top-level window, and pump drains
 * that connection to report whether the window is still open.
 */
#include "platform/x11_view_port.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>

namespace platform {

namespace {

// Shared by every free function here. It is null while nothing is registered or when the open
// failed.
Display* display = nullptr;
int registrations = 0;
Atom deleteWindow = None;
std::map<Window, ChildWindowOwner*> owners;

}  // namespace

bool registerChildWindowClass() {
    // The post-increment means only the first registration opens the connection. A failed open is
    // not retried until the count returns to zero.
    if (registrations++ == 0) {
        display = XOpenDisplay(nullptr);
        if (display != nullptr) deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    }
    return display != nullptr;
}

void unregisterChildWindowClass() {
    // Does nothing when the count is already zero, and only the last unregistration clears owners
    // and closes the connection.
    if (registrations == 0 || --registrations > 0) return;
    owners.clear();
    if (display != nullptr) XCloseDisplay(display);
    display = nullptr;
}

std::uintptr_t createChildWindow(std::uintptr_t parent, const std::string& title, int x, int y,
                                 int width, int height) {
    if (display == nullptr) return 0;
    // A parent of 0 means the root window.
    const Window in = parent != 0 ? static_cast<Window>(parent) : DefaultRootWindow(display);
    XWindowAttributes parentAttributes{};
    // A parent id that names no window must not end in an X error exit.
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // The XSync below makes sure a BadWindow from this query reaches the silent handler before the
    // previous one is restored.
    const bool exists = XGetWindowAttributes(display, in, &parentAttributes) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!exists) return 0;
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    // Zero or negative sizes become 1, because X rejects zero-sized windows.
    const Window window =
        XCreateWindow(display, in, x, y, static_cast<unsigned>(width > 0 ? width : 1),
                      static_cast<unsigned>(height > 0 ? height : 1), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWEventMask, &attributes);
    XStoreName(display, window, title.c_str());
    // Registering WM_DELETE_WINDOW makes close requests arrive as ClientMessage events, which
    // dispatchChildWindowEvents looks for.
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XMapWindow(display, window);
    // The plug-in opens its editor in this window over a connection of its own.
    XSync(display, False);
    return window;
}

void destroyChildWindow(std::uintptr_t window) {
    if (display == nullptr || window == 0) return;
    // The owner entry is dropped first, so no close request can be passed on for this window
    // afterwards.
    owners.erase(static_cast<Window>(window));
    XDestroyWindow(display, static_cast<Window>(window));
    XSync(display, False);
}

// A null owner removes the entry instead of storing null.
void setChildWindowOwner(std::uintptr_t window, ChildWindowOwner* owner) {
    if (owner != nullptr)
        owners[static_cast<Window>(window)] = owner;
    else
        owners.erase(static_cast<Window>(window));
}

ChildWindowOwner* childWindowOwner(std::uintptr_t window) {
    const auto found = owners.find(static_cast<Window>(window));
    return found != owners.end() ? found->second : nullptr;
}

// x and y are relative to the parent. Any out-pointer may be null. A window id that names no
// window gives false instead of an X error exit.
bool windowPlacement(std::uintptr_t window, int* x, int* y, int* width, int* height) {
    if (display == nullptr || window == 0) return false;
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes{};
    const bool read = XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!read) return false;
    if (x != nullptr) *x = attributes.x;
    if (y != nullptr) *y = attributes.y;
    if (width != nullptr) *width = attributes.width;
    if (height != nullptr) *height = attributes.height;
    return true;
}

bool windowClientSize(std::uintptr_t window, int* width, int* height) {
    return windowPlacement(window, nullptr, nullptr, width, height);
}

void placeChildWindow(std::uintptr_t window, int x, int y, int width, int height) {
    if (display == nullptr || window == 0) return;
    XMoveResizeWindow(display, static_cast<Window>(window), x, y,
                      static_cast<unsigned>(width > 0 ? width : 1),
                      static_cast<unsigned>(height > 0 ? height : 1));
    // XFlush sends the request without waiting for the server, unlike the XSync used by create and
    // destroy.
    XFlush(display);
}

void showChildWindow(std::uintptr_t window) {
    if (display == nullptr || window == 0) return;
    XMapWindow(display, static_cast<Window>(window));
    XFlush(display);
}

void invalidateChildWindow(std::uintptr_t window) {
    if (display == nullptr || window == 0) return;
    // A width and height of 0 reach to the window's edges, and exposures set to True makes the
    // server send Expose events so the window repaints.
    XClearArea(display, static_cast<Window>(window), 0, 0, 0, 0, True);
    XFlush(display);
}

void requestWindowClose(std::uintptr_t window) {
    if (display == nullptr || window == 0) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    // Builds the same message a window manager sends. With an empty event mask and no propagation,
    // XSendEvent delivers it to the client that created the window, which here is this connection.
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event);
    XFlush(display);
}

void dispatchChildWindowEvents() {
    if (display == nullptr) return;
    while (XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        if (event.type == ClientMessage &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            // Messages for windows without an owner are skipped. The entry is erased before the
            // owner is called, so a repeated close message is ignored and the owner may destroy or
            // re-register the window during the call.
            const auto found = owners.find(event.xclient.window);
            if (found == owners.end()) continue;
            ChildWindowOwner* owner = found->second;
            owners.erase(found);
            owner->childWindowCloseRequested();
        } else if (event.type == DestroyNotify) {
            // DestroyNotify arrives because StructureNotifyMask was selected when the window was
            // created.
            owners.erase(event.xdestroywindow.window);
        }
    }
}

// Holds the Xlib types behind a struct declared in the header, so the header needs no Xlib
// include.
struct HostViewWindow::Connection {
    Display* display = nullptr;
    Atom deleteWindow = None;
};

std::unique_ptr<HostViewWindow> HostViewWindow::open(const std::string& title, int width,
                                                     int height) {
    Display* opened = XOpenDisplay(nullptr);
    if (opened == nullptr) return nullptr;
    std::unique_ptr<HostViewWindow> view(new HostViewWindow());
    view->connection = std::make_unique<Connection>();
    view->connection->display = opened;
    view->connection->deleteWindow = XInternAtom(opened, "WM_DELETE_WINDOW", False);
    const Window window = XCreateSimpleWindow(
        opened, DefaultRootWindow(opened), 0, 0, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, BlackPixel(opened, DefaultScreen(opened)),
        WhitePixel(opened, DefaultScreen(opened)));
    XStoreName(opened, window, title.c_str());
    // The close button of the window manager then arrives as a ClientMessage, which pump watches
    // for.
    XSetWMProtocols(opened, window, &view->connection->deleteWindow, 1);
    // StructureNotifyMask makes DestroyNotify reach pump when the window goes away.
    XSelectInput(opened, window, StructureNotifyMask);
    XMapWindow(opened, window);
    XSync(opened, False);
    view->id = window;
    return view;
}

HostViewWindow::~HostViewWindow() {
    if (connection != nullptr && connection->display != nullptr) {
        XDestroyWindow(connection->display, static_cast<Window>(id));
        XCloseDisplay(connection->display);
    }
}

void HostViewWindow::resize(int width, int height) {
    XResizeWindow(connection->display, static_cast<Window>(id), static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XSync(connection->display, False);
}

// Handles only events already pending, so it never blocks. Once open_ turns false it stays false.
bool HostViewWindow::pump() {
    Display* d = connection->display;
    while (XPending(d) > 0) {
        XEvent event{};
        XNextEvent(d, &event);
        if (event.type == ClientMessage &&
            static_cast<Atom>(event.xclient.data.l[0]) == connection->deleteWindow)
            open_ = false;
        if (event.type == DestroyNotify && event.xdestroywindow.window == static_cast<Window>(id))
            open_ = false;
    }
    return open_;
}

}  // namespace platform
