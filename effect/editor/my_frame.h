// The editor's frame: a click anywhere commits an open value entry first; the wheel goes to
// the focus view or the view under the mouse; a right-click on the bare panel offers a menu.
#pragma once

#include <functional>

#include "widgets/frame.h"

class CMyTextEdit;

class CMyFrame : public VSTGUI::CFrame {
public:
    using CFrame::CFrame;
    ~CMyFrame() override;

    void mouse(VSTGUI::CDrawContext* context, VSTGUI::CPoint& where, int32_t buttons = -1) override;
    bool onWheel(VSTGUI::CDrawContext* context, const VSTGUI::CPoint& where,
                 VSTGUI::CMouseWheelAxis axis, float distance) override;

    // The value entry that a click must commit, or null.
    void setPendingEntry(CMyTextEdit* entry) { pendingEntry = entry; }
    CMyTextEdit* getPendingEntry() const { return pendingEntry; }
    // While a file dialog is up, presses on the editor do nothing.
    void setIgnoringPresses(bool ignoring) { ignoringPresses = ignoring; }
    bool isIgnoringPresses() const { return ignoringPresses; }
    // Called for a plain right-click on a panel's background (no control under it), after an
    // open value entry was committed; such a click has no other meaning.
    void setBackgroundMenu(std::function<void(const VSTGUI::CPoint&)> menu) {
        backgroundMenu = std::move(menu);
    }

private:
    std::function<void(const VSTGUI::CPoint&)> backgroundMenu;
    CMyTextEdit* pendingEntry = nullptr;
    bool ignoringPresses = false;
};
