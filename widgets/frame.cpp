/*
 * Implements the root view: it converts between window device pixels and frame points, keeps a
 * picture of the whole frame that is drawn in full on first request, and copies changed parts of
 * it to the native window. Window events arrive through the WindowEvents callbacks, are converted
 * to points, and go to the focus view, the modal view or the children. idle pumps events, then
 * redraws the invalid area and dirty views through a context on the picture that presents what it
 * drew when it ends. The pumping flag limits nested idles during a gesture to paint-only event
 * handling.
 */
#include "widgets/frame.h"

#include <cmath>
#include <cstring>

#include "platform/clock.h"
#include "platform/window_factory.h"
#include "widgets/aeff_gui_editor.h"
#include "widgets/draw_context.h"

namespace VSTGUI {

namespace {
// Scales outside 1 to 4 become 1, so the window size and the frame's scale use the same value.
double validScale(double scale) { return scale >= 1.0 && scale <= 4.0 ? scale : 1.0; }
// Rounds to nearest: 101 points at scale 1.5 is 151.5, plus 0.5 truncates to 152.
int devicePixels(int points, double scale) { return static_cast<int>(points * scale + 0.5); }
}  // namespace

// Delegates with a window made from the host handle at the frame size in device pixels, or no
// window for a null handle.
CFrame::CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, double scale)
    : CFrame(size,
             systemWindow != nullptr
                 ? platform::createWindow(reinterpret_cast<std::uintptr_t>(systemWindow),
                                          devicePixels(size.width(), validScale(scale)),
                                          devicePixels(size.height(), validScale(scale)))
                 : nullptr,
             editor, scale) {
    // Set after delegation because the delegated constructor leaves it null.
    this->systemWindow = systemWindow;
}

CFrame::CFrame(const CRect& size, std::unique_ptr<platform::PlatformWindow> window,
               AEffGUIEditor* editor, double scale)
    : CViewContainer(size, nullptr),
      editor(editor),
      scale(validScale(scale)),
      window(std::move(window)) {
    // The frame is its own parent frame, so any view, the frame included, reaches the root through
    // pParentFrame.
    pParentFrame = this;
}

// Example at scale 1.5: device x 2 gives 1.33, floored to 1; device x -1 gives -0.67, floored to
// -1 rather than 0.
CPoint CFrame::fromWindow(platform::PointerPosition where) const {
    // Floor, so every device pixel of a point maps to that point, left and above the window too.
    return {static_cast<int32_t>(std::floor(where.x / scale)),
            static_cast<int32_t>(std::floor(where.y / scale))};
}

platform::PointerPosition CFrame::toWindow(const CPoint& where) const {
    return {devicePixels(where.x, scale), devicePixels(where.y, scale)};
}

CFrame::~CFrame() {
    // Focus and modal pointers are cleared before the children go, and the window is destroyed
    // only after every view.
    focusView = nullptr;
    modalView = nullptr;
    removeAll(true);
    window.reset();
}

bool CFrame::isTypeOf(const char* className) const {
    return std::strcmp(className, "CFrame") == 0 || CViewContainer::isTypeOf(className);
}

bool CFrame::isOpen() const { return window != nullptr && window->isOpen(); }

platform::Image& CFrame::getPicture() {
    // The picture is built lazily at frame size and scale; the first full draw uses an
    // explicit-image context, which does not present by itself.
    if (picture.empty()) {
        picture = platform::Image(size.width(), size.height(), scale);
        {
            CDrawContext context(this, picture);
            drawRect(&context, size);
        }
        // The full draw covers anything invalidated earlier, so the pending area is dropped.
        invalidArea = {};
        // The first picture goes to the window whole.
        if (isOpen()) window->present(picture, {0, 0, size.width(), size.height()});
    }
    return picture;
}

void CFrame::present(const CRect& area) {
    if (!isOpen()) return;
    // Clipped to the frame bounds; nothing is sent with a closed window or an area outside the
    // frame.
    const CRect visible = area.intersection(size);
    if (visible.isEmpty()) return;
    // getPicture may build and present the whole picture first when it does not exist yet.
    window->present(getPicture(), {visible.left, visible.top, visible.right, visible.bottom});
}

platform::Image CFrame::drawToImage() {
    // Draws into a separate image, leaving the frame's picture and pending area untouched.
    platform::Image image(size.width(), size.height(), scale);
    CDrawContext context(this, image);
    drawRect(&context, size);
    return image;
}

void CFrame::idle() {
    if (!isOpen()) return;
    if (!pumping) {
        // The flag marks input in progress for the callbacks and for any idle nested inside them.
        pumping = true;
        window->pumpEvents(*this, false);
        pumping = false;
    } else {
        // Inside a drag loop only paint requests are handled.
        window->pumpEvents(*this, true);
    }
    // Handling events may have closed the window, so it is checked again before drawing.
    if (!isOpen()) return;
    // The picture must exist before the presenting context below takes it as its target.
    getPicture();
    if (!isDirty() && invalidArea.isEmpty()) return;
    CDrawContext context(this);
    if (!invalidArea.isEmpty()) {
        // The area is copied and cleared before drawing, so areas invalidated during the draw wait
        // for the next idle.
        const CRect area = invalidArea;
        invalidArea = {};
        drawRect(&context, area);
    }
    // update redraws dirty views; the context presents the union of all that was drawn when idle
    // returns.
    update(&context);
}

void CFrame::doIdleStuff() {
    // Called from inside a gesture (a drag, a commit): only paint requests may be handled
    // meanwhile, also when the gesture did not start from the window's own events.
    const bool wasPumping = pumping;
    pumping = true;
    if (editor != nullptr)
        editor->doIdleStuff();
    else
        idle();
    // Restoring the earlier value keeps nested gestures correct: only the outermost call clears
    // the flag.
    pumping = wasPumping;
}

void CFrame::beginEdit(int32_t tag) {
    if (editor != nullptr) editor->beginEdit(tag);
}

void CFrame::endEdit(int32_t tag) {
    if (editor != nullptr) editor->endEdit(tag);
}

int64_t CFrame::getTicks() const {
    // Without a window, time comes from the platform's monotonic clock.
    return window != nullptr ? window->tickCount() : platform::monotonicMilliseconds();
}

int32_t CFrame::getDoubleClickTime() const {
    return window != nullptr ? window->doubleClickTime() : platform::kDoubleClickTimeMs;
}

CPoint& CFrame::getCurrentLocation(CPoint& where) {
    // Without a window `where` comes back unchanged.
    if (window == nullptr) return where;
    where = fromWindow(window->mousePosition());
    return where;
}

int32_t CFrame::getCurrentMouseButtons() const {
    return window != nullptr ? window->mouseButtons() : 0;
}

void CFrame::setFocusView(CView* view) {
    if (view == focusView) return;
    // The new focus is stored before the old view is told, so inside looseFocus the old view is no
    // longer the focus view.
    CView* previous = focusView;
    focusView = view;
    if (previous != nullptr) previous->looseFocus();
}

bool CFrame::setModalView(CView* view) {
    // Only one modal view at a time: setting a second one fails, while null always clears.
    if (view != nullptr && modalView != nullptr) return false;
    modalView = view;
    return true;
}

void CFrame::setCursor(platform::CursorKind kind) {
    if (window != nullptr) window->setCursor(kind);
}

bool CFrame::isInside(const CView* view, const CView* ancestor) const {
    // Walks up from `view`; true when `ancestor` is the view or any parent, and the walk stops at
    // the frame.
    for (const CView* v = view; v != nullptr; v = v->getParentView()) {
        if (v == ancestor) return true;
        if (v == this) break;
    }
    return false;
}

void CFrame::viewRemoved(CView* view) {
    // A focus or modal view equal to or inside the removed subtree is forgotten without being
    // told.
    if (focusView != nullptr && isInside(focusView, view)) focusView = nullptr;
    if (modalView != nullptr && isInside(modalView, view)) modalView = nullptr;
}

void CFrame::mouse(CDrawContext* context, CPoint& where, int32_t buttons) {
    // -1 means the buttons are unknown, so they are read from the window, or 0 without one.
    if (buttons == -1) buttons = getCurrentMouseButtons();
    // A press anywhere ends a text entry, which commits it.
    setFocusView(nullptr);
    // While a modal view exists no other view gets presses, even those that miss it.
    if (modalView != nullptr) {
        CPoint local = where;
        modalView->frameToLocal(local);
        if (modalView->hitTest(local, buttons)) modalView->mouse(context, local, buttons);
        return;
    }
    CViewContainer::mouse(context, where, buttons);
}

int32_t CFrame::onKeyDown(VstKeyCode& key) {
    // A focus view returning -1 has not used the key, which then goes to the modal view, else the
    // children.
    if (focusView != nullptr) {
        const int32_t handled = focusView->onKeyDown(key);
        if (handled != -1) return handled;
    }
    if (modalView != nullptr) return modalView->onKeyDown(key);
    return CViewContainer::onKeyDown(key);
}

int32_t CFrame::onKeyUp(VstKeyCode& key) {
    if (focusView != nullptr) {
        const int32_t handled = focusView->onKeyUp(key);
        if (handled != -1) return handled;
    }
    if (modalView != nullptr) return modalView->onKeyUp(key);
    return CViewContainer::onKeyUp(key);
}

bool CFrame::onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis,
                     float distance) {
    // Controls become the focus view when they begin an edit; only a view that asks for the
    // focus (a text field) keeps the wheel, or the wheel would stay with the last knob touched.
    if (focusView != nullptr && focusView->wantsFocus())
        return focusView->onWheel(context, where, axis, distance);
    return CViewContainer::onWheel(context, where, axis, distance);
}

void CFrame::redrawRect(CDrawContext* context, const CRect& rect) {
    // A null context defers drawing to the next idle through the invalid area.
    if (context != nullptr)
        drawRect(context, rect);
    else
        invalidate(rect);
}

void CFrame::pressAt(const CPoint& where, int32_t buttons) {
    // The context on the picture presents whatever the press drew when it leaves scope.
    CDrawContext context(this);
    CPoint point = where;
    mouse(&context, point, buttons);
}

namespace {
// The host's modifier bits: shift 1, alternate 2, command (control here) 4, control 8.
VstKeyCode hostKeyCode(const platform::KeyStroke& key) {
    unsigned modifiers = 0;
    if (key.modifiers & kShift) modifiers |= 1u;
    if (key.modifiers & kAlt) modifiers |= 2u;
    if (key.modifiers & kControl) modifiers |= 4u;
    // Example: shift with control gives 1 | 4 = 5.
    if (key.modifiers & kApple) modifiers |= 8u;
    // The virtual key and the modifier mask are narrowed to one byte each.
    return {key.character, static_cast<unsigned char>(key.virtualKey),
            static_cast<unsigned char>(modifiers)};
}
}  // namespace

int32_t CFrame::keyDown(const platform::KeyStroke& key) {
    VstKeyCode code = hostKeyCode(key);
    return onKeyDown(code);
}

void CFrame::windowExposed(const platform::Rect& area) {
    // Every point the device area touches.
    const CPoint topLeft = fromWindow({area.left, area.top});
    // Right and bottom are exclusive. Example at scale 1.5: device area (0, 0, 3, 3) gives points
    // (0, 0) and (1, 1), so (0, 0, 2, 2) is presented.
    const CPoint bottomRight = fromWindow({area.right - 1, area.bottom - 1});
    present({topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1});
}

void CFrame::windowMouseDown(platform::PointerPosition where, int buttons) {
    pressAt(fromWindow(where), buttons);
}

void CFrame::windowWheel(platform::PointerPosition where, float distance) {
    CDrawContext context(this);
    // Window wheel events always reach the views as vertical.
    onWheel(&context, fromWindow(where), kMouseWheelAxisY, distance);
}

void CFrame::windowKeyDown(const platform::KeyStroke& key) { keyDown(key); }

void CFrame::windowKeyUp(const platform::KeyStroke& key) {
    VstKeyCode code = hostKeyCode(key);
    onKeyUp(code);
}

void CFrame::windowFocusLost() {
    // Only a text edit loses the focus with the window, committing it as a press would; other
    // focus views keep it.
    if (focusView != nullptr && focusView->isTypeOf("CTextEdit")) setFocusView(nullptr);
}

// The focus view is dropped without a looseFocus call.
void CFrame::windowDestroyed() { focusView = nullptr; }

}  // namespace VSTGUI
