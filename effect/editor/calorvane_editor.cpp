/*
 * Builds the effect's editor window as two panels of controls described by layout tables, keeps
 * those controls in step with the effect's parameters, and passes the user's edits back to the
 * controller. Notices from the effect, which may come from any thread, only set atomic pending
 * state: a 64-bit mask of changed tags, a count of panel swaps, and flags for latency and meter
 * reset. idle, on the user-interface thread, drains that state into the controls and also feeds
 * the meters and the mouse-over read-out. The window's size comes from a scale percent taken from
 * the host's hint, the user's stored choice or the desktop, and a new scale closes and reopens the
 * whole window. open builds every view and records the controls by tag in `controls`, and close
 * forgets the window and clears those pointers again.
 */
#include "effect/editor/calorvane_editor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effect/model/formatters.h"
#include "effect/editor/anim_knob2.h"
#include "effect/editor/anim_knob3.h"
#include "effect/editor/click_rect.h"
#include "effect/editor/counter.h"
#include "effect/editor/counter_glyphs.h"
#include "effect/editor/editor_scale.h"
#include "platform/display_scale.h"
#include "effect/editor/label2.h"
#include "effect/editor/movie_led.h"
#include "effect/editor/movie_meter.h"
#include "effect/editor/my_frame.h"
#include "effect/editor/my_lrud_button.h"
#include "effect/editor/my_on_off_button.h"
#include "effect/editor/my_text_edit.h"
#include "effect/editor/my_vertical_switch.h"
#include "effect/editor/view_container_switch.h"
#include "effect/model/parameter_table.h"
#include "effect/model/value_entry.h"
#include "resources/editor_layout.h"
#include "widgets/bitmap.h"
#include "widgets/font_table.h"
#include "widgets/knob.h"
#include "widgets/param_display.h"
#include "widgets/vertical_switch.h"
#include "widgets/view_container.h"

using namespace VSTGUI;
namespace layout = calorvane::layout;
namespace tag = calorvane::layout::tag;
using layout::Kind;

namespace {

// Ink and box colours for the latency read-outs, the rear panel's value displays and the
// typed-value entry box.
constexpr CColor kLatencyInk = {40, 40, 40, 255};
constexpr CColor kRearInk = {170, 170, 170, 255};
constexpr CColor kEntryBox = {236, 237, 237, 255};
constexpr CColor kEntryInk = {10, 10, 10, 255};
// The read-out's text when the window opens: +15.3 dB.
constexpr float kOpeningReadout = 15.32f;
// The mouse-over check runs every ninth idle; eleven misses in a row blank the read-out.
constexpr int kIdlesPerHoverCheck = 8;
constexpr int kMissesBeforeBlank = 10;
constexpr int kUnitMultiplier = 4;  // Release: a plain number

// Copies the layout's pixel rectangle field by field, in left, top, right, bottom order.
CRect rectOf(const layout::PixelRect& place) {
    return {place.left, place.top, place.right, place.bottom};
}

// Picks the formatting function for a rear-panel value display; None, and any value not listed,
// fall through to nullptr.
StringConvert converterOf(layout::Converter converter) {
    switch (converter) {
        case layout::Converter::Decibel:
            return formatDecibel;
        case layout::Converter::DecibelFS:
            return formatDecibelFS;
        case layout::Converter::Multiplier:
            return formatMultiplier;
        case layout::Converter::Milliseconds:
            return formatMilliseconds;
        case layout::Converter::Integer:
            return formatInteger;
        case layout::Converter::Percent:
            return formatPercent;
        case layout::Converter::None:
            break;
    }
    return nullptr;
}

// The read-out unit of a row the read-out shows; -1 for the others.
int readoutUnit(const model::ParameterRow& row) {
    // The flag is tested before the unit, so a parameter in Hertz that lacks kShowsOnReadout still
    // gets -1 and never reaches the read-out.
    if (!(row.editorShows & model::kShowsOnReadout)) return -1;
    switch (row.unit) {
        case model::Unit::Decibel: return UnitDecibel;
        case model::Unit::Hertz: return UnitHertz;
        case model::Unit::Percent: return UnitPercent;
        // Multiplier has no named unit constant here, so it uses kUnitMultiplier.
        case model::Unit::Multiplier: return kUnitMultiplier;
        default: return -1;
    }
}

// Host gestures are reported only for the parameters whose rows say so (not the display
// settings, FineTune or the machine-wide settings).
bool isAutomated(int parameter) {
    // A tag with no parameter row, such as the editor's own controls, counts as not automated, so
    // its gestures are not passed to the host.
    const model::ParameterRow* row = model::parameterRow(parameter);
    return row != nullptr && row->automated;
}

}  // namespace

// Registers with the controller so the effect's notices reach this editor; the destructor
// unregisters it.
CalorvaneEditor::CalorvaneEditor(CalorvaneEditorController& controller, AudioEffect* effect)
    : CPresetSystemEditor(controller, effect), controller(controller), description(controller.description()) {
    // ERect is top, left, bottom, right, so the height goes into bottom and the width into right.
    // This unscaled size holds only until resolveScale replaces it.
    rect = {0, 0, static_cast<VstInt16>(layout::kEditorHeightPx),
            static_cast<VstInt16>(layout::kEditorWidthPx)};
    controller.connect(this);
}

CalorvaneEditor::~CalorvaneEditor() {
    // close runs first, so windowOpen is false and the views are gone before the controller stops
    // reaching this editor.
    close();
    controller.connect(nullptr);
}

CControl* CalorvaneEditor::getControl(int controlTag) const {
    // A tag outside the array gives null, so callers may pass any tag, including the preset bar's,
    // and test the result.
    if (controlTag < 0 || controlTag >= static_cast<int>(controls.size())) return nullptr;
    return controls[static_cast<std::size_t>(controlTag)];
}

CParamDisplay* CalorvaneEditor::getValueDisplay(int index) const {
    if (index < 0 || index >= static_cast<int>(valueDisplays.size())) return nullptr;
    return valueDisplays[static_cast<std::size_t>(index)];
}

bool CalorvaneEditor::open(void* parent) {
    // A second open without a close starts afresh instead of leaking the first window.
    if (frame != nullptr) close();
    // Without the host's window there is nothing to open in.
    if (parent == nullptr) return false;
    // The base open stores the parent as systemWindow, which applyRescale reads to reopen in the
    // same parent.
    AEffGUIEditor::open(parent);

    // Passing true re-reads the desktop's Xft DPI at every open, so a desktop change made while
    // closed is picked up. It also sets rect to the scaled size. A result of 150 becomes a frame
    // scale of 1.5.
    openScalePercent = resolveScale(true);
    auto* background = new CBitmap(description.editor.frontBackgroundBitmap);
    auto* myFrame = new CMyFrame(CRect(0, 0, layout::kEditorWidthPx, layout::kEditorHeightPx),
                                 parent, this, openScalePercent / 100.0);
    // The frame's background-menu callback opens the editor-size menu at the point it gives.
    myFrame->setBackgroundMenu([this](const CPoint& where) { showScaleMenu(where); });
    frame = myFrame;
    frame->setBackground(background);
    background->forget();
    // A parent id the X server does not know gives no window: tell the host so.
    if (!frame->isOpen()) {
        frame->forget();
        frame = nullptr;
        AEffGUIEditor::close();
        return false;
    }

    // The front panel loads the same bitmap id as the frame background, as a separate bitmap
    // object.
    auto* frontBackground = new CBitmap(description.editor.frontBackgroundBitmap);
    frontPanel = new CViewContainer(rectOf(layout::kFrontPanel), frame, frontBackground);
    frontBackground->forget();
    auto* rearBackground = new CBitmap(layout::bitmap::RearBackground);
    rearPanel = new CViewContainer(rectOf(layout::kRearPanel), frame, rearBackground);
    rearBackground->forget();

    // Both panels are built, but only the front one goes into the frame. The rear panel stays
    // detached as hiddenPanel until swapPanels.
    buildFrontPanel();
    buildRearPanel();
    frame->addView(frontPanel);
    shownPanel = frontPanel;
    hiddenPanel = rearPanel;

    CPresetSystemEditor::open(parent);
    // Everything is shown at its current value now; earlier notices are stale.
    pendingParameters.store(0);
    pendingPanelSwaps.store(0);
    pendingLatency.store(false);
    pendingMeterReset.store(false);
    // The hover counters restart, so the first mouse-over check waits a full interval.
    idleTicks = 0;
    hoverMisses = 0;
    lastHovered = nullptr;
    // windowOpen is set only after the views exist and the pending state is cleared. A notice sent
    // while the panels are built is dropped, and that costs nothing because every control was just
    // built from the current values.
    windowOpen.store(true);
    // Turns on the meter fields that feedMeters reads; close sets them back to 0.
    controller.meters().meterEnabled.store(1, std::memory_order_relaxed);
    return true;
}

std::optional<double> CalorvaneEditor::desktopXftDpi(bool readAgain) {
    // A host asks the size before the first open and sizes its window by the answer, so the
    // first question reads the X server once; later ones, while closed, take that value.
    if (readAgain || !xftDpiRead) {
        // An empty answer is cached like any other until the next read with readAgain.
        xftDpi = platform::displayXftDpi();
        xftDpiRead = true;
    }
    return xftDpi;
}

int CalorvaneEditor::resolveScale(bool atOpen) {
    // First found wins: the host's hint, the user's choice, the desktop (read only when
    // neither has chosen), else 100 %.
    int percent = hostScalePercent.load();
    if (percent == 0) percent = userScalePercent();
    // Any step that yields 0 passes on to the next one.
    if (percent == 0) percent = desktopScalePercent(desktopXftDpi(atOpen), platform::gdkScale());
    if (percent == 0) percent = 100;
    // Rounded as the window's pixels are.
    rect = {0, 0, static_cast<VstInt16>((layout::kEditorHeightPx * percent + 50) / 100),
            static_cast<VstInt16>((layout::kEditorWidthPx * percent + 50) / 100)};
    return percent;
}

int CalorvaneEditor::getScalePercent() {
    // While open, the answer is the scale the window was built at, even when a new one is still
    // pending. While closed, it resolves afresh without re-reading the DPI.
    return frame != nullptr ? openScalePercent : resolveScale(false);
}

bool CalorvaneEditor::getRect(ERect** out) {
    // A host asking for the size while closed gets the size for the current scale, not the one
    // from the last open.
    if (frame == nullptr) resolveScale(false);
    return AEffGUIEditor::getRect(out);
}

VstIntPtr CalorvaneEditor::vendorSpecific(VstInt32 index, VstIntPtr value, void* /*ptr*/,
                                          float opt) {
    // Both four-character codes are packed big-endian into integers. Any other vendor call gets 0,
    // so the host sees it as unhandled.
    constexpr VstInt32 kPreS = ('P' << 24) | ('r' << 16) | ('e' << 8) | 'S';
    constexpr VstIntPtr kAeCs = ('A' << 24) | ('e' << 16) | ('C' << 8) | 's';
    if (index != kPreS || value != kAeCs) return 0;
    // opt is a factor: 1.5 becomes 150 and is snapped to an editor step. A 0 from the snap means
    // no usable size, which is also answered as unhandled.
    const int percent = nearestEditorScalePercent(static_cast<double>(opt) * 100.0);
    if (percent == 0) return 0;
    hostScalePercent.store(percent);
    // Only a flag is set here; idle does the rebuild. A closed window takes the hint from
    // hostScalePercent at its next open.
    if (windowOpen.load()) rescalePending.store(true);
    return 1;
}

void CalorvaneEditor::chooseScale(int percent) {
    writeEditorScalePercent(percent);
    if (windowOpen.load()) rescalePending.store(true);
}

void CalorvaneEditor::showScaleMenu(const CPoint& where) {
    platform::PlatformWindow* window = frame != nullptr ? frame->getPlatformWindow() : nullptr;
    if (window == nullptr) return;
    const int stored = readEditorScalePercent();
    using Item = platform::MenuItem;
    // The heading is disabled with command -1. "Automatic" has command 0 and is checked when the
    // stored choice is 0.
    std::vector<Item> items = {
        {"Editor size", -1, Item::Kind::Disabled, false, false, {}},
        {"Automatic", 0, Item::Kind::Normal, stored == 0, false, {}},
    };
    // One item per size step, whose command is its percent, checked when it equals the stored
    // choice.
    for (int percent = kMinEditorScalePercent; percent <= kMaxEditorScalePercent;
         percent += kEditorScaleStepPercent)
        items.push_back({std::to_string(percent) + " %", percent, Item::Kind::Normal,
                         stored == percent, false, {}});
    const int command = window->popupMenu(items, frame->toWindow(where), 0);
    // A negative result (the heading, or no choice) changes nothing, while 0 stores "Automatic".
    if (command >= 0) chooseScale(command);
}

bool CalorvaneEditor::applyRescale() {
    // exchange clears the request, so one request rebuilds at most once. A request that resolves
    // to the scale already shown is consumed and does nothing.
    if (!rescalePending.exchange(false)) return false;
    if (frame == nullptr) return false;
    const int percent = resolveScale(false);
    if (percent == openScalePercent) {
        return false;
    }
    void* parent = systemWindow;
    // The shown panel is noted before close, because close discards which one it was; it is
    // restored after reopening.
    const bool rearShown = !isFrontPanelShown();
    close();
    // true tells idle the old views are gone, even when reopening failed and the editor stays
    // closed.
    if (!open(parent)) return true;
    if (rearShown) swapPanels();
    // The controller gets the new pixel size from rect, which resolveScale set during open.
    controller.windowResized(rect.right - rect.left, rect.bottom - rect.top);
    return true;
}

void CalorvaneEditor::buildFrontPanel() {
    for (const layout::ControlPlace& row : layout::kFrontPanelMain) {
        // A build lacks the controls of parameters it does not have (no FAT switch without
        // oversampling); its art shows what stands there instead.
        if (model::parameterRow(row.tag) != nullptr && !model::hasParameter(description, row.tag)) continue;
        // The processing toggle's art differs between builds, so it comes from the description
        // rather than the table.
        const int art = row.bitmap == layout::bitmap::ProcessToggle ? description.editor.processToggleBitmap : row.bitmap;
        CBitmap* bitmap = art != layout::bitmap::None ? new CBitmap(art) : nullptr;
        const CRect area = rectOf(row.rect);
        // Read once per row for the kinds that show their own parameter; the lever and the meters
        // read theirs separately.
        const float value = valueOf(row.tag);
        CControl* control = nullptr;
        switch (row.kind) {
            case Kind::LatencyMs:
            case Kind::LatencySamples: {
                // The latency read-outs are plain views, not controls: they have no tag, are not
                // stored in controls, and change only through applyLatency.
                auto* display = new CParamDisplay(area, bitmap);
                display->setBackOffset(CPoint(area.left, area.top));
                display->setFont(kNormalFontVerySmall);
                display->setFontColor(kLatencyInk);
                display->setHoriAlign(kCenterText);
                const bool samples = row.kind == Kind::LatencySamples;
                display->setStringConvert(samples ? formatSamples : formatMilliseconds);
                display->setValue(samples ? controller.latencySamples() : controller.latencyMs());
                (samples ? latencySamplesDisplay : latencyMsDisplay) = display;
                frontPanel->addView(display);
                break;
            }
            case Kind::ClickArea:
                control = new CClickRect(area, this, row.tag);
                break;
            case Kind::Toggle:
                control = new CMyOnOffButton(area, this, row.tag, bitmap);
                control->setValue(value);
                break;
            case Kind::Lever:
                control = new CMyLRUDButton(area, this, row.tag, bitmap);
                // The lever always shows StereoMode, whatever tag its row carries.
                control->setValue(valueOf(Param::StereoMode));
                break;
            case Kind::SlideSwitch:
                control = new CMyVerticalSwitch(area, this, row.tag, row.frames, area.height(),
                                                row.frames, bitmap);
                control->setValue(value);
                break;
            case Kind::StripKnob:
            case Kind::GridKnob:
                if (row.kind == Kind::StripKnob)
                    control =
                        new CAnimKnob2(area, this, row.tag, row.frames, area.height(), bitmap);
                else
                    control = new CAnimKnob3(area, this, row.tag, row.frames, area.width(),
                                             area.height(), bitmap);
                control->setDefaultValue(row.defaultValue);
                control->setWheelInc(row.wheelStep);
                control->setValue(value);
                break;
            case Kind::Meter: {
                auto* alternate = new CBitmap(row.altBitmap);
                // The first meter row met fills slot 0 and the next one slot 1, so the table's
                // order decides which side is which.
                const std::size_t side = meters[0] == nullptr ? 0 : 1;
                auto* meter = new CMovieMeter(
                    area, this, row.tag, row.frames, area.height(), bitmap, alternate, CPoint(),
                    model::switchOf(valueOf(Param::MeterScale)));
                alternate->forget();
                meters[side] = meter;
                // A meter is added here and leaves control null, so it is not stored under its row
                // tag.
                frontPanel->addView(meter);
                break;
            }
            case Kind::Readout: {
                // The read-out is six glyphs wide: a 120-pixel area gives 20-pixel glyphs.
                const int glyphWidth = area.width() / 6;
                readout = new CCounter(area, this, row.tag, kOpeningReadout, UnitDecibel, area.left,
                                       area.top, glyphWidth, area.height(), bitmap);
                control = readout;
                break;
            }
            case Kind::OverLed: {
                auto* led =
                    new CMovieLED(area, this, row.tag, row.frames, area.height(), bitmap, CPoint());
                led->setValue(0);
                // LedLeft goes to slot 0; any other LED tag goes to slot 1.
                leds[row.tag == tag::LedLeft ? 0 : 1] = led;
                control = led;
                break;
            }
            case Kind::PanelSwitch:
                control = new CViewContainerSwitch(area, this, row.tag);
                break;
            default:
                break;
        }
        // The views made above keep their own reference to the bitmap; this drops the one taken by
        // new.
        if (bitmap != nullptr) bitmap->forget();
        if (control == nullptr) continue;
        // controls is indexed by tag, so each row's tag must lie inside the array.
        controls[static_cast<std::size_t>(row.tag)] = control;
        frontPanel->addView(control);
    }
    // This stores the left meter under the MeterScale tag, so getControl(MeterScale) reaches it.
    if (meters[0] != nullptr) controls[Param::MeterScale] = meters[0];

    // The entry is made but not added to a panel: beginValueEntry adds it, endValueEntry removes
    // it, and close forgets it.
    valueEntry =
        new CMyTextEdit(rectOf(layout::kValueEntry.rect), this, tag::ValueEntry, "", nullptr, 0);
    valueEntry->setBackColor(kEntryBox);
    valueEntry->setFrameColor(kEntryBox);
    valueEntry->setFontColor(kEntryInk);
    valueEntry->setTxtFace(kBoldFace);
    valueEntry->setFont(kNormalFont);
    controls[tag::ValueEntry] = valueEntry;
}

void CalorvaneEditor::buildRearPanel() {
    for (const layout::ControlPlace& row : layout::kRearPanelMain) {
        // Unlike the front panel, rear rows are not filtered by the build's parameters.
        CBitmap* bitmap = row.bitmap != layout::bitmap::None ? new CBitmap(row.bitmap) : nullptr;
        const CRect area = rectOf(row.rect);
        CView* view = nullptr;
        CControl* control = nullptr;
        switch (row.kind) {
            case Kind::RearKnob:
            case Kind::StripKnob:
                if (row.kind == Kind::RearKnob)
                    control = new CAnimKnob(area, this, row.tag, row.frames, area.height(), bitmap);
                else
                    control =
                        new CAnimKnob2(area, this, row.tag, row.frames, area.height(), bitmap);
                control->setDefaultValue(row.defaultValue);
                control->setValue(valueOf(row.tag));
                break;
            case Kind::ValueDisplay: {
                auto* display = new CParamDisplay(area, bitmap);
                display->setBackOffset(CPoint(area.left, area.top));
                display->setFont(kNormalFontVerySmall);
                display->setFontColor(kRearInk);
                display->setHoriAlign(kCenterText);
                display->setStringConvert(converterOf(row.converter));
                // Shows the value in display units, formatted by the row's converter.
                display->setValue(displayValueOf(row.tag));
                // Indexed by parameter tag, which getValueDisplay bounds-checks when reading.
                valueDisplays[static_cast<std::size_t>(row.tag)] = display;
                view = display;
                break;
            }
            case Kind::StockSlideSwitch:
                control = new CVerticalSwitch(area, this, row.tag, row.frames, area.height(),
                                              row.frames, bitmap);
                control->setValue(valueOf(row.tag));
                break;
            case Kind::Label:
                view = new CLabel2(area, layout::kVersionText);
                break;
            case Kind::PanelSwitch:
                control = new CViewContainerSwitch(area, this, row.tag);
                break;
            default:
                break;
        }
        if (bitmap != nullptr) bitmap->forget();
        // Controls are stored by tag and added; plain views such as the label are only added.
        if (control != nullptr) {
            controls[static_cast<std::size_t>(row.tag)] = control;
            view = control;
        }
        if (view != nullptr) rearPanel->addView(view);
    }
}

void CalorvaneEditor::close() {
    // Cleared first, so notices from the effect stop queuing while the views are torn down.
    windowOpen.store(false);
    controller.meters().meterEnabled.store(0, std::memory_order_relaxed);
    hoverMisses = 0;
    CPresetSystemEditor::close();
    if (frame != nullptr) {
        // The value entry belongs to the editor, not to the panel it may be shown on.
        if (valueEntry != nullptr) {
            // The frame's pointer to the entry is cleared before the entry is forgotten.
            if (auto* myFrame = dynamic_cast<CMyFrame*>(frame)) myFrame->setPendingEntry(nullptr);
            // The entry is removed without being forgotten (false), then forgotten once below as
            // the editor's own.
            if (frontPanel != nullptr && frontPanel->isChild(valueEntry))
                frontPanel->removeView(valueEntry, false);
            valueEntry->forget();
        }
        // The hidden panel is not attached to the frame and would otherwise leak.
        if (hiddenPanel != nullptr) hiddenPanel->forget();
        // The shown panel and its views go with the frame.
        frame->forget();
    }
    frame = nullptr;
    frontPanel = rearPanel = shownPanel = hiddenPanel = nullptr;
    // With every pointer cleared, getControl and the other lookups give null until the next open.
    controls.fill(nullptr);
    valueDisplays.fill(nullptr);
    latencyMsDisplay = latencySamplesDisplay = nullptr;
    meters.fill(nullptr);
    leds.fill(nullptr);
    readout = nullptr;
    valueEntry = nullptr;
    lastHovered = nullptr;
    AEffGUIEditor::close();
}

// ---- From the effect (any thread) ----------------------------------------------------------

void CalorvaneEditor::setParameter(VstInt32 hostIndex, float /*value*/) {
    // The value is ignored; idle reads the current value from the controller. While closed,
    // notices are dropped, because open builds every control from the current values.
    if (!windowOpen.load(std::memory_order_acquire)) return;
    const int index = controlTagOf(hostIndex);
    // Panel switches are counted, not flagged, so two quick swaps are not merged: a count of 2
    // swaps twice and lands back on the same panel.
    if (index == tag::FrontPanelSwitch || index == tag::RearPanelSwitch) {
        pendingPanelSwaps.fetch_add(1, std::memory_order_release);
        return;
    }
    // Only tags 0 to 63 fit the mask; others are dropped.
    if (index < 0 || index >= 64) return;
    // Tag 5 sets bit 0x20. Repeated changes of one parameter merge into one update.
    pendingParameters.fetch_or(std::uint64_t{1} << index, std::memory_order_release);
}

void CalorvaneEditor::showLatency() {
    if (windowOpen.load(std::memory_order_acquire))
        pendingLatency.store(true, std::memory_order_release);
}

void CalorvaneEditor::resetMeters() {
    if (windowOpen.load(std::memory_order_acquire))
        pendingMeterReset.store(true, std::memory_order_release);
}

void CalorvaneEditor::showPresetName(const char* name) {
    CPresetSystemEditor::showPresetName(name);
}

// ---- Idle (user-interface thread) ----------------------------------------------------------

void CalorvaneEditor::idle() {
    if (frame == nullptr) {
        // While closed, only the preset system idles.
        CPresetSystemEditor::idle();
        return;
    }
    // A new size rebuilds the window; never from inside a gesture, which still uses the old.
    if (!frame->isHandlingInput() && applyRescale()) return;
    // Needles put to rest stay there for this idle.
    const bool metersReset = applyPendingChanges();
    // Takes and clears the controller's flag; a knob mode below 0.5 selects circular dragging,
    // otherwise linear.
    if (controller.takeKnobModeChanged())
        setKnobMode(controller.knobMode() < 0.5f ? kCircularMode : kLinearMode);
    // Meters and mouse-over work only on the front panel, where the meters, LEDs and read-out
    // stand.
    if (isFrontPanelShown()) {
        if (!metersReset) feedMeters();
        checkHover();
    }
    // Events, then the redraw of whatever changed.
    AEffGUIEditor::idle();
    CPresetSystemEditor::idle();
}

bool CalorvaneEditor::applyPendingChanges() {
    // Each pending item is taken and cleared in one step, so a notice arriving during the work
    // waits for the next idle instead of being lost. The order is meter reset, latency, panel
    // swaps, then parameters.
    const bool metersReset = pendingMeterReset.exchange(false, std::memory_order_acquire);
    if (metersReset) applyMeterReset();
    if (pendingLatency.exchange(false, std::memory_order_acquire)) applyLatency();
    for (int swaps = pendingPanelSwaps.exchange(0, std::memory_order_acquire); swaps > 0; --swaps)
        swapPanels();
    std::uint64_t changed = pendingParameters.exchange(0, std::memory_order_acquire);
    while (changed != 0) {
        // Takes the lowest set bit and then clears it: a mask of 0b10100 applies tag 2, then tag
        // 4.
        const int index = __builtin_ctzll(changed);
        changed &= changed - 1;
        applyParameter(index);
    }
    // Tells idle to skip feeding the meters, so the needles stay at rest.
    return metersReset;
}

// Also called by checkHover, to show the hovered control's value on the read-out.
void CalorvaneEditor::applyParameter(int index) {
    if (frame == nullptr) return;
    // The editor's own controls, and the lever that stands for two parameters.
    switch (index) {
        case tag::LedLeft:
        case tag::LedRight:
            // A notice for either LED resets both.
            resetLeds();
            return;
        case tag::StereoMode:
            if (CControl* lever = getControl(tag::StereoMode)) lever->setValue(valueOf(Param::StereoMode));
            return;
        default:
            break;
    }
    const model::ParameterRow* row = model::parameterRow(index);
    if (row == nullptr) return;
    // Everything else as its row says.
    const unsigned shows = row->editorShows;
    // The row's flags decide which views one parameter updates; a single change can reach several
    // of them.
    if (shows & model::kShowsControl)
        if (CControl* control = getControl(index)) control->setValue(valueOf(index));
    if (shows & model::kShowsStereoLever)
        if (CControl* lever = getControl(tag::StereoMode)) lever->setValue(valueOf(Param::StereoMode));
    // Every change of a read-out parameter moves the read-out to it, not just a hovered one.
    if (const int unit = readoutUnit(*row); unit >= 0 && readout != nullptr)
        readout->setValueAndUnit(displayValueOf(index), unit);
    if (shows & model::kShowsValueDisplay)
        if (CParamDisplay* display = getValueDisplay(index)) display->setValue(displayValueOf(index));
    // A change of meter scale switches both meters.
    if (shows & model::kShowsMeterScale) {
        const int mode = model::switchOf(valueOf(Param::MeterScale));
        for (CMovieMeter* meter : meters)
            if (meter != nullptr) meter->setScaleMode(mode);
    }
    if (shows & model::kShowsLatency) applyLatency();
}

void CalorvaneEditor::applyLatency() {
    if (latencyMsDisplay != nullptr) {
        latencyMsDisplay->setValue(controller.latencyMs());
        // Marked dirty so the frame redraws them at its next idle.
        latencyMsDisplay->setDirty();
    }
    if (latencySamplesDisplay != nullptr) {
        latencySamplesDisplay->setValue(controller.latencySamples());
        latencySamplesDisplay->setDirty();
    }
}

void CalorvaneEditor::applyMeterReset() {
    // At rest a gain-reduction meter stands at its reference (no reduction), the others at 0.
    const bool gainReduction =
        static_cast<int>(2 * valueOf(Param::Meters) + 0.5f) == 1;
    for (CMovieMeter* meter : meters)
        if (meter != nullptr) meter->setValue(gainReduction ? 1.0f : 0.0f);
    resetLeds();
}

void CalorvaneEditor::resetLeds() {
    for (CMovieLED* led : leds)
        if (led != nullptr) led->reset();
}

void CalorvaneEditor::swapPanels() {
    // Does nothing while closed, before both panels exist.
    if (frame == nullptr || shownPanel == nullptr || hiddenPanel == nullptr) return;
    // A value being typed on the front panel is entered before the panel goes.
    if (auto* myFrame = dynamic_cast<CMyFrame*>(frame)) {
        if (CMyTextEdit* entry = myFrame->getPendingEntry()) {
            myFrame->setPendingEntry(nullptr);
            entry->looseFocus(nullptr);
        }
    }
    // The hidden panel is added before the shown one is removed. Passing false keeps the old panel
    // alive, detached, as the new hiddenPanel.
    frame->addView(hiddenPanel);
    std::swap(shownPanel, hiddenPanel);
    frame->removeView(hiddenPanel, false);
    // Forgotten so the next mouse-over check treats the control under the pointer as new.
    lastHovered = nullptr;
    frame->invalidate(rectOf(layout::kFrontPanel));
}

void CalorvaneEditor::feedMeters() {
    MeterFields& fields = controller.meters();
    // Relaxed loads are enough: each level is a lone value with no other data tied to it.
    const float levels[2] = {fields.meterL.load(std::memory_order_relaxed),
                             fields.meterR.load(std::memory_order_relaxed)};
    // Taking the flag and clearing it in one step loses no over raised in between.
    const float overs[2] = {fields.overL.exchange(0, std::memory_order_relaxed),
                            fields.overR.exchange(0, std::memory_order_relaxed)};
    for (std::size_t side = 0; side < 2; ++side) {
        if (CMovieMeter* meter = meters[side]) {
            // Only a needle that moves to another frame is redrawn.
            const bool wasDirty = meter->isDirty();
            const int32_t before = meter->currentFrame();
            meter->setValue(levels[side]);
            // Setting the old value to the new one leaves the meter clean, so a needle that stays
            // on the same frame costs no redraw. A meter that was already dirty keeps its pending
            // redraw.
            if (!wasDirty && meter->currentFrame() == before) meter->setOldValue(levels[side]);
        }
        if (CMovieLED* led = leds[side]) {
            // An LED still fading needs its next step; a dark or latched one stays as it is.
            if (overs[side] > 0 || led->getOldValue() > 0.45f) led->setValue(overs[side]);
        }
    }
}

void CalorvaneEditor::checkHover() {
    // With 8, calls 1 to 8 only count, and the ninth does the check and restarts the count.
    if (idleTicks < kIdlesPerHoverCheck) {
        ++idleTicks;
        return;
    }
    idleTicks = 0;
    CPoint where;
    frame->getCurrentLocation(where);
    CControl* found = nullptr;
    // Searched from the last-added view backwards, so where areas overlap the control drawn on top
    // wins. The search stops at the first hit.
    for (int i = frontPanel->getNbViews() - 1; i >= 0 && found == nullptr; --i) {
        auto* control = dynamic_cast<CControl*>(frontPanel->getView(i));
        if (control == nullptr) continue;
        CRect area;
        control->getMouseableArea(area);
        if (area.pointInside(where)) found = control;
    }
    const auto miss = [this] {
        // The eleventh miss in a row blanks the read-out and starts the count again.
        if (++hoverMisses > kMissesBeforeBlank) {
            if (readout != nullptr) readout->setValueAndUnit(0, 0);
            hoverMisses = 0;
        }
    };
    if (found == nullptr) {
        lastHovered = nullptr;
        miss();
        return;
    }
    const int foundTag = found->getTag();
    // The meter, and the tags from FrontPanelSwitch through LedRight, have nothing to show on the
    // read-out, so hovering over them counts as a miss.
    if (foundTag == Param::MeterScale ||
        (foundTag >= tag::FrontPanelSwitch && foundTag <= tag::LedRight)) {
        miss();
        // Remembered so that moving back onto a real control counts as a change.
        lastHovered = found;
        return;
    }
    // Only a newly entered control refreshes the read-out. Staying on one neither refreshes nor
    // counts as a miss, so its value stays shown.
    if (found != lastHovered) {
        lastHovered = found;
        applyParameter(foundTag);
    }
}

// ---- From the controls (user-interface thread) ---------------------------------------------

void CalorvaneEditor::beginEdit(VstInt32 index) {
    // The gesture is reported at this build's host index, not at the control's tag.
    if (isAutomated(index)) controller.beginEdit(hostIndex(index));
}

void CalorvaneEditor::endEdit(VstInt32 index) {
    if (isAutomated(index)) controller.endEdit(hostIndex(index));
}

// The controls are tagged by parameter; the effect and the host speak this build's indices.
int CalorvaneEditor::controlTagOf(int hostIndex) const {
    const model::EditorTags& own = description.editor.tags;
    const std::pair<int, int> ownControls[] = {
        {own.readout, tag::Readout},   {own.frontPanelSwitch, tag::FrontPanelSwitch},
        {own.rearPanelSwitch, tag::RearPanelSwitch}, {own.ledLeft, tag::LedLeft},
        {own.ledRight, tag::LedRight}, {own.latencyArea, tag::LatencyArea},
        {own.valueEntry, tag::ValueEntry},
    };
    // The editor's own controls are matched first, since their host indices vary between builds.
    for (const auto& [index, controlTag] : ownControls)
        if (index == hostIndex) return controlTag;
    return model::parameterAt(description, hostIndex);
}

// Both lookups translate the editor's tag to this build's host index before asking the controller.
float CalorvaneEditor::valueOf(int parameter) const { return controller.parameter(hostIndex(parameter)); }
float CalorvaneEditor::displayValueOf(int parameter) const { return controller.parameterValue(hostIndex(parameter)); }
void CalorvaneEditor::setAutomated(int parameter, float value) {
    controller.setParameterAutomated(hostIndex(parameter), value);
}
void CalorvaneEditor::setWithoutAutomation(int parameter, float value) {
    controller.setParameter(hostIndex(parameter), value);
}

void CalorvaneEditor::valueChanged(CDrawContext* context, CControl* control) {
    // The preset bar's controls are handled by the base class first.
    CPresetSystemEditor::valueChanged(context, control);
    if (control == nullptr) return;
    const int controlTag = control->getTag();
    const float value = control->getValue();
    // Clicking either LED resets both.
    if (controlTag == tag::LedLeft || controlTag == tag::LedRight) {
        resetLeds();
        control->setDirty();
        return;
    }
    if (controlTag == tag::LatencyArea) return;
    if (controlTag == tag::StereoMode) {
        // The host records the two real parameters the lever sets, never the lever itself.
        setWithoutAutomation(Param::StereoMode, value);
        // Both gestures are opened before either write and closed after both, so the two writes
        // fall inside one gesture.
        controller.beginEdit(hostIndex(Param::MonoStereo));
        controller.beginEdit(hostIndex(Param::LR));
        // The values are read back from the controller after the lever's value has been set.
        setAutomated(Param::MonoStereo, valueOf(Param::MonoStereo));
        setAutomated(Param::LR, valueOf(Param::LR));
        controller.endEdit(hostIndex(Param::MonoStereo));
        controller.endEdit(hostIndex(Param::LR));
        return;
    }
    if (controlTag >= tag::PresetName) return;  // the preset bar's, handled above
    if (controlTag == tag::FrontPanelSwitch || controlTag == tag::RearPanelSwitch) {
        // The swap goes round through the effect, at this build's index for the switch.
        const model::EditorTags& own = description.editor.tags;
        // The panel does not change here; it changes when the effect's notice arrives as a pending
        // swap.
        controller.setParameter(controlTag == tag::FrontPanelSwitch ? own.frontPanelSwitch : own.rearPanelSwitch, value);
        control->setDirty();
        return;
    }
    // Parameters without an automated row are set without telling the host.
    if (isAutomated(controlTag))
        setAutomated(controlTag, value);
    else
        setWithoutAutomation(controlTag, value);
    control->setDirty();
}

void CalorvaneEditor::beginValueEntry(int32_t entryTag) {
    if (!isFrontPanelShown() || valueEntry == nullptr) return;
    auto* myFrame = dynamic_cast<CMyFrame*>(frame);
    // Only one entry at a time: a second request while one is pending does nothing.
    if (myFrame == nullptr || myFrame->getPendingEntry() != nullptr) return;
    char text[64] = "";
    // Prefilled with the display value to the entry's decimals (1 decimal turns 3.14 into "3.1").
    // When entryDecimals gives nothing, the box starts empty.
    if (const auto decimals = model::entryDecimals(entryTag))
        std::snprintf(text, sizeof text, "%.*f", *decimals,
                      static_cast<double>(displayValueOf(entryTag)));
    frontPanel->addView(valueEntry);
    valueEntry->setText(text);
    valueEntry->beginEntry(entryTag, nullptr);
    myFrame->setPendingEntry(valueEntry);
}

void CalorvaneEditor::endValueEntry(int32_t entryTag, const char* text) {
    // The entry leaves the panel even when the edit was cancelled.
    if (frontPanel != nullptr && valueEntry != nullptr && frontPanel->isChild(valueEntry))
        frontPanel->removeView(valueEntry, false);
    if (auto* myFrame = dynamic_cast<CMyFrame*>(frame))
        if (myFrame->getPendingEntry() == valueEntry) myFrame->setPendingEntry(nullptr);
    // Null text ends the entry without setting anything.
    if (text == nullptr) return;
    // Text that is not a number reads as 0, as the mapping expects.
    const double typed = std::strtod(text, nullptr);
    // The fine-tune step currently chosen is passed to the mapping, which uses it for the typed
    // value.
    const double fine =
        model::fineTuneScaleOf(model::quantizedFineTune(valueOf(Param::FineTune)));
    const auto normalized =
        model::normalizedFromDisplay(entryTag, std::isfinite(typed) ? typed : 0.0, fine);
    // A value the mapping does not accept changes nothing.
    if (!normalized) return;
    setAutomated(entryTag, *normalized);
    if (frame != nullptr)
        frame->invalidate(CRect(0, 0, layout::kEditorWidthPx, layout::kEditorHeightPx));
}
