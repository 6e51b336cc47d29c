// The effect's window: the front panel (the sound), the rear panel (meter and knob settings)
// sharing one place, and the preset bar of the base class along the bottom.
//
// The editor reaches the effect only through the controller it is given, and registers itself
// with it for change notices while it exists.
//
// Threads: the host calls open, close and idle on its user-interface thread, and so do the
// controls' callbacks. The effect calls the link operations (setParameter, showLatency,
// resetMeters) on whatever thread changed it, the host's audio thread included: they only
// record what changed in atomics, and the next idle updates and redraws the controls. Nothing
// reached from them touches a control, X11 or cairo, or takes a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "effect/editor/editor_controller.h"
#include "effect/editor/editor_link.h"
#include "effect/editor/preset_system_editor.h"
#include "effect/model/variant.h"
class CCounter;
class CMovieMeter;
class CMovieLED;
class CMyTextEdit;
namespace VSTGUI {
class CControl;
class CParamDisplay;
struct CPoint;
class CView;
class CViewContainer;
}  // namespace VSTGUI

class CalorvaneEditor : public CPresetSystemEditor, public CalorvaneEditorLink {
public:
    // `effect` is the VST effect the editor belongs to, if any (null under another format).
    CalorvaneEditor(CalorvaneEditorController& controller, AudioEffect* effect);
    ~CalorvaneEditor() override;

    bool open(void* parent) override;
    void close() override;
    void idle() override;
    // The size the window has, or will have when it opens now (device pixels).
    bool getRect(ERect** rect) override;
    // The host's scale hint ('PreS', 'AeCs', factor in `opt`): answers 1 when taken. An open
    // window takes the new size at the next idle and tells the host.
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    // 100, 150 or 200: the factor of the open window, else the one it would open at.
    int getScalePercent();
    // Stores the user's choice (0: automatic) and applies it at the next idle.
    void chooseScale(int percent);

    // Link from the effect (any thread).
    void setParameter(VstInt32 index, float value) override;
    void showLatency() override;
    void resetMeters() override;
    // Link and preset bar (user-interface thread).
    void showPresetName(const char* name) override;

    // Host edit brackets go out only for the parameters the editor automates.
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;

    void valueChanged(VSTGUI::CDrawContext* context, VSTGUI::CControl* control) override;
    void beginValueEntry(int32_t tag) override;
    void endValueEntry(int32_t tag, const char* text) override;

    // The control with this tag on either panel, or null (also while closed).
    VSTGUI::CControl* getControl(int tag) const;
    CCounter* getReadout() const { return readout; }
    CMovieMeter* getMeter(int side) const { return meters[static_cast<std::size_t>(side)]; }
    CMovieLED* getLed(int side) const { return leds[static_cast<std::size_t>(side)]; }
    VSTGUI::CParamDisplay* getValueDisplay(int tag) const;
    VSTGUI::CParamDisplay* getLatencyDisplay(bool samples) const {
        return samples ? latencySamplesDisplay : latencyMsDisplay;
    }
    CMyTextEdit* getValueEntry() const { return valueEntry; }
    bool isFrontPanelShown() const { return shownPanel != nullptr && shownPanel == frontPanel; }

private:
    void buildFrontPanel();
    void buildRearPanel();
    // True when the needles were put to rest.
    bool applyPendingChanges();
    // Brings the controls of one index up to the effect's value (user-interface thread).
    void applyParameter(int index);
    void applyLatency();
    void applyMeterReset();
    void swapPanels();
    void resetLeds();
    void feedMeters();
    void checkHover();
    // The size the scale sources give now; the window rectangle follows it. `atOpen` reads the
    // desktop's Xft.dpi anew; otherwise the value read before serves.
    int resolveScale(bool atOpen);
    // Xft.dpi, read at an open (or at the first size asked for) and kept: reading it opens a
    // connection to the X server, which a host's size query while the editor is closed should
    // not cost.
    std::optional<double> desktopXftDpi(bool readAgain);
    void showScaleMenu(const VSTGUI::CPoint& where);
    // Reopens the window at the size the sources give now; false when nothing changed.
    bool applyRescale();

    // The control tag a host index reaches: a parameter (Param::) or one of the editor's own.
    int controlTagOf(int hostIndex) const;
    // This build's host index of a parameter (Param::).
    int hostIndex(int parameter) const { return model::hostIndexOf(description, parameter); }
    // The effect's values by parameter (Param::), through this build's host indices.
    float valueOf(int parameter) const;
    float displayValueOf(int parameter) const;
    void setAutomated(int parameter, float value);
    void setWithoutAutomation(int parameter, float value);

    CalorvaneEditorController& controller;
    const model::EffectVariant& description;

    VSTGUI::CViewContainer* frontPanel = nullptr;
    VSTGUI::CViewContainer* rearPanel = nullptr;
    VSTGUI::CViewContainer* shownPanel = nullptr;
    VSTGUI::CViewContainer* hiddenPanel = nullptr;
    std::array<VSTGUI::CControl*, 70> controls{};            // by tag
    std::array<VSTGUI::CParamDisplay*, 58> valueDisplays{};  // rear displays, by parameter
    VSTGUI::CParamDisplay* latencyMsDisplay = nullptr;
    VSTGUI::CParamDisplay* latencySamplesDisplay = nullptr;
    std::array<CMovieMeter*, 2> meters{};
    std::array<CMovieLED*, 2> leds{};
    CCounter* readout = nullptr;
    CMyTextEdit* valueEntry = nullptr;

    int idleTicks = 0;
    int hoverMisses = 0;
    VSTGUI::CView* lastHovered = nullptr;

    // What changed since the last idle: one bit per parameter index below 64.
    std::atomic<std::uint64_t> pendingParameters{0};
    std::atomic<int> pendingPanelSwaps{0};
    std::atomic<bool> pendingLatency{false};
    std::atomic<bool> pendingMeterReset{false};
    std::atomic<bool> windowOpen{false};
    std::atomic<int> hostScalePercent{0};  // 0: no hint
    std::atomic<bool> rescalePending{false};
    int openScalePercent = 100;
    bool xftDpiRead = false;
    std::optional<double> xftDpi;
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
                  "the audio thread must never wait on the editor");
};
