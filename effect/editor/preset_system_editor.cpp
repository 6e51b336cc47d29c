/*
 * Builds the preset bar along the panel's bottom and carries its gestures to the
 * PresetSystemController: a name field, a slot menu, a rocker, and four file and four memory
 * buttons, each reporting to this editor. open creates them on the frame the base class makes and
 * close forgets them. Every method that touches a control checks for null, so calls while closed
 * change no control. File operations run through an asynchronous dialog: startFileDialog records
 * the operation and stops presses, and a later idle finishes it with the chosen path. The name
 * field, menu entry 0 and the controller's selected slot are kept in step.
 */
#include "effect/editor/preset_system_editor.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "effect/editor/my_frame.h"
#include "effect/editor/ps_on_off_button.h"
#include "effect/editor/ps_rocker_switch.h"
#include "effect/editor/save_load_button.h"
#include "effect/presets/factory_presets.h"
#include "platform/message_box.h"
#include "resources/editor_layout.h"
#include "widgets/bitmap.h"
#include "widgets/font_table.h"
#include "widgets/option_menu.h"
#include "widgets/text_edit.h"

using namespace VSTGUI;
namespace layout = calorvane::layout;

namespace {

constexpr int kFrameHeightPx = 14;
// The slot menu wraps into columns of this many entries.
constexpr int kEntriesPerColumn = 16;
constexpr int32_t kMenuStyle = int32_t{kCheckStyle} | int32_t{kNoDrawStyle};  // 5120
constexpr CColor kNameInk = {76, 76, 72, 255};
constexpr CColor kNameBox = {207, 222, 235, 255};

CRect rectOf(const layout::PixelRect& place) {
    return {place.left, place.top, place.right, place.bottom};
}

// The process's working directory with a trailing slash, used as the first folder the file dialogs
// open in. It is empty when getcwd fails, for instance on a path longer than the 4096-byte buffer.
std::string currentDirectory() {
    std::vector<char> buffer(4096);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    std::string folder = buffer.data();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// One row per file operation. kLooks is indexed by the FileOperation value, so its rows must
// follow the order LoadBank, SaveBank, LoadPreset, SavePreset, and so must kExtensions.
struct DialogLook {
    bool save;
    const char* title;
    const char* filterName;
    const char* pattern;
    const char* extension;
};

}  // namespace

CPresetSystemEditor::CPresetSystemEditor(PresetSystemController& presets, AudioEffect* effect)
    : AEffGUIEditor(effect), presetFolder(currentDirectory()), presetSystem(presets) {}

CPresetSystemEditor::~CPresetSystemEditor() = default;

bool CPresetSystemEditor::open(void* parent) {
    AEffGUIEditor::open(parent);
    // The base class creates the frame; without it no control can be added.
    if (frame == nullptr) return false;
    namespace tag = layout::tag;
    namespace bitmap = layout::bitmap;

    // The bar spans the two rows above the panel's bottom edge, in the panel's own points: the
    // window's rectangle is in device pixels and grows with the editor's size.
    const int top = layout::kEditorHeightPx - 16;
    // place keeps a layout rectangle's left, right and height, and moves its top to `top`: a
    // rectangle from y 3 to 17 becomes top to top + 14.
    const auto place = [top](int controlTag) {
        CRect area = rectOf(layout::presetBarRect(controlTag));
        area.offset(0, top - area.top);
        return area;
    };

    // The name field shows the front background of this build behind it.
    auto* background = new CBitmap(presetSystem.description().editor.frontBackgroundBitmap);
    const CProgram::Name selectedName = presetSystem.presetName(presetSystem.presetIndex());
    presetNameField =
        new CTextEdit(place(tag::PresetName), this, tag::PresetName, selectedName, background, 0);
    const CRect nameArea = place(tag::PresetName);
    // The offset lines the bitmap up with the field's place on the panel, so the field shows the
    // part of the art that lies under it.
    presetNameField->setBackOffset(CPoint(nameArea.left, nameArea.top));
    presetNameField->setFont(kNormalFontSmall);
    presetNameField->setFontColor(kNameInk);
    presetNameField->setFrameColor(kNameInk);
    presetNameField->setBackColor(kNameBox);
    presetNameField->setHoriAlign(kCenterText);
    frame->addView(presetNameField);
    background->forget();

    presetMenu =
        new COptionMenu(place(tag::PresetMenu), this, tag::PresetMenu, nullptr, nullptr, 0);
    // Slot 0 comes first, then a separator, then slots 1 onward, so slot n above 0 is entry n + 1;
    // refreshPresetMenu relies on this.
    for (int slot = 0; slot < kPresetSlotCount; ++slot) {
        presetMenu->addEntry(presetSystem.presetName(slot));
        if (slot == 0) presetMenu->addEntry("-");
    }
    presetMenu->setNbItemsPerColumn(kEntriesPerColumn);
    presetMenu->setStyle(kMenuStyle);
    presetMenu->setCurrent(presetSystem.presetIndex(), false);
    frame->addView(presetMenu);

    auto* rocker = new CBitmap(bitmap::PresetRocker);
    presetRocker = new CPSRockerSwitch(place(tag::PresetRocker), this, tag::PresetRocker,
                                       kFrameHeightPx, rocker, CPoint(0, 0), 1);
    frame->addView(presetRocker);
    rocker->forget();

    // `mode` tells each file button its operation. Both helpers add their button to the frame,
    // then release their own bitmap reference.
    const auto fileButton = [&](int controlTag, int bitmapId, int mode) {
        auto* arrow = new CBitmap(bitmapId);
        auto* button = new CSaveLoadButton(place(controlTag), this, controlTag, kFrameHeightPx,
                                           arrow, CPoint(0, 0), mode);
        frame->addView(button);
        arrow->forget();
        return button;
    };
    loadBankButton = fileButton(tag::LoadBank, bitmap::LoadBankArrow, kLoadBank);
    saveBankButton = fileButton(tag::SaveBank, bitmap::SaveBankArrow, kSaveBank);
    loadPresetButton = fileButton(tag::LoadPreset, bitmap::LoadPresetArrow, kLoadPreset);
    savePresetButton = fileButton(tag::SavePreset, bitmap::SavePresetArrow, kSavePreset);

    const auto memoButton = [&](int controlTag, int bitmapId) {
        auto* arrow = new CBitmap(bitmapId);
        auto* button = new CPSOnOffButton(place(controlTag), this, controlTag, arrow);
        frame->addView(button);
        arrow->forget();
        return button;
    };
    recallAButton = memoButton(tag::RecallA, bitmap::RecallAArrow);
    recallBButton = memoButton(tag::RecallB, bitmap::RecallBArrow);
    storeAButton = memoButton(tag::StoreA, bitmap::StoreAArrow);
    storeBButton = memoButton(tag::StoreB, bitmap::StoreBArrow);
    return true;
}

// With the pointers null, idle, showPresetName and the menu and field updates find no controls
// until the next open.
void CPresetSystemEditor::close() {
    // A dialog still up when the window goes is taken down; its operation does not happen.
    pendingDialog.reset();
    presetNameField = nullptr;
    presetMenu = nullptr;
    presetRocker = nullptr;
    saveBankButton = nullptr;
    loadBankButton = nullptr;
    savePresetButton = nullptr;
    loadPresetButton = nullptr;
    recallAButton = nullptr;
    recallBButton = nullptr;
    storeAButton = nullptr;
    storeBButton = nullptr;
}

// idle's hover code calls every one of these, so it runs only when all exist.
bool CPresetSystemEditor::hasAllControls() const {
    return presetNameField != nullptr && presetMenu != nullptr && presetRocker != nullptr &&
           saveBankButton != nullptr && loadBankButton != nullptr && savePresetButton != nullptr &&
           loadPresetButton != nullptr && recallAButton != nullptr && recallBButton != nullptr &&
           storeAButton != nullptr && storeBButton != nullptr;
}

void CPresetSystemEditor::idle() {
    // Message boxes are polled before the frame check, so they are served even while the controls
    // are gone.
    platform::pollMessageBoxes();
    if (pendingDialog != nullptr) {
        const auto state = pendingDialog->poll();
        // A dialog that ended, chosen or cancelled, is dropped and presses are allowed again. The
        // path is read before the reset, and only a chosen file runs the operation.
        if (state != platform::PendingDialog::State::Running) {
            const std::string path = pendingDialog->path();
            pendingDialog.reset();
            setIgnoringPresses(false);
            if (state == platform::PendingDialog::State::Chosen)
                finishFileDialog(pendingOperation, path);
        }
    }
    if (frame == nullptr || !hasAllControls()) return;

    CView* under = frame->getCurrentView();
    CPoint where;
    frame->getCurrentLocation(where);
    CSaveLoadButton* fileButtons[] = {saveBankButton, loadBankButton, savePresetButton,
                                      loadPresetButton};
    CPSOnOffButton* memoButtons[] = {recallAButton, recallBButton, storeAButton, storeBButton};
    // Buttons not under the mouse lose their highlight and the one under it gains it. Each check
    // skips the call when the state already matches.
    for (CSaveLoadButton* button : fileButtons)
        if (button != under && button->isHighlighted()) button->setHighlight(false);
    for (CPSOnOffButton* button : memoButtons)
        if (button != under && button->isHighlighted()) button->setHighlight(false);
    // The rocker gets the mouse position to pick its hover zone. Once the mouse leaves, the rocker
    // is cleared only while a zone is still lit.
    if (under == presetRocker) {
        presetRocker->setHover(true, static_cast<int32_t>(where.x), static_cast<int32_t>(where.y));
    } else if (presetRocker->getHoverZone() != 0) {
        presetRocker->setHover(false, static_cast<int32_t>(where.x), static_cast<int32_t>(where.y));
    }
    for (CSaveLoadButton* button : fileButtons)
        if (button == under && !button->isHighlighted()) button->setHighlight(true);
    for (CPSOnOffButton* button : memoButtons)
        if (button == under && !button->isHighlighted()) button->setHighlight(true);
}

void CPresetSystemEditor::showPresetName(const char* name) {
    if (name == nullptr) return;
    if (presetNameField != nullptr) presetNameField->setText(name);
    if (presetMenu != nullptr) {
        // The selected entry and entry 0 both take the new name.
        const int32_t current = presetMenu->getCurrent(nullptr, true);
        if (current >= 0) presetMenu->setEntry(current, name);
        presetMenu->setEntry(0, name);
    }
}

void CPresetSystemEditor::renamePreset(const char* text) {
    if (text == nullptr) return;
    // strnlen also bounds the read: at most kPresetNameLength characters are shown and handed to
    // the controller.
    const std::string name(text, strnlen(text, kPresetNameLength));
    showPresetName(name.c_str());
    presetSystem.renamePreset(name.c_str());
}

void CPresetSystemEditor::selectPresetFromMenu(int slot, const char* text) {
    // The field and entry 0 show the chosen text before the controller selects the slot.
    if (presetNameField != nullptr && text != nullptr) presetNameField->setText(text);
    if (presetMenu != nullptr && text != nullptr) presetMenu->setEntry(0, text);
    presetSystem.selectPreset(slot);
}

void CPresetSystemEditor::stepPreset(bool next) {
    // Stepping stops at the ends without wrapping. Going back from slot 0 stays at 0, and that
    // slot is selected again.
    const int slot =
        std::clamp(presetSystem.presetIndex() + (next ? 1 : -1), 0, kPresetSlotCount - 1);
    if (presetMenu != nullptr) presetMenu->setCurrent(slot, false);
    const CProgram::Name name = presetSystem.presetName(slot);
    if (presetNameField != nullptr) presetNameField->setText(name);
    if (presetMenu != nullptr) presetMenu->setEntry(0, name);
    presetSystem.selectPreset(slot);
}

void CPresetSystemEditor::valueChanged(CDrawContext* /*context*/, CControl* control) {
    if (control == nullptr) return;
    namespace tag = layout::tag;
    switch (control->getTag()) {
        case tag::PresetName: {
            if (presetNameField == nullptr) return;
            // The typed text is cut at kTypedNameLength here, and again at kPresetNameLength by
            // renamePreset.
            char text[CTextEdit::kMaxTextLength + 1];
            presetNameField->getText(text);
            text[kTypedNameLength] = '\0';
            renamePreset(text);
            break;
        }
        case tag::PresetMenu: {
            if (presetMenu == nullptr) return;
            char text[256];  // an entry holds at most 255 characters
            const int32_t slot = presetMenu->getCurrent(text, false);
            // Only an index that names a slot selects one; a negative index or one past the last
            // slot is ignored.
            if (slot >= 0 && slot < kPresetSlotCount) selectPresetFromMenu(slot, text);
            break;
        }
        case tag::RecallA:
            presetSystem.recallMemoA();
            break;
        case tag::RecallB:
            presetSystem.recallMemoB();
            break;
        case tag::StoreA:
            presetSystem.storeMemoA();
            break;
        case tag::StoreB:
            presetSystem.storeMemoB();
            break;
        default:
            break;
    }
}

void CPresetSystemEditor::loadBank() { startFileDialog(FileOperation::LoadBank); }
void CPresetSystemEditor::saveBank() { startFileDialog(FileOperation::SaveBank); }
void CPresetSystemEditor::loadPreset() { startFileDialog(FileOperation::LoadPreset); }
void CPresetSystemEditor::savePreset() { startFileDialog(FileOperation::SavePreset); }

void CPresetSystemEditor::startFileDialog(FileOperation operation) {
    // One dialog at a time: a request made while one is up is dropped.
    if (pendingDialog != nullptr) return;
    static constexpr DialogLook kLooks[] = {
        {false, "Select bank to load...", "KYT Banks", "*.kyb", "kyb"},
        {true, "Save bank as...", "KYT Banks", "*.kyb", "kyb"},
        {false, "Select preset to load...", "KYT Presets", "*.kyt", "kyt"},
        {true, "Save preset as...", "KYT Presets", "*.kyt", "kyt"},
    };
    const DialogLook& look = kLooks[static_cast<int>(operation)];
    const bool bank = operation == FileOperation::LoadBank || operation == FileOperation::SaveBank;
    platform::FileDialogRequest request;
    request.save = look.save;
    request.title = look.title;
    // The file-type filter is preselected. The folder comes from the last finished dialog, and the
    // file name from the last one of the same kind (bank or preset).
    request.filters = {{"All Files", "*.*"}, {look.filterName, look.pattern}};
    request.selectedFilter = 1;
    request.folder = presetFolder;
    request.fileName = bank ? bankFileName : presetFileName;
    request.defaultExtension = look.extension;
    pendingDialog = platform::dialogRunner().startFileDialog(request);
    // When no dialog could start, nothing is recorded and presses stay live.
    if (pendingDialog == nullptr) return;
    pendingOperation = operation;
    setIgnoringPresses(true);
}

void CPresetSystemEditor::finishFileDialog(FileOperation operation, const std::string& chosen) {
    static constexpr const char* kExtensions[] = {"kyb", "kyb", "kyt", "kyt"};
    const bool save =
        operation == FileOperation::SaveBank || operation == FileOperation::SavePreset;
    // Saves get the operation's extension; loads use the path as chosen. The split is at the last
    // '/': "/tmp/a.kyb" gives the folder "/tmp/" and the name "a.kyb".
    const std::string path =
        save ? platform::withDefaultExtension(chosen, kExtensions[static_cast<int>(operation)])
             : chosen;
    const std::size_t slash = path.find_last_of('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const bool bank = operation == FileOperation::LoadBank || operation == FileOperation::SaveBank;
    (bank ? bankFileName : presetFileName) = fileName;
    presetFolder = folder;
    // The name and folder are remembered even here. A path without a slash, or one ending in a
    // slash, stops here, and the next dialog then opens with an empty folder.
    if (folder.empty() || fileName.empty()) return;

    // The full path is used as it is: the host's working directory is not ours to change.
    // A message about the file does not hold up the host: it closes in a later idle.
    platform::setMessageBoxesWait(false);
    // Waiting is turned back on after the controller call, so only messages from these operations
    // skip it.
    switch (operation) {
        case FileOperation::LoadBank:
            // A bank can change every slot's name, so the whole menu is rewritten and the field
            // shows the selected slot's name.
            presetSystem.loadBank(path);
            refreshPresetMenu();
            if (presetNameField != nullptr)
                presetNameField->setText(
                    presetSystem.presetName(presetSystem.presetIndex()));
            break;
        case FileOperation::SaveBank:
            presetSystem.saveBank(path);
            break;
        case FileOperation::LoadPreset:
            // The effect shows the loaded name through showPresetName and selects the slot.
            presetSystem.loadPreset(path);
            break;
        case FileOperation::SavePreset:
            presetSystem.savePreset(path);
            break;
    }
    platform::setMessageBoxesWait(true);
}

void CPresetSystemEditor::refreshPresetMenu() {
    if (presetMenu == nullptr) return;
    // Entries are rewritten in place, skipping the separator after slot 0, then the selected slot
    // is marked.
    for (int slot = 0; slot < kPresetSlotCount; ++slot)
        presetMenu->setEntry(slot == 0 ? 0 : slot + 1, presetSystem.presetName(slot));
    presetMenu->setCurrent(presetSystem.presetIndex(), false);
}

void CPresetSystemEditor::setIgnoringPresses(bool ignoring) {
    // Only a CMyFrame can ignore presses; on any other frame this does nothing.
    if (auto* myFrame = dynamic_cast<CMyFrame*>(frame)) myFrame->setIgnoringPresses(ignoring);
}
