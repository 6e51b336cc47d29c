/*
 * Draws every editor bitmap from nothing and returns them as id and surface pairs. It first draws
 * the main, classic and rear panels and pastes a meter frame onto both front panels. It then draws
 * each control's strip over the main front or the rear panel, so each strip carries the panel
 * under its place. Only after all strips exist does it paste every control's default frame into
 * the backgrounds. The surfaces are moved into the result last, once all the pasting that reads
 * them is done.
 */
#include "resources/generator/bitmap_catalog.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "resources/generator/editor_layout.h"
#include "resources/generator/knob_art.h"
#include "resources/generator/meter_art.h"
#include "resources/generator/paint_kit.h"
#include "resources/generator/panel_art.h"
#include "resources/generator/preset_bar_art.h"
#include "resources/generator/readout_art.h"
#include "resources/generator/switch_art.h"

namespace calorvane::art {

namespace {

namespace bitmap = layout::bitmap;

constexpr int kKnobFrames = 101;
constexpr int kRearKnobFrames = 51;
// The Drive grid holds 10 frames per column in 11 columns, 110 cells for the 101 frames, filled
// column after column as the default paste below reads them.
constexpr int kDriveRowsPerColumn = 10;
constexpr int kDriveColumns = 11;
constexpr int kMeterFrames = 101;
constexpr int kLedFrames = 6;
// One read-out glyph cell; the read-out pastes six of these side by side.
constexpr int kGlyphWidthPx = 9;
constexpr int kGlyphHeightPx = 17;
// Each preset arrow strip has 4 frames of 12 by 14 pixels, and the rocker has 5 frames 31 pixels
// wide.
constexpr int kPresetButtonWidthPx = 12;
constexpr int kPresetFrameHeightPx = 14;
constexpr int kPresetArrowFrames = 4;
constexpr int kRockerWidthPx = 31;
constexpr int kRockerFrames = 5;

// Labels around the Drive knob, each at a position from 0 to 1 of its travel; renderGridKnob takes
// their count separately.
constexpr ScaleNumber kDriveNumbers[] = {
    {0.0, "-24"}, {0.25, "-12"}, {0.5, "0"}, {0.75, "+12"}, {1.0, "+24"},
};

// Printed one per position, top to bottom, so each array's size sets its switch's frame count.
constexpr std::string_view kMetersWords[] = {"PRE", "GR", "POST"};
constexpr std::string_view kMeterTypeWords[] = {"VU", "PPM"};
// Circular, linear: too narrow for words, the rear panel prints them beside the switch.
constexpr std::string_view kKnobModeWords[] = {"", ""};

// Paints frame `frame` of a vertical strip at `place`.
void pasteFrame(cairo_t* cr, cairo_surface_t* strip, int frame, const PixelRect& place) {
    // Frames are stacked vertically at the place's own size. Frame 2 of a strip for a place 50
    // high is rows 100 to 150, copied to the place's top left corner.
    const PixelRect source{0, frame * place.height(), place.width(), (frame + 1) * place.height()};
    copyRegion(cr, strip, source, place.left, place.top);
}

int frameFor(double value, int frames) { return static_cast<int>(value * (frames - 1)); }

}  // namespace

std::vector<RenderedBitmap> renderAllBitmaps() {
    std::vector<RenderedBitmap> bitmaps;
    // Each call appends, so the result lists the bitmaps in the order of the add calls below.
    const auto add = [&bitmaps](int id, SurfacePtr surface) {
        bitmaps.push_back(RenderedBitmap{id, std::move(surface)});
    };

    SurfacePtr front = renderFrontPanel(PanelVariant::Main);
    SurfacePtr classicFront = renderFrontPanel(PanelVariant::Classic);
    SurfacePtr rear = renderRearPanel();

    // Front strips carry the panel under their first place. The over LEDs overlap the meters'
    // bottom row, so the meters go onto the panel first.
    using namespace front;
    SurfacePtr meterStandard = renderMeterStrip(MeterScale::Standard, kMeterLeft.width(),
                                                kMeterLeft.height(), kMeterFrames);
    SurfacePtr meterAlternate = renderMeterStrip(MeterScale::Alternate, kMeterLeft.width(),
                                                 kMeterLeft.height(), kMeterFrames);
    // Both front panels get the standard meter's frame 2 at the left and right meter places, so
    // the strips drawn afterwards from the main panel carry the meters.
    for (cairo_surface_t* panel : {front.get(), classicFront.get()}) {
        ContextPtr cr = makeContext(panel);
        pasteFrame(cr.get(), meterStandard.get(), 2, kMeterLeft);
        pasteFrame(cr.get(), meterStandard.get(), 2, kMeterRight);
    }
    // Every front strip except the classic process toggle is drawn over the main front panel,
    // which shows no control defaults yet at this point.
    SurfacePtr meters = renderSlideSwitchStrip(front.get(), kMeters, kMetersWords);
    SurfacePtr meterType = renderSlideSwitchStrip(front.get(), kMeterType, kMeterTypeWords);
    SurfacePtr dynamicsKnob =
        renderKnobStrip(front.get(), kKnee, kKnobFrames, knob_looks::kDynamics);
    SurfacePtr driveKnob =
        renderGridKnob(front.get(), kDrive, kKnobFrames, kDriveRowsPerColumn, kDriveColumns,
                       knob_looks::kDrive, kDriveNumbers, std::size(kDriveNumbers));
    SurfacePtr highFreqKnob =
        renderKnobStrip(front.get(), kHighFreq, kKnobFrames, knob_looks::kFrequency);
    SurfacePtr lowFreqKnob =
        renderKnobStrip(front.get(), kLowFreq, kKnobFrames, knob_looks::kFrequency);
    // One level strip, drawn at High Adjust's place, serves all four level knobs; the dynamics
    // strip, drawn at Knee's place, likewise serves Speed and Mix.
    SurfacePtr levelKnob =
        renderKnobStrip(front.get(), kHighAdjust, kKnobFrames, knob_looks::kLevel);
    SurfacePtr process =
        renderToggleStrip(front.get(), kProcess, ToggleLook{palette::kLampGreen, "", ""});
    SurfacePtr mode =
        renderToggleStrip(front.get(), kMode, ToggleLook{palette::kLampAmber, "SINGLE", "MULTI"});
    SurfacePtr lever = renderLeverStrip(front.get(), kStereoLever);
    SurfacePtr link =
        renderToggleStrip(front.get(), kLink, ToggleLook{palette::kLampAmber, "", ""});
    // The glyphs are drawn on their own, with no panel under them.
    SurfacePtr glyphs = renderGlyphStrip(kGlyphWidthPx, kGlyphHeightPx);
    SurfacePtr releaseKnob =
        renderKnobStrip(front.get(), kRelease, kKnobFrames, knob_looks::kRelease);
    // Drawn at the left LED's place and pasted at the right one too.
    SurfacePtr led = renderLedStrip(front.get(), kLedLeft, kLedFrames);
    SurfacePtr fat = renderToggleStrip(front.get(), kFat, ToggleLook{palette::kLampAmber, "", ""});
    SurfacePtr longButton = renderRoundButtonStrip(front.get(), kLong, palette::kLampAmber);
    SurfacePtr autoButton = renderRoundButtonStrip(front.get(), kAuto, palette::kLampAmber);
    SurfacePtr brickwall = renderRoundButtonStrip(front.get(), kBrickwall, palette::kLampRed);
    // The only strip drawn over the classic panel, with a red lamp in place of the main build's
    // green.
    SurfacePtr classicProcess =
        renderToggleStrip(classicFront.get(), kProcess, ToggleLook{palette::kLampRed, "", ""});
    // One rear strip, drawn at Low Sat's knob place, is pasted at every rear knob below, the over
    // count's included.
    SurfacePtr rearKnob =
        renderKnobStrip(rear.get(), rear::kLowSat.knob, kRearKnobFrames, knob_looks::kRear);
    SurfacePtr knobMode = renderSlideSwitchStrip(rear.get(), rear::kKnobMode, kKnobModeWords);

    // These two strips only feed the backgrounds' defaults and are released on return; the arrow
    // ids get their own strips at the end.
    SurfacePtr recallArrow =
        renderArrowStrip(palette::kArrowGreen, ArrowPointing::Up, kPresetButtonWidthPx,
                         kPresetFrameHeightPx, kPresetArrowFrames);
    SurfacePtr storeArrow =
        renderArrowStrip(palette::kArrowRed, ArrowPointing::Down, kPresetButtonWidthPx,
                         kPresetFrameHeightPx, kPresetArrowFrames);
    SurfacePtr rocker = renderRockerStrip(kRockerWidthPx, kPresetFrameHeightPx, kRockerFrames);

    // The backgrounds also show every control at its default, so the whole picture reads
    // right wherever a control is not drawn over it.
    const auto pasteFrontDefaults = [&](cairo_surface_t* panel, cairo_surface_t* processStrip,
                                        bool withFat) {
        // Meters at position 1, meter type at 0, Knee at its lowest frame, and Speed and Mix at
        // their highest.
        ContextPtr cr = makeContext(panel);
        pasteFrame(cr.get(), meters.get(), 1, kMeters);
        pasteFrame(cr.get(), meterType.get(), 0, kMeterType);
        pasteFrame(cr.get(), dynamicsKnob.get(), frameFor(0.0, kKnobFrames), kKnee);
        pasteFrame(cr.get(), dynamicsKnob.get(), frameFor(1.0, kKnobFrames), kSpeed);
        pasteFrame(cr.get(), dynamicsKnob.get(), frameFor(1.0, kKnobFrames), kMix);
        // Frame 50 lies in column 5, row 0, since each column holds 10 frames; the source
        // rectangle is that cell at Drive's size.
        const int driveFrame = frameFor(0.5, kKnobFrames);
        copyRegion(cr.get(), driveKnob.get(),
                   PixelRect{(driveFrame / kDriveRowsPerColumn) * kDrive.width(),
                             (driveFrame % kDriveRowsPerColumn) * kDrive.height(),
                             (driveFrame / kDriveRowsPerColumn + 1) * kDrive.width(),
                             (driveFrame % kDriveRowsPerColumn + 1) * kDrive.height()},
                   kDrive.left, kDrive.top);
        // High Freq at its last frame; Low Freq and the four level knobs at the middle one.
        pasteFrame(cr.get(), highFreqKnob.get(), frameFor(1.0, kKnobFrames), kHighFreq);
        pasteFrame(cr.get(), lowFreqKnob.get(), frameFor(0.5, kKnobFrames), kLowFreq);
        for (const PixelRect& place : {kHighAdjust, kLowAdjust, kOutput, kCeiling}) {
            pasteFrame(cr.get(), levelKnob.get(), frameFor(0.5, kKnobFrames), place);
        }
        pasteFrame(cr.get(), releaseKnob.get(), frameFor(0.5, kKnobFrames), kRelease);
        // Process and Link lit, Mode off, and the lever at frame 3, which the strip's order makes
        // down.
        pasteFrame(cr.get(), processStrip, 1, kProcess);
        pasteFrame(cr.get(), mode.get(), 0, kMode);
        pasteFrame(cr.get(), lever.get(), 3, kStereoLever);
        pasteFrame(cr.get(), link.get(), 1, kLink);
        // The classic background gets no FAT default; the main one shows it off.
        if (withFat) pasteFrame(cr.get(), fat.get(), 0, kFat);
        pasteFrame(cr.get(), longButton.get(), 0, kLong);
        pasteFrame(cr.get(), autoButton.get(), 0, kAuto);
        // Brickwall's button lit, Long and Auto dark, and both LEDs dark.
        pasteFrame(cr.get(), brickwall.get(), 1, kBrickwall);
        pasteFrame(cr.get(), led.get(), 0, kLedLeft);
        pasteFrame(cr.get(), led.get(), 0, kLedRight);
        // The read-out as it opens: +15.3 dB.
        constexpr int kOpeningGlyphs[] = {kGlyphPlus, 1, 5, kGlyphPoint, 3, kGlyphDecibel};
        // Six cells laid left to right, 9 pixels apart from the read-out's left edge, each taking
        // its glyph by index from the strip.
        for (int i = 0; i < 6; ++i) {
            const PixelRect place{kReadout.left + i * kGlyphWidthPx, kReadout.top,
                                  kReadout.left + (i + 1) * kGlyphWidthPx,
                                  kReadout.top + kGlyphHeightPx};
            pasteFrame(cr.get(), glyphs.get(), kOpeningGlyphs[i], place);
        }
        using namespace preset_bar;
        // All preset bar arrows at their first frame: green up arrows for loading and recall, red
        // down arrows for saving and store.
        for (const PixelRect& place : {kLoadBank, kLoadPreset, kRecallA, kRecallB}) {
            pasteFrame(cr.get(), recallArrow.get(), 0, place);
        }
        for (const PixelRect& place : {kSaveBank, kSavePreset, kStoreA, kStoreB}) {
            pasteFrame(cr.get(), storeArrow.get(), 0, place);
        }
        pasteFrame(cr.get(), rocker.get(), 0, kRocker);
    };
    // Called after every strip is drawn, so no strip carries a default control under it, and
    // before the moves below empty these pointers.
    pasteFrontDefaults(front.get(), process.get(), true);
    pasteFrontDefaults(classicFront.get(), classicProcess.get(), false);
    {
        ContextPtr cr = makeContext(rear.get());
        // Every rear row drawn from the rear knob strip gets its default, the over count's
        // own-drag knob included. For example, 0.5 gives frame 25, 0.4 gives 20, 2/9 gives 11 and
        // 1.0 gives 50.
        for (const layout::ControlPlace& row : layout::kRearPanelMain) {
            if (row.kind != layout::Kind::RearKnob && row.kind != layout::Kind::StripKnob)
                continue;
            pasteFrame(cr.get(), rearKnob.get(), frameFor(row.defaultValue, kRearKnobFrames),
                       row.rect);
        }
        // The knob mode switch at its first position.
        pasteFrame(cr.get(), knobMode.get(), 0, rear::kKnobMode);
    }

    // Each move ends a local's ownership, so nothing may read these locals after this point.
    add(bitmap::FrontBackground, std::move(front));
    add(bitmap::RearBackground, std::move(rear));
    add(bitmap::MeterStandardScale, std::move(meterStandard));
    add(bitmap::MeterAlternateScale, std::move(meterAlternate));
    add(bitmap::MetersSwitch, std::move(meters));
    add(bitmap::MeterTypeSwitch, std::move(meterType));
    add(bitmap::DynamicsKnob, std::move(dynamicsKnob));
    add(bitmap::DriveKnob, std::move(driveKnob));
    add(bitmap::HighFreqKnob, std::move(highFreqKnob));
    add(bitmap::LowFreqKnob, std::move(lowFreqKnob));
    add(bitmap::LevelKnob, std::move(levelKnob));
    add(bitmap::ProcessToggle, std::move(process));
    add(bitmap::ModeToggle, std::move(mode));
    add(bitmap::StereoLever, std::move(lever));
    add(bitmap::LinkToggle, std::move(link));
    // The name plates and the badge are drawn standalone at their own sizes, over no panel.
    add(bitmap::NamePlateMain, renderNamePlate("Calorvane2", 130, 58));
    add(bitmap::NamePlateClassic, renderNamePlate("Calorvane", 130, 58));
    add(bitmap::MakerBadge, renderMakerBadge(88, 22));
    add(bitmap::ReadoutGlyphs, std::move(glyphs));
    add(bitmap::ReleaseKnob, std::move(releaseKnob));
    add(bitmap::OverLed, std::move(led));
    add(bitmap::RearKnob, std::move(rearKnob));
    add(bitmap::KnobModeSwitch, std::move(knobMode));
    add(bitmap::FatToggle, std::move(fat));
    add(bitmap::LongButton, std::move(longButton));
    add(bitmap::AutoButton, std::move(autoButton));
    add(bitmap::BrickwallButton, std::move(brickwall));
    add(bitmap::ClassicFrontBackground, std::move(classicFront));
    add(bitmap::ClassicProcessToggle, std::move(classicProcess));
    // Each arrow id gets a separate strip, even where its arguments match another's.
    add(bitmap::RecallAArrow, renderArrowStrip(palette::kArrowGreen, ArrowPointing::Up, kPresetButtonWidthPx,
                                kPresetFrameHeightPx, kPresetArrowFrames));
    add(bitmap::RecallBArrow, renderArrowStrip(palette::kArrowGreen, ArrowPointing::Up, kPresetButtonWidthPx,
                                kPresetFrameHeightPx, kPresetArrowFrames));
    add(bitmap::LoadBankArrow, renderArrowStrip(palette::kArrowGreen, ArrowPointing::Up, kPresetButtonWidthPx,
                                kPresetFrameHeightPx, kPresetArrowFrames));
    add(bitmap::SaveBankArrow, renderArrowStrip(palette::kArrowRed, ArrowPointing::Down, kPresetButtonWidthPx,
                                kPresetFrameHeightPx, kPresetArrowFrames));
    add(bitmap::StoreAArrow, renderArrowStrip(palette::kArrowRed, ArrowPointing::Down, kPresetButtonWidthPx,
                                kPresetFrameHeightPx, kPresetArrowFrames));
    add(bitmap::StoreBArrow, renderArrowStrip(palette::kArrowRed, ArrowPointing::Down, kPresetButtonWidthPx,
                                kPresetFrameHeightPx, kPresetArrowFrames));
    add(bitmap::PresetRocker, std::move(rocker));
    add(bitmap::LoadPresetArrow, renderArrowStrip(palette::kArrowGreen, ArrowPointing::Up, kPresetButtonWidthPx,
                                kPresetFrameHeightPx, kPresetArrowFrames));
    add(bitmap::SavePresetArrow, renderArrowStrip(palette::kArrowRed, ArrowPointing::Down, kPresetButtonWidthPx,
                                kPresetFrameHeightPx, kPresetArrowFrames));
    return bitmaps;
}

}  // namespace calorvane::art
