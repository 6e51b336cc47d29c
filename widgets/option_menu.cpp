/*
 * Implements a pop-up menu control: entries are strings in a vector beside a parallel vector of
 * check flags, and prefixes on each string (-M submenu, -G greyed, plus what isSeparator and
 * isTitle test) decide how the entry is shown. Submenus are reference-counted and paired with -M
 * entries in the order they were added. A press turns the menu into a tree of platform items
 * numbered with consecutive commands and shows it through the frame's window. The chosen command
 * is mapped back to its menu and index by walking the tree in the same order, then becomes that
 * menu's value and is reported to the listener.
 */
#include "widgets/option_menu.h"

#include <cstdio>
#include <cstring>

#include "widgets/bitmap.h"
#include "widgets/draw_context.h"
#include "widgets/frame.h"
#include "widgets/mouse_buttons.h"

namespace VSTGUI {

namespace {
// Entries are cut to this length; boundedText and setEntry use the same limit.
constexpr std::size_t kMaxEntryLength = 255;
// Long menus are not split into columns.
constexpr int32_t kColumnLimit = 160;

std::string clippedEntry(const std::string& text) { return text.substr(0, kMaxEntryLength); }

// Reads no further than an entry holds: texts from files and hosts may lack the zero.
std::string boundedText(const char* text) {
    return std::string(text, strnlen(text, kMaxEntryLength));
}
}  // namespace

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* pressedBackground, int32_t style)
    : CParamDisplay(size, listener, tag, background, style), pressedBackground(pressedBackground) {
    // Held for the menu's whole life and released in the destructor.
    if (pressedBackground != nullptr) pressedBackground->remember();
    entries.reserve(32);
}

COptionMenu::~COptionMenu() {
    // Releases the references taken when submenus were added.
    for (COptionMenu* submenu : submenus) submenu->forget();
    if (pressedBackground != nullptr) pressedBackground->forget();
}

bool COptionMenu::isTypeOf(const char* className) const {
    return std::strcmp(className, "COptionMenu") == 0 || CParamDisplay::isTypeOf(className);
}

// Numbering styles 2, 3 and 4 prefix the one-based position with one, two or three digits; any
// other style leaves the text bare. Example: style 3, position 4, text "Saw" gives "05 Saw", or
// "-M05 Saw" for a submenu title.
std::string COptionMenu::numbered(const char* text, int32_t position, bool submenu) const {
    const char* formats[] = {"%1d %s", "%02d %s", "%03d %s"};
    char buffer[kMaxEntryLength + 16] = {};
    const std::string prefix = submenu ? "-M" : "";
    const std::string body = boundedText(text);
    if (numberingStyle >= 2 && numberingStyle <= 4) {
        std::snprintf(buffer, sizeof buffer, formats[numberingStyle - 2], position + 1,
                      body.c_str());
        return clippedEntry(prefix + buffer);
    }
    return clippedEntry(prefix + body);
}

bool COptionMenu::addEntry(const char* text, int32_t position) {
    if (text == nullptr || getNbEntries() >= kMaxEntries) return false;
    // A position in range inserts before that entry; any other position, such as -1, appends.
    const bool inserted = position >= 0 && position < getNbEntries();
    const int32_t at = inserted ? position : getNbEntries();
    // The number comes from the insertion position, and later entries keep the numbers they
    // already had.
    entries.insert(entries.begin() + at, numbered(text, at, false));
    checks.insert(checks.begin() + at, false);
    // The selection moves with its entry when an entry is inserted at or before it.
    if (inserted && currentIndex >= at) ++currentIndex;
    return true;
}

bool COptionMenu::addEntry(COptionMenu* submenu, const char* title) {
    if (submenu == nullptr || title == nullptr || getNbEntries() >= kMaxEntries) return false;
    // A submenu entry is always appended and carries the -M prefix that buildItems pairs with
    // submenus in order.
    entries.push_back(numbered(title, getNbEntries(), true));
    checks.push_back(false);
    submenus.push_back(submenu);
    submenu->remember();
    return true;
}

bool COptionMenu::setEntry(int32_t index, const char* text) {
    // Over-long text is refused rather than cut; scanning one byte past the limit detects that
    // without reading the whole string.
    if (text == nullptr || index < 0 || index >= getNbEntries() ||
        strnlen(text, kMaxEntryLength + 1) > kMaxEntryLength)
        return false;
    entries[static_cast<std::size_t>(index)] = text;
    // Only a change to the shown entry needs a redraw.
    if (index == currentIndex) setDirty(true);
    return true;
}

bool COptionMenu::getEntry(int32_t index, char* text) const {
    if (text == nullptr || index < 0 || index >= getNbEntries()) return false;
    const std::string& entry = entries[static_cast<std::size_t>(index)];
    // Copies the terminating zero too, so `text` must hold the entry length plus one byte.
    std::memcpy(text, entry.c_str(), entry.size() + 1);
    return true;
}

bool COptionMenu::removeEntry(int32_t index) {
    if (index < 0 || index >= getNbEntries()) return false;
    entries.erase(entries.begin() + index);
    checks.erase(checks.begin() + index);
    // Removing the selected entry leaves no selection; removing one before it shifts the index so
    // it stays on the same entry.
    if (currentIndex == index)
        currentIndex = -1;
    else if (currentIndex > index)
        --currentIndex;
    return true;
}

bool COptionMenu::removeAllEntry() {
    entries.clear();
    checks.clear();
    for (COptionMenu* submenu : submenus) submenu->forget();
    submenus.clear();
    currentIndex = -1;
    return true;
}

// With countSeparator false the result counts only selectable entries before the current one: [A,
// separator, title, B] with B selected gives 1.
int32_t COptionMenu::getCurrent(char* text, bool countSeparator) const {
    if (currentIndex < 0 || currentIndex >= getNbEntries()) return -1;
    if (text != nullptr) getEntry(currentIndex, text);
    if (countSeparator) return currentIndex;
    int32_t counted = 0;
    for (int32_t i = 0; i < currentIndex; ++i) {
        const std::string& entry = entries[static_cast<std::size_t>(i)];
        if (!isSeparator(entry) && !isTitle(entry)) ++counted;
    }
    return counted;
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator) {
    if (index < 0 || index >= getNbEntries()) return false;
    int32_t chosen = index;
    // With countSeparator true a separator is refused but a title can be chosen.
    if (countSeparator) {
        if (isSeparator(entries[static_cast<std::size_t>(index)])) return false;
    } else {
        // The (index + 1)-th entry that is neither a separator nor a title, else the last.
        int32_t remaining = index;
        chosen = getNbEntries() - 1;
        for (int32_t i = 0; i < getNbEntries(); ++i) {
            const std::string& entry = entries[static_cast<std::size_t>(i)];
            if (isSeparator(entry) || isTitle(entry)) continue;
            if (remaining-- == 0) {
                chosen = i;
                break;
            }
        }
    }
    currentIndex = chosen;
    // In multiple-check style every selection toggles that entry's check.
    if (style & kMultipleCheckStyle)
        checks[static_cast<std::size_t>(chosen)] = !checks[static_cast<std::size_t>(chosen)];
    setDirty(true);
    return true;
}

void COptionMenu::setValue(float newValue) {
    // The float is truncated to an index; an out-of-range value still becomes the control value
    // but leaves the selection and checks unchanged.
    const auto index = static_cast<int32_t>(newValue);
    if (index >= 0 && index < getNbEntries()) {
        currentIndex = index;
        if (style & kMultipleCheckStyle)
            checks[static_cast<std::size_t>(index)] = !checks[static_cast<std::size_t>(index)];
    }
    value = newValue;
    setDirty(true);
}

bool COptionMenu::checkEntry(int32_t index, bool checked) {
    if (index < 0 || index >= getNbEntries()) return false;
    checks[static_cast<std::size_t>(index)] = checked;
    return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const {
    if (index < 0 || index >= getNbEntries()) return false;
    return checks[static_cast<std::size_t>(index)];
}

COptionMenu* COptionMenu::getSubMenu(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(submenus.size())) return nullptr;
    return submenus[static_cast<std::size_t>(index)];
}

std::vector<platform::MenuItem> COptionMenu::buildMenuItems() const {
    int32_t nextCommand = 0;
    return buildItems(nextCommand);
}

std::vector<platform::MenuItem> COptionMenu::buildItems(int32_t& nextCommand) const {
    using Kind = platform::MenuItem::Kind;
    // Each menu claims a block of commands for its own entries before any submenu numbers its
    // entries, the same order findCommand walks.
    const int32_t firstCommand = nextCommand;
    nextCommand += getNbEntries();
    // Column breaks need a positive per-column count and fewer than kColumnLimit entries.
    const bool columns = getNbEntries() < kColumnLimit && itemsPerColumn > 0;
    std::vector<platform::MenuItem> items;
    std::size_t submenuIndex = 0;
    for (int32_t i = 0; i < getNbEntries(); ++i) {
        const std::string& entry = entries[static_cast<std::size_t>(i)];
        platform::MenuItem item;
        item.command = firstCommand + i;
        item.text = entry;
        if (isSeparator(entry)) {
            item.kind = Kind::Separator;
            item.text.clear();
        } else if (entry.rfind("-M", 0) == 0) {
            item.kind = Kind::Submenu;
            item.text = entry.substr(2);
            // -M entries take submenus in the order added; one with no submenu left gets an empty
            // item list.
            if (submenuIndex < submenus.size())
                item.submenu = submenus[submenuIndex++]->buildItems(nextCommand);
        } else if (entry.rfind("-G", 0) == 0) {
            item.kind = Kind::Greyed;
            item.text = entry.substr(2);
        } else if (isTitle(entry)) {
            item.kind = Kind::Disabled;
            item.text = entry.substr(2);
        }
        // Multiple-check style shows each entry's flag; plain check style marks only the current
        // entry.
        if (style & kMultipleCheckStyle)
            item.checked = checks[static_cast<std::size_t>(i)];
        else if (style & kCheckStyle)
            item.checked = i == currentIndex;
        // With 10 per column, items 10, 20 and so on start new columns; item 0 never does.
        item.startsColumn = columns && i > 0 && i % itemsPerColumn == 0;
        items.push_back(std::move(item));
    }
    return items;
}

COptionMenu* COptionMenu::menuForCommand(int32_t command, int32_t& index) {
    int32_t nextCommand = 0;
    return findCommand(command, nextCommand, index);
}

// Example: a menu of 3 entries with one submenu of 2 owns commands 0 to 2 and the submenu 3 to 4,
// so command 4 returns the submenu with index 1.
COptionMenu* COptionMenu::findCommand(int32_t command, int32_t& nextCommand, int32_t& index) {
    const int32_t firstCommand = nextCommand;
    nextCommand += getNbEntries();
    if (command >= firstCommand && command < nextCommand) {
        index = command - firstCommand;
        return this;
    }
    for (COptionMenu* submenu : submenus) {
        if (COptionMenu* owner = submenu->findCommand(command, nextCommand, index)) return owner;
    }
    return nullptr;
}

void COptionMenu::draw(CDrawContext* context) {
    if (!(style & kNoDrawStyle)) {
        std::string text;
        if (currentIndex >= 0) {
            const std::string& entry = entries[static_cast<std::size_t>(currentIndex)];
            const auto skipped = static_cast<std::size_t>(numberingStyle);
            // Drops as many leading characters as the numbering style, which for styles 2 to 4
            // removes the prefix numbered wrote: "05 Saw" at style 3 shows "Saw".
            text = entry.size() > skipped ? entry.substr(skipped) : std::string();
        }
        drawText(context, text, pBackground);
    }
    // Dirty is cleared even in no-draw style, so the view is not redrawn again for the same
    // change.
    setDirty(false);
}

void COptionMenu::mouse(CDrawContext* context, CPoint& /*where*/, int32_t buttons) {
    if (!bMouseEnabled || pParentFrame == nullptr) return;
    if (buttons == -1) buttons = getMouseButtons();
    lastButton = buttons;
    // A modifier click the listener handles ends the press with no pop-up.
    if (listener != nullptr && (buttons & kModifierKeys) != 0 &&
        listener->controlModifierClicked(context, this, buttons) != 0)
        return;
    // Only the left, right or apple button opens the menu.
    if (!(buttons & (kLButton | kRButton | kApple))) return;
    // Paired with the endEdit at the end of takeFocus, which runs the pop-up to completion before
    // returning.
    beginEdit();
    if (pressedBackground != nullptr && context != nullptr) {
        std::string text;
        if (currentIndex >= 0) text = entries[static_cast<std::size_t>(currentIndex)];
        drawText(context, text, pressedBackground);
    }
    takeFocus(context);
}

void COptionMenu::takeFocus(CDrawContext* context) {
    if (pParentFrame == nullptr) return;
    platform::PlatformWindow* window = pParentFrame->getPlatformWindow();
    int32_t command = -1;
    if (window != nullptr) {
        // The pop-up's corner, moved by every enclosing container's origin.
        CPoint corner(size.left, (style & kPopupStyle) ? size.top : size.bottom);
        for (CView* parent = pParentView; parent != nullptr && parent != pParentFrame;
             parent = parent->getParentView()) {
            // Only parents that answer the container message shift the corner; the frame converts
            // the result to device pixels for the window.
            if (parent->notify(this, "kMsgCheckIfViewContainer") == kMessageNotified)
                corner.offset(parent->getSize().left, parent->getSize().top);
        }
        command =
            window->popupMenu(buildMenuItems(), pParentFrame->toWindow(corner), itemsPerColumn);
    }
    // A negative command means nothing was chosen. Otherwise the value goes to the menu owning the
    // command, possibly a submenu, and the listener gets that menu as the control.
    if (command >= 0) {
        int32_t index = -1;
        if (COptionMenu* owner = menuForCommand(command, index)) {
            owner->setValue(static_cast<float>(index));
            if (listener != nullptr) listener->valueChanged(context, owner);
        }
    }
    // Focus is cleared and the edit ended whether or not anything was chosen, also without a
    // window.
    pParentFrame->setFocusView(nullptr);
    endEdit();
}

void COptionMenu::looseFocus(CDrawContext* /*context*/) {}

}  // namespace VSTGUI
