// The editor's layout: every control of both panels and the preset bar, once. The art generator
// prints labels around these rectangles and bakes the panel under them into each strip, the
// editor builds its controls from the rows, and the snapshot tool draws them. Header only, so
// the generator includes it without linking the effect.
//
// Rectangles are left, top, right, bottom in editor pixels. A control drawn from a strip of n
// frames is the strip's width and one frame's height; the rectangle says so already.
#pragma once

#include <span>

#include "effect/model/param_index.h"

namespace calorvane::layout {

struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr double centreX() const { return (left + right) * 0.5; }
    constexpr double centreY() const { return (top + bottom) * 0.5; }
};

// Bitmap resource ids of both builds.
namespace bitmap {
inline constexpr int None = 0;
inline constexpr int FrontBackground = 19000;
inline constexpr int RearBackground = 19002;
inline constexpr int MeterStandardScale = 19003;
inline constexpr int MeterAlternateScale = 19004;
inline constexpr int MetersSwitch = 19005;
inline constexpr int MeterTypeSwitch = 19006;
inline constexpr int DynamicsKnob = 19008;  // Knee, Speed, Mix
inline constexpr int DriveKnob = 19009;
inline constexpr int HighFreqKnob = 19010;
inline constexpr int LowFreqKnob = 19012;
inline constexpr int LevelKnob = 19013;  // HighAdjust, LowAdjust, Output, Ceiling
inline constexpr int ProcessToggle = 19014;
inline constexpr int ModeToggle = 19015;
inline constexpr int StereoLever = 19016;
inline constexpr int LinkToggle = 19017;
inline constexpr int NamePlateMain = 19018;     // not placed by the editor
inline constexpr int NamePlateClassic = 19019;  // not placed by the editor
inline constexpr int MakerBadge = 19020;        // not placed by the editor
inline constexpr int ReadoutGlyphs = 19021;
inline constexpr int ReleaseKnob = 19024;
inline constexpr int OverLed = 19026;
inline constexpr int RearKnob = 19032;
inline constexpr int KnobModeSwitch = 19033;
inline constexpr int FatToggle = 19034;
inline constexpr int LongButton = 19035;
inline constexpr int AutoButton = 19036;
inline constexpr int BrickwallButton = 19037;
inline constexpr int ClassicFrontBackground = 19100;
inline constexpr int ClassicProcessToggle = 19114;
inline constexpr int RecallAArrow = 19991;
inline constexpr int RecallBArrow = 19992;
inline constexpr int LoadBankArrow = 19993;
inline constexpr int SaveBankArrow = 19994;
inline constexpr int StoreAArrow = 19995;
inline constexpr int StoreBArrow = 19996;
inline constexpr int PresetRocker = 19997;
inline constexpr int LoadPresetArrow = 19998;
inline constexpr int SavePresetArrow = 19999;
}  // namespace bitmap

// The editor's own tags; tags below 50 are parameter indices (Param::).
namespace tag {
inline constexpr int Readout = 50;
inline constexpr int FrontPanelSwitch = 52;  // on the front panel: shows the rear
inline constexpr int RearPanelSwitch = 53;   // on the rear panel: shows the front
inline constexpr int LedLeft = 54;
inline constexpr int LedRight = 55;
inline constexpr int LatencyArea = 56;
inline constexpr int StereoMode = Param::StereoMode;  // 57
inline constexpr int ValueEntry = 58;
inline constexpr int PresetName = 59;
inline constexpr int PresetRocker = 60;
inline constexpr int LoadBank = 61;
inline constexpr int SaveBank = 62;
inline constexpr int LoadPreset = 63;
inline constexpr int SavePreset = 64;
inline constexpr int PresetMenu = 65;
inline constexpr int RecallA = 66;
inline constexpr int RecallB = 67;
inline constexpr int StoreA = 68;
inline constexpr int StoreB = 69;
inline constexpr int Count = 70;
}  // namespace tag

inline constexpr int kEditorWidthPx = 450;
inline constexpr int kEditorHeightPx = 460;
inline constexpr PixelRect kFrontPanel{0, 0, 450, 444};
inline constexpr PixelRect kRearPanel{0, 0, 450, 443};
inline constexpr int kRearBitmapHeightPx = 445;

// What a row builds.
enum class Kind {
    LatencyMs,         // text display of the latency in milliseconds (no listener)
    LatencySamples,    // the same in samples
    ClickArea,         // invisible press area
    Toggle,            // two-frame on/off switch
    Lever,             // four-position lever
    SlideSwitch,       // vertical switch of `frames` positions
    StripKnob,         // film-strip knob with the editor's drag
    GridKnob,          // knob whose frames fill a grid, column after column
    Meter,             // needle meter; `altBitmap` is its alternate scale
    Readout,           // six-glyph read-out, `frames` glyphs
    OverLed,           // over LED
    PanelSwitch,       // invisible area that swaps the panels
    ValueEntry,        // typed value entry, shown only while typing
    RearKnob,          // stock film-strip knob of the rear panel
    ValueDisplay,      // the value of the row's tag as text, on the panel's background
    StockSlideSwitch,  // stock vertical switch
    Label,             // fixed text
    SaveLoadButton,    // preset bar arrows
    NameField,         // preset name
    PresetMenu,        // pop-up of the preset slots
    Rocker,            // previous/next preset
    MemoButton,        // store/recall A/B
};

// How a ValueDisplay row shows its parameter's display value.
enum class Converter { None, Decibel, DecibelFS, Multiplier, Milliseconds, Integer, Percent };

struct ControlPlace {
    int tag;
    Kind kind;
    int bitmap;
    PixelRect rect;
    int frames;          // frames of the strip (glyphs of the read-out, positions of a switch)
    float defaultValue;  // the value a control-click restores; -1: the toolkit's
    float wheelStep;     // one wheel notch; 0: the toolkit's
    int altBitmap = bitmap::None;
    Converter converter = Converter::None;
};

// Knob wheel steps: one notch turns a 101-frame knob by about three frames (coarse) or two and
// a half (fine), and the large Drive knob by about 0.6 dB.
inline constexpr float kWheelCoarse = 0.03125f;
inline constexpr float kWheelFine = 0.0260417f;
inline constexpr float kWheelDrive = 0.0130208f;
inline constexpr int kKnobFrames = 101;
inline constexpr int kRearKnobFrames = 51;

// clang-format off
// Front panel, main build, in the order the controls are added (later ones lie on top).
inline constexpr ControlPlace kFrontPanelMain[] = {
    {0, Kind::LatencyMs, bitmap::FrontBackground, {120, 428, 165, 438}, 0, -1, 0},
    {0, Kind::LatencySamples, bitmap::FrontBackground, {167, 428, 212, 438}, 0, -1, 0},
    {tag::LatencyArea, Kind::ClickArea, bitmap::None, {120, 426, 220, 440}, 0, -1, 0},
    {Param::Process, Kind::Toggle, bitmap::ProcessToggle, {42, 398, 78, 438}, 2, -1, 0},
    {Param::Long, Kind::Toggle, bitmap::LongButton, {107, 356, 132, 381}, 2, -1, 0},
    {Param::Auto, Kind::Toggle, bitmap::AutoButton, {107, 317, 132, 342}, 2, -1, 0},
    {Param::Brickwall, Kind::Toggle, bitmap::BrickwallButton, {219, 337, 244, 362}, 2, -1, 0},
    {Param::FAT, Kind::Toggle, bitmap::FatToggle, {248, 398, 286, 438}, 2, -1, 0},
    {Param::Mode, Kind::Toggle, bitmap::ModeToggle, {290, 398, 326, 438}, 2, -1, 0},
    {tag::StereoMode, Kind::Lever, bitmap::StereoLever, {326, 388, 377, 436}, 4, -1, 0},
    {Param::Link, Kind::Toggle, bitmap::LinkToggle, {371, 398, 409, 438}, 2, -1, 0},
    {Param::MeterType, Kind::Toggle, bitmap::MeterTypeSwitch, {206, 88, 246, 138}, 2, -1, 0},
    {Param::Meters, Kind::SlideSwitch, bitmap::MetersSwitch, {206, 28, 246, 78}, 3, -1, 0},
    {Param::Knee, Kind::StripKnob, bitmap::DynamicsKnob, {46, 167, 106, 217}, kKnobFrames, 0.5f,
     kWheelCoarse},
    {Param::Speed, Kind::StripKnob, bitmap::DynamicsKnob, {46, 245, 106, 295}, kKnobFrames, 0.5f,
     kWheelCoarse},
    {Param::Drive, Kind::GridKnob, bitmap::DriveKnob, {122, 162, 235, 255}, kKnobFrames, 0.5f,
     kWheelDrive},
    {Param::HighFreq, Kind::StripKnob, bitmap::HighFreqKnob, {345, 242, 405, 298}, kKnobFrames,
     0.5f, kWheelFine},
    {Param::HighAdjust, Kind::StripKnob, bitmap::LevelKnob, {345, 167, 405, 217}, kKnobFrames,
     0.5f, kWheelFine},
    {Param::LowFreq, Kind::StripKnob, bitmap::LowFreqKnob, {254, 242, 314, 298}, kKnobFrames,
     0.5f, kWheelFine},
    {Param::LowAdjust, Kind::StripKnob, bitmap::LevelKnob, {254, 167, 314, 217}, kKnobFrames,
     0.5f, kWheelFine},
    {Param::Output, Kind::StripKnob, bitmap::LevelKnob, {345, 324, 405, 374}, kKnobFrames, 0.5f,
     kWheelFine},
    {Param::Mix, Kind::StripKnob, bitmap::DynamicsKnob, {253, 323, 313, 373}, kKnobFrames, 1.0f,
     kWheelCoarse},
    {Param::Ceiling, Kind::StripKnob, bitmap::LevelKnob, {150, 324, 210, 374}, kKnobFrames, 0.5f,
     kWheelFine},
    {Param::Release, Kind::StripKnob, bitmap::ReleaseKnob, {46, 320, 106, 376}, kKnobFrames,
     0.5f, kWheelFine},
    {Param::MeterScale, Kind::Meter, bitmap::MeterStandardScale, {54, 40, 190, 110},
     kKnobFrames, -1, 0, bitmap::MeterAlternateScale},
    {Param::MeterScale, Kind::Meter, bitmap::MeterStandardScale, {261, 40, 397, 110},
     kKnobFrames, -1, 0, bitmap::MeterAlternateScale},
    // Six glyphs of 9 x 17.
    {tag::Readout, Kind::Readout, bitmap::ReadoutGlyphs, {152, 281, 206, 298}, 18, -1, 0},
    {tag::LedLeft, Kind::OverLed, bitmap::OverLed, {160, 109, 181, 130}, 6, -1, 0},
    {tag::LedRight, Kind::OverLed, bitmap::OverLed, {367, 109, 388, 130}, 6, -1, 0},
    {tag::FrontPanelSwitch, Kind::PanelSwitch, bitmap::None, {78, 404, 247, 422}, 0, -1, 0},
};

// Created with the front panel but added to it only while a value is typed (over the read-out).
inline constexpr ControlPlace kValueEntry{
    tag::ValueEntry, Kind::ValueEntry, bitmap::None, {151, 281, 207, 298}, 0, -1, 0};

// Rear panel, main build, in order: each knob is followed by the display of its value.
inline constexpr ControlPlace kRearPanelMain[] = {
    {Param::LowSat, Kind::RearKnob, bitmap::RearKnob, {65, 190, 95, 220}, kRearKnobFrames, 0.5f, 0},
    {Param::LowSat, Kind::ValueDisplay, bitmap::RearBackground, {55, 221, 105, 235}, 0, -1, 0,
     bitmap::None, Converter::Decibel},
    {Param::MidSat, Kind::RearKnob, bitmap::RearKnob, {112, 190, 142, 220}, kRearKnobFrames, 0.5f,
     0},
    {Param::MidSat, Kind::ValueDisplay, bitmap::RearBackground, {102, 221, 152, 235}, 0, -1, 0,
     bitmap::None, Converter::Decibel},
    {Param::HighSat, Kind::RearKnob, bitmap::RearKnob, {158, 190, 188, 220}, kRearKnobFrames, 0.5f,
     0},
    {Param::HighSat, Kind::ValueDisplay, bitmap::RearBackground, {148, 221, 198, 235}, 0, -1, 0,
     bitmap::None, Converter::Decibel},
    {Param::LowRel, Kind::RearKnob, bitmap::RearKnob, {263, 190, 293, 220}, kRearKnobFrames, 0.5f,
     0},
    {Param::LowRel, Kind::ValueDisplay, bitmap::RearBackground, {253, 221, 303, 235}, 0, -1, 0,
     bitmap::None, Converter::Multiplier},
    {Param::MidRel, Kind::RearKnob, bitmap::RearKnob, {310, 190, 340, 220}, kRearKnobFrames, 0.5f,
     0},
    {Param::MidRel, Kind::ValueDisplay, bitmap::RearBackground, {300, 221, 350, 235}, 0, -1, 0,
     bitmap::None, Converter::Multiplier},
    {Param::HighRel, Kind::RearKnob, bitmap::RearKnob, {356, 190, 386, 220}, kRearKnobFrames, 0.5f,
     0},
    {Param::HighRel, Kind::ValueDisplay, bitmap::RearBackground, {346, 221, 396, 235}, 0, -1, 0,
     bitmap::None, Converter::Multiplier},
    {Param::VuIntegr, Kind::RearKnob, bitmap::RearKnob, {65, 260, 95, 290}, kRearKnobFrames, 0.5f,
     0},
    {Param::VuIntegr, Kind::ValueDisplay, bitmap::RearBackground, {60, 291, 100, 305}, 0, -1, 0,
     bitmap::None, Converter::Milliseconds},
    {Param::VuRefer, Kind::RearKnob, bitmap::RearKnob, {65, 309, 95, 339}, kRearKnobFrames, 0.4f,
     0},
    {Param::VuRefer, Kind::ValueDisplay, bitmap::RearBackground, {55, 340, 105, 354}, 0, -1, 0,
     bitmap::None, Converter::DecibelFS},
    {Param::PpmIntegr, Kind::RearKnob, bitmap::RearKnob, {264, 260, 294, 290}, kRearKnobFrames,
     0.5f, 0},
    {Param::PpmIntegr, Kind::ValueDisplay, bitmap::RearBackground, {254, 291, 304, 305}, 0, -1, 0,
     bitmap::None, Converter::Milliseconds},
    {Param::PpmReturn, Kind::RearKnob, bitmap::RearKnob, {264, 309, 294, 339}, kRearKnobFrames,
     0.5f, 0},
    {Param::PpmReturn, Kind::ValueDisplay, bitmap::RearBackground, {254, 340, 304, 354}, 0, -1, 0,
     bitmap::None, Converter::Milliseconds},
    // The over count turns with the editor's own knob drag, on the rear knob's strip.
    {Param::OverIndic, Kind::StripKnob, bitmap::RearKnob, {65, 381, 95, 411}, kRearKnobFrames,
     2.0f / 9.0f, 0},
    {Param::OverIndic, Kind::ValueDisplay, bitmap::RearBackground, {65, 412, 95, 426}, 0, -1, 0,
     bitmap::None, Converter::Integer},
    {Param::FineTune, Kind::RearKnob, bitmap::RearKnob, {264, 381, 294, 411}, kRearKnobFrames, 1.0f,
     0},
    {Param::FineTune, Kind::ValueDisplay, bitmap::RearBackground, {264, 412, 294, 426}, 0, -1, 0,
     bitmap::None, Converter::Percent},
    {Param::KnobMode, Kind::StockSlideSwitch, bitmap::KnobModeSwitch, {375, 389, 390, 418}, 2, -1,
     0},
    {0, Kind::Label, bitmap::None, {300, 45, 329, 55}, 0, -1, 0},
    {tag::RearPanelSwitch, Kind::PanelSwitch, bitmap::None, {110, 36, 338, 134}, 0, -1, 0},
};

inline constexpr const char* kVersionText = "v2.3.1";

// The preset bar along the bottom, added to the frame after the panels, in order.
inline constexpr ControlPlace kPresetBar[] = {
    {tag::PresetName, Kind::NameField, bitmap::FrontBackground, {176, 444, 290, 458}, 0, -1, 0},
    {tag::PresetMenu, Kind::PresetMenu, bitmap::None, {293, 444, 303, 458}, 0, -1, 0},
    {tag::PresetRocker, Kind::Rocker, bitmap::PresetRocker, {313, 444, 344, 458}, 5, -1, 0},
    {tag::LoadBank, Kind::SaveLoadButton, bitmap::LoadBankArrow, {70, 444, 82, 458}, 4, -1, 0},
    {tag::SaveBank, Kind::SaveLoadButton, bitmap::SaveBankArrow, {20, 444, 32, 458}, 4, -1, 0},
    {tag::LoadPreset, Kind::SaveLoadButton, bitmap::LoadPresetArrow, {150, 444, 162, 458}, 4, -1,
     0},
    {tag::SavePreset, Kind::SaveLoadButton, bitmap::SavePresetArrow, {91, 444, 103, 458}, 4, -1, 0},
    {tag::RecallA, Kind::MemoButton, bitmap::RecallAArrow, {374, 444, 386, 458}, 4, -1, 0},
    {tag::RecallB, Kind::MemoButton, bitmap::RecallBArrow, {417, 444, 429, 458}, 4, -1, 0},
    {tag::StoreA, Kind::MemoButton, bitmap::StoreAArrow, {352, 444, 364, 458}, 4, -1, 0},
    {tag::StoreB, Kind::MemoButton, bitmap::StoreBArrow, {395, 444, 407, 458}, 4, -1, 0},
};
// clang-format on

// Row `nth` (from 0) of `rows` with this tag and kind; a constant expression, so a missing row
// fails the build where a constant needs it.
constexpr const ControlPlace& find(std::span<const ControlPlace> rows, int tag, Kind kind,
                                   int nth = 0) {
    for (const ControlPlace& row : rows)
        if (row.tag == tag && row.kind == kind && nth-- == 0) return row;
    throw "no such row in the editor layout";
}
constexpr const PixelRect& frontRect(int tag, Kind kind, int nth = 0) {
    return find(kFrontPanelMain, tag, kind, nth).rect;
}
constexpr const PixelRect& rearRect(int tag, Kind kind) {
    return find(kRearPanelMain, tag, kind).rect;
}
constexpr const PixelRect& presetBarRect(int tag) {
    for (const ControlPlace& row : kPresetBar)
        if (row.tag == tag) return row.rect;
    throw "no such row in the preset bar";
}

}  // namespace calorvane::layout
