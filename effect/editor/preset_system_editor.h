// The editor base that owns the preset bar along the bottom of the window: bank and preset file
// buttons, the name field, the menu of the 31 slots, the previous/next rocker and the A/B memo
// buttons. The file dialogs run as child processes and finish in a later idle, so the host
// keeps running meanwhile; presses on the editor are ignored while one is up.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "effect/editor/editor_controller.h"
#include "effect/editor/preset_system_listener.h"
#include "platform/file_dialog.h"
#include "widgets/aeff_gui_editor.h"

class CPSRockerSwitch;
class CSaveLoadButton;
class CPSOnOffButton;
namespace VSTGUI {
class COptionMenu;
class CTextEdit;
}  // namespace VSTGUI

class CPresetSystemEditor : public VSTGUI::AEffGUIEditor, public CPresetSystemListener {
public:
    // The bar drives the presets through `presets`; `effect` is the VST effect the editor belongs
    // to, if any (null under another format).
    CPresetSystemEditor(PresetSystemController& presets, AudioEffect* effect);
    ~CPresetSystemEditor() override;

    // Builds the preset bar on the existing frame.
    bool open(void* parent) override;
    void close() override;
    // Mouse-over feedback of the bar's buttons, and the end of a finished file dialog.
    void idle() override;

    virtual void showPresetName(const char* name);
    virtual void renamePreset(const char* text);
    virtual void selectPresetFromMenu(int slot, const char* text);

    void valueChanged(VSTGUI::CDrawContext* context, VSTGUI::CControl* control) override;
    void loadBank() override;
    void saveBank() override;
    void loadPreset() override;
    void savePreset() override;
    void stepPreset(bool next) override;

    // What the bar remembers between dialogs.
    const std::string& getPresetFolder() const { return presetFolder; }
    const std::string& getBankFileName() const { return bankFileName; }
    const std::string& getPresetFileName() const { return presetFileName; }
    bool isDialogOpen() const { return pendingDialog != nullptr; }

    // The longest preset name, and how much of a typed name the bar reads.
    static constexpr std::size_t kPresetNameLength = 24;
    static constexpr std::size_t kTypedNameLength = 63;

protected:
    enum class FileOperation { LoadBank, SaveBank, LoadPreset, SavePreset };

    // Every menu entry from the slot names, and the check mark at the selected slot.
    void refreshPresetMenu();

    std::string presetFolder;
    std::string bankFileName;
    std::string presetFileName;

    VSTGUI::CTextEdit* presetNameField = nullptr;
    VSTGUI::COptionMenu* presetMenu = nullptr;
    CPSRockerSwitch* presetRocker = nullptr;
    CSaveLoadButton* saveBankButton = nullptr;
    CSaveLoadButton* loadBankButton = nullptr;
    CSaveLoadButton* savePresetButton = nullptr;
    CSaveLoadButton* loadPresetButton = nullptr;
    CPSOnOffButton* recallAButton = nullptr;
    CPSOnOffButton* recallBButton = nullptr;
    CPSOnOffButton* storeAButton = nullptr;
    CPSOnOffButton* storeBButton = nullptr;

private:
    void startFileDialog(FileOperation operation);
    void finishFileDialog(FileOperation operation, const std::string& path);
    bool hasAllControls() const;
    void setIgnoringPresses(bool ignoring);

    PresetSystemController& presetSystem;
    std::unique_ptr<platform::PendingDialog> pendingDialog;
    FileOperation pendingOperation = FileOperation::LoadBank;
};
