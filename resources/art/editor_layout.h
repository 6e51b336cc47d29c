// The places the art is drawn around, by name, all read from the editor layout table.
#pragma once

#include "resources/editor_layout.h"

namespace calorvane::art {

using layout::kEditorHeightPx;
using layout::kEditorWidthPx;
using layout::kRearBitmapHeightPx;
using layout::PixelRect;
// Read from the layout table's front-panel rectangle: its bottom coordinate, not a separate height
// entry.
inline constexpr int kFrontPanelHeightPx = layout::kFrontPanel.bottom;
// The face below the meter bridge starts here.
inline constexpr int kBridgeBottomPx = 146;

namespace front {
using layout::frontRect;
using layout::Kind;
// Both latency readouts pass 0 as the parameter, so only their Kind tells them apart.
inline constexpr PixelRect kLatencyMs = frontRect(0, Kind::LatencyMs);
inline constexpr PixelRect kLatencySamples = frontRect(0, Kind::LatencySamples);
inline constexpr PixelRect kProcess = frontRect(Param::Process, Kind::Toggle);
inline constexpr PixelRect kLong = frontRect(Param::Long, Kind::Toggle);
inline constexpr PixelRect kAuto = frontRect(Param::Auto, Kind::Toggle);
inline constexpr PixelRect kBrickwall = frontRect(Param::Brickwall, Kind::Toggle);
inline constexpr PixelRect kFat = frontRect(Param::FAT, Kind::Toggle);
inline constexpr PixelRect kMode = frontRect(Param::Mode, Kind::Toggle);
// Controls tied to a parameter pass that parameter; those without one, such as this lever and the
// readout, pass a layout::tag value in the same argument.
inline constexpr PixelRect kStereoLever = frontRect(layout::tag::StereoMode, Kind::Lever);
inline constexpr PixelRect kLink = frontRect(Param::Link, Kind::Toggle);
inline constexpr PixelRect kMeterType = frontRect(Param::MeterType, Kind::Toggle);
inline constexpr PixelRect kMeters = frontRect(Param::Meters, Kind::SlideSwitch);
// Knee and the other strip knobs use Kind::StripKnob while Drive uses Kind::GridKnob; the knob
// strips take such a rectangle's width and height as their frame size and copy the bare panel
// under it into every frame.
inline constexpr PixelRect kKnee = frontRect(Param::Knee, Kind::StripKnob);
inline constexpr PixelRect kSpeed = frontRect(Param::Speed, Kind::StripKnob);
inline constexpr PixelRect kDrive = frontRect(Param::Drive, Kind::GridKnob);
inline constexpr PixelRect kHighFreq = frontRect(Param::HighFreq, Kind::StripKnob);
inline constexpr PixelRect kHighAdjust = frontRect(Param::HighAdjust, Kind::StripKnob);
inline constexpr PixelRect kLowFreq = frontRect(Param::LowFreq, Kind::StripKnob);
inline constexpr PixelRect kLowAdjust = frontRect(Param::LowAdjust, Kind::StripKnob);
inline constexpr PixelRect kOutput = frontRect(Param::Output, Kind::StripKnob);
inline constexpr PixelRect kMix = frontRect(Param::Mix, Kind::StripKnob);
inline constexpr PixelRect kCeiling = frontRect(Param::Ceiling, Kind::StripKnob);
inline constexpr PixelRect kRelease = frontRect(Param::Release, Kind::StripKnob);
// Both meters share Param::MeterScale; the trailing 0 and 1 pick the left and right meter.
inline constexpr PixelRect kMeterLeft = frontRect(Param::MeterScale, Kind::Meter, 0);
inline constexpr PixelRect kMeterRight = frontRect(Param::MeterScale, Kind::Meter, 1);
inline constexpr PixelRect kReadout = frontRect(layout::tag::Readout, Kind::Readout);
inline constexpr PixelRect kLedLeft = frontRect(layout::tag::LedLeft, Kind::OverLed);
inline constexpr PixelRect kLedRight = frontRect(layout::tag::LedRight, Kind::OverLed);
// The front panel's switch area uses the tag FrontPanelSwitch; the rear namespace holds the
// matching area under RearPanelSwitch.
inline constexpr PixelRect kRearSwitchArea =
    frontRect(layout::tag::FrontPanelSwitch, Kind::PanelSwitch);
}  // namespace front

namespace rear {
using layout::Kind;
using layout::rearRect;
// A rear knob's own rectangle paired with the rectangle of its value display.
struct KnobPlace {
    PixelRect knob;
    PixelRect display;
};
// Both rectangles come from the same parameter; only the knob's Kind can change, defaulting to
// Kind::RearKnob. Example: knobPlace(Param::LowSat) gives {rearRect(LowSat, RearKnob),
// rearRect(LowSat, ValueDisplay)}.
constexpr KnobPlace knobPlace(int parameter, Kind kind = Kind::RearKnob) {
    return {rearRect(parameter, kind), rearRect(parameter, Kind::ValueDisplay)};
}
inline constexpr KnobPlace kLowSat = knobPlace(Param::LowSat);
inline constexpr KnobPlace kMidSat = knobPlace(Param::MidSat);
inline constexpr KnobPlace kHighSat = knobPlace(Param::HighSat);
inline constexpr KnobPlace kLowRel = knobPlace(Param::LowRel);
inline constexpr KnobPlace kMidRel = knobPlace(Param::MidRel);
inline constexpr KnobPlace kHighRel = knobPlace(Param::HighRel);
inline constexpr KnobPlace kVuIntegr = knobPlace(Param::VuIntegr);
inline constexpr KnobPlace kVuRefer = knobPlace(Param::VuRefer);
inline constexpr KnobPlace kPpmIntegr = knobPlace(Param::PpmIntegr);
inline constexpr KnobPlace kPpmReturn = knobPlace(Param::PpmReturn);
// The only rear knob placed with Kind::StripKnob instead of the default; its display is still a
// ValueDisplay.
inline constexpr KnobPlace kOverIndic = knobPlace(Param::OverIndic, Kind::StripKnob);
inline constexpr KnobPlace kFineTune = knobPlace(Param::FineTune);
// A slide switch of Kind::StockSlideSwitch, not a KnobPlace, so it has no value display rectangle.
inline constexpr PixelRect kKnobMode = rearRect(Param::KnobMode, Kind::StockSlideSwitch);
// The version label, like the latency readouts, passes 0 as its parameter.
inline constexpr PixelRect kVersionLabel = rearRect(0, Kind::Label);
inline constexpr PixelRect kFrontSwitchArea =
    rearRect(layout::tag::RearPanelSwitch, Kind::PanelSwitch);
}  // namespace rear

namespace preset_bar {
using layout::presetBarRect;
namespace tag = layout::tag;
// Preset bar places are looked up by tag alone; none takes a Kind.
inline constexpr PixelRect kSaveBank = presetBarRect(tag::SaveBank);
inline constexpr PixelRect kLoadBank = presetBarRect(tag::LoadBank);
inline constexpr PixelRect kSavePreset = presetBarRect(tag::SavePreset);
inline constexpr PixelRect kLoadPreset = presetBarRect(tag::LoadPreset);
inline constexpr PixelRect kNameField = presetBarRect(tag::PresetName);
inline constexpr PixelRect kMenu = presetBarRect(tag::PresetMenu);
inline constexpr PixelRect kRocker = presetBarRect(tag::PresetRocker);
inline constexpr PixelRect kStoreA = presetBarRect(tag::StoreA);
inline constexpr PixelRect kRecallA = presetBarRect(tag::RecallA);
inline constexpr PixelRect kStoreB = presetBarRect(tag::StoreB);
inline constexpr PixelRect kRecallB = presetBarRect(tag::RecallB);
}  // namespace preset_bar

}  // namespace calorvane::art
