// Windows inside a host's plug-in window on X11: the child windows a plug-in adapter places
// in a host's view port (its own "window class": one X connection, opened with the first
// user and closed with the last), and, for a host, a top-level window that serves as the
// view port. Window ids are X11 Window ids. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What a child window's user-data word points at.
class ChildWindowOwner {
public:
    virtual ~ChildWindowOwner() = default;
    // The window was asked to close (WM_DELETE_WINDOW).
    virtual void childWindowCloseRequested() = 0;
};

// Counted: the connection opens with the first registration and closes with the last. False
// when no display can be opened (the count is kept all the same).
bool registerChildWindowClass();
void unregisterChildWindowClass();

// A mapped child of `parent` (0: the desktop's root window), or 0 without a display.
std::uintptr_t createChildWindow(std::uintptr_t parent, const std::string& title, int x, int y,
                                 int width, int height);
void destroyChildWindow(std::uintptr_t window);
void setChildWindowOwner(std::uintptr_t window, ChildWindowOwner* owner);
ChildWindowOwner* childWindowOwner(std::uintptr_t window);
// The size of any window's client area; false when it cannot be read.
bool windowClientSize(std::uintptr_t window, int* width, int* height);
// Position in the parent and size of any window; false when it cannot be read.
bool windowPlacement(std::uintptr_t window, int* x, int* y, int* width, int* height);
// Moves and sizes without changing the stacking order.
void placeChildWindow(std::uintptr_t window, int x, int y, int width, int height);
void showChildWindow(std::uintptr_t window);
// Asks for a repaint (an expose of the whole window).
void invalidateChildWindow(std::uintptr_t window);
// Sends `window` a close request (WM_DELETE_WINDOW), as a window manager or host would.
void requestWindowClose(std::uintptr_t window);
// The window procedure: handles the pending events of every child window. A close request
// goes to the owner, whose word is then cleared; everything else needs nothing from us (the
// plug-in's own window inside paints itself).
void dispatchChildWindowEvents();

// A host's plug-in window: a top-level window whose id is handed out as a view port.
class HostViewWindow {
public:
    static std::unique_ptr<HostViewWindow> open(const std::string& title, int width, int height);
    ~HostViewWindow();
    HostViewWindow(const HostViewWindow&) = delete;
    HostViewWindow& operator=(const HostViewWindow&) = delete;

    std::uintptr_t window() const { return id; }
    void resize(int width, int height);
    // Handles pending events; false once the user has closed the window.
    bool pump();

private:
    HostViewWindow() = default;
    struct Connection;
    std::unique_ptr<Connection> connection;
    std::uintptr_t id = 0;
    bool open_ = true;
};

}  // namespace platform
