/*
 * Renders the editor's panel bitmaps into a BitmapSet on request, a group at a time. Each panel
 * group paints a background, makes the control strips from it (knob strips from a bare copy,
 * drawing their frames only when asked), and then pastes every control at its default onto the
 * background. renderBitmapGroupOf picks the group for an id; the classic group reuses the front
 * group's strips, so that group is rendered first when missing. Name plates and the badge are
 * single bitmaps.
 */
#include "resources/art/bitmap_catalog.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "resources/art/editor_layout.h"
#include "resources/art/knob_art.h"
#include "resources/art/meter_art.h"
#include "resources/art/paint_kit.h"
#include "resources/art/panel_art.h"
#include "resources/art/preset_bar_art.h"
#include "resources/art/readout_art.h"
#include "resources/art/switch_art.h"

namespace calorvane::art {

namespace {

namespace bitmap = layout::bitmap;

// With 101 frames, frameFor puts value 0 at frame 0, 0.5 at frame 50 and 1 at frame 100.
constexpr int kKnobFrames = 101;
constexpr int kRearKnobFrames = 51;
// The drive knob's frames lie in a grid of 10 rows by 11 columns, 110 slots for its 101 frames,
// filled column by column.
constexpr int kDriveRowsPerColumn = 10;
constexpr int kDriveColumns = 11;
constexpr int kMeterFrames = 101;
constexpr int kLedFrames = 6;
constexpr int kGlyphWidthPx = 9;
constexpr int kGlyphHeightPx = 17;
constexpr int kPresetButtonWidthPx = 12;
constexpr int kPresetFrameHeightPx = 14;
constexpr int kPresetArrowFrames = 4;
constexpr int kRockerWidthPx = 31;
constexpr int kRockerFrames = 5;

constexpr ScaleNumber kDriveNumbers[] = {
    {0.0, "-24"}, {0.25, "-12"}, {0.5, "0"}, {0.75, "+12"}, {1.0, "+24"},
};

constexpr std::string_view kMetersWords[] = {"PRE", "GR", "POST"};
constexpr std::string_view kMeterTypeWords[] = {"VU", "PPM"};
// Circular, linear: too narrow for words, the rear panel prints them beside the switch.
constexpr std::string_view kKnobModeWords[] = {"", ""};

// Paints frame `frame` of a vertical strip at `place`.
void pasteFrame(cairo_t* cr, cairo_surface_t* strip, int frame, const PixelRect& place) {
    // Frame n is the band of rows n×h to (n+1)×h, h being the place's height. Example: height 40,
    // frame 3 reads rows 120 to 160.
    const PixelRect source{0, frame * place.height(), place.width(), (frame + 1) * place.height()};
    copyRegion(cr, strip, source, place.left, place.top);
}

// Truncates: 0.25 with 101 frames gives frame 25, 0.999 gives 99. A value outside 0 to 1 gives an
// index outside the strip.
int frameFor(double value, int frames) { return static_cast<int>(value * (frames - 1)); }

// The surface of bitmap `id` with frame `frame` drawn.
cairo_surface_t* withFrame(const BitmapSet& set, int id, int frame) {
    // For a bitmap with a frame source, the requested frame is drawn into its surface first, so
    // the caller must paste that same index; the callers below pass one frameFor result to both.
    const DrawnBitmap& bitmap = set.at(id);
    if (bitmap.frames != nullptr) bitmap.frames->drawFrame(frame);
    return bitmap.surface.get();
}

void pasteMeters(cairo_surface_t* panel, const BitmapSet& set) {
    ContextPtr cr = makeContext(panel);
    // The strip must already be in the set: the front group adds it before calling this.
    cairo_surface_t* meterStrip = withFrame(set, bitmap::MeterStandardScale, 2);
    pasteFrame(cr.get(), meterStrip, 2, front::kMeterLeft);
    pasteFrame(cr.get(), meterStrip, 2, front::kMeterRight);
}

// The backgrounds also show every control at its default, so the whole picture reads right
// wherever a control is not drawn over it.
void pasteFrontDefaults(cairo_surface_t* panel, const BitmapSet& strips,
                        cairo_surface_t* processStrip, bool withFat) {
    using namespace front;
    const auto strip = [&strips](int id, int frame = 0) { return withFrame(strips, id, frame); };
    ContextPtr cr = makeContext(panel);
    pasteFrame(cr.get(), strip(bitmap::MetersSwitch), 1, kMeters);
    pasteFrame(cr.get(), strip(bitmap::MeterTypeSwitch), 0, kMeterType);
    pasteFrame(cr.get(), strip(bitmap::DynamicsKnob, frameFor(0.0, kKnobFrames)),
               frameFor(0.0, kKnobFrames), kKnee);
    pasteFrame(cr.get(), strip(bitmap::DynamicsKnob, frameFor(1.0, kKnobFrames)),
               frameFor(1.0, kKnobFrames), kSpeed);
    pasteFrame(cr.get(), strip(bitmap::DynamicsKnob, frameFor(1.0, kKnobFrames)),
               frameFor(1.0, kKnobFrames), kMix);
    const int driveFrame = frameFor(0.5, kKnobFrames);
    // Example: frame 50 is at column 50 / 10 = 5 and row 50 % 10 = 0, so the source is the top
    // cell of the sixth column.
    copyRegion(cr.get(), strip(bitmap::DriveKnob, driveFrame),
               PixelRect{(driveFrame / kDriveRowsPerColumn) * kDrive.width(),
                         (driveFrame % kDriveRowsPerColumn) * kDrive.height(),
                         (driveFrame / kDriveRowsPerColumn + 1) * kDrive.width(),
                         (driveFrame % kDriveRowsPerColumn + 1) * kDrive.height()},
               kDrive.left, kDrive.top);
    pasteFrame(cr.get(), strip(bitmap::HighFreqKnob, frameFor(1.0, kKnobFrames)),
               frameFor(1.0, kKnobFrames), kHighFreq);
    pasteFrame(cr.get(), strip(bitmap::LowFreqKnob, frameFor(0.5, kKnobFrames)),
               frameFor(0.5, kKnobFrames), kLowFreq);
    // All four level knobs paste from the one strip made at kHighAdjust.
    for (const PixelRect& place : {kHighAdjust, kLowAdjust, kOutput, kCeiling}) {
        pasteFrame(cr.get(), strip(bitmap::LevelKnob, frameFor(0.5, kKnobFrames)),
                   frameFor(0.5, kKnobFrames), place);
    }
    pasteFrame(cr.get(), strip(bitmap::ReleaseKnob, frameFor(0.5, kKnobFrames)),
               frameFor(0.5, kKnobFrames), kRelease);
    // The process toggle comes from the caller, so the classic panel can use its own.
    pasteFrame(cr.get(), processStrip, 1, kProcess);
    pasteFrame(cr.get(), strip(bitmap::ModeToggle), 0, kMode);
    pasteFrame(cr.get(), strip(bitmap::StereoLever), 3, kStereoLever);
    pasteFrame(cr.get(), strip(bitmap::LinkToggle), 1, kLink);
    // False for the classic panel, which gets no fat toggle pasted.
    if (withFat) pasteFrame(cr.get(), strip(bitmap::FatToggle), 0, kFat);
    pasteFrame(cr.get(), strip(bitmap::LongButton), 0, kLong);
    pasteFrame(cr.get(), strip(bitmap::AutoButton), 0, kAuto);
    pasteFrame(cr.get(), strip(bitmap::BrickwallButton), 1, kBrickwall);
    pasteFrame(cr.get(), strip(bitmap::OverLed), 0, kLedLeft);
    pasteFrame(cr.get(), strip(bitmap::OverLed), 0, kLedRight);
    // The read-out as it opens: +15.3 dB.
    constexpr int kOpeningGlyphs[] = {kGlyphPlus, 1, 5, kGlyphPoint, 3, kGlyphDecibel};
    // Six glyphs side by side: glyph i covers x from kReadout.left + 9i to kReadout.left + 9(i +
    // 1), 17 px tall.
    for (int i = 0; i < 6; ++i) {
        const PixelRect place{kReadout.left + i * kGlyphWidthPx, kReadout.top,
                              kReadout.left + (i + 1) * kGlyphWidthPx,
                              kReadout.top + kGlyphHeightPx};
        pasteFrame(cr.get(), strip(bitmap::ReadoutGlyphs), kOpeningGlyphs[i], place);
    }
    using namespace preset_bar;
    // Every id of an arrow shares one surface, so pasting from RecallAArrow and SaveBankArrow
    // covers all eight places.
    for (const PixelRect& place : {kLoadBank, kLoadPreset, kRecallA, kRecallB}) {
        pasteFrame(cr.get(), strip(bitmap::RecallAArrow), 0, place);
    }
    for (const PixelRect& place : {kSaveBank, kSavePreset, kStoreA, kStoreB}) {
        pasteFrame(cr.get(), strip(bitmap::SaveBankArrow), 0, place);
    }
    pasteFrame(cr.get(), strip(bitmap::PresetRocker), 0, kRocker);
}

}  // namespace

namespace {

// The strips and backgrounds of the front panel that the classic build shares; each bitmap
// drawn once.
void renderFrontGroup(BitmapSet& out) {
    SurfacePtr front = renderFrontPanel(PanelVariant::Main);

    // Front strips carry the panel under their first place. The over LEDs overlap the meters'
    // bottom row, so the meters go onto the panel first.
    using namespace front;
    out[bitmap::MeterStandardScale] = DrawnBitmap(meterFrameStrip(
        MeterScale::Standard, kMeterLeft.width(), kMeterLeft.height(), kMeterFrames));
    out[bitmap::MeterAlternateScale] = DrawnBitmap(meterFrameStrip(
        MeterScale::Alternate, kMeterLeft.width(), kMeterLeft.height(), kMeterFrames));
    // Done before the bare copy, so the knob strips' backgrounds include the meters.
    pasteMeters(front.get(), out);
    // The knob strips draw their frames later, over the panel as it is now (before the
    // defaults are pasted onto it): they keep a copy of it.
    const SharedSurface bare = copySurface(front.get());
    // cairo_surface_reference adds a reference, so the set's entry and bare both own the surface.
    out[kBareFrontPanel] = DrawnBitmap(SurfacePtr(cairo_surface_reference(bare.get())));
    // Switch and toggle strips are made from the live panel, which has the meters but not yet the
    // defaults pasted at the end.
    out[bitmap::MetersSwitch] = renderSlideSwitchStrip(front.get(), kMeters, kMetersWords);
    out[bitmap::MeterTypeSwitch] = renderSlideSwitchStrip(front.get(), kMeterType, kMeterTypeWords);
    out[bitmap::DynamicsKnob] =
        DrawnBitmap(knobFrameStrip(bare, kKnee, kKnobFrames, knob_looks::kDynamics));
    out[bitmap::DriveKnob] = DrawnBitmap(
        gridKnobFrames(bare, kDrive, kKnobFrames, kDriveRowsPerColumn, kDriveColumns,
                       knob_looks::kDrive, kDriveNumbers, std::size(kDriveNumbers)));
    out[bitmap::HighFreqKnob] =
        DrawnBitmap(knobFrameStrip(bare, kHighFreq, kKnobFrames, knob_looks::kFrequency));
    out[bitmap::LowFreqKnob] =
        DrawnBitmap(knobFrameStrip(bare, kLowFreq, kKnobFrames, knob_looks::kFrequency));
    out[bitmap::LevelKnob] =
        DrawnBitmap(knobFrameStrip(bare, kHighAdjust, kKnobFrames, knob_looks::kLevel));
    out[bitmap::ProcessToggle] =
        renderToggleStrip(front.get(), kProcess, ToggleLook{palette::kLampGreen, "", ""});
    out[bitmap::ModeToggle] =
        renderToggleStrip(front.get(), kMode, ToggleLook{palette::kLampAmber, "SINGLE", "MULTI"});
    out[bitmap::StereoLever] = renderLeverStrip(front.get(), kStereoLever);
    out[bitmap::LinkToggle] =
        renderToggleStrip(front.get(), kLink, ToggleLook{palette::kLampAmber, "", ""});
    out[bitmap::ReadoutGlyphs] = renderGlyphStrip(kGlyphWidthPx, kGlyphHeightPx);
    out[bitmap::ReleaseKnob] =
        DrawnBitmap(knobFrameStrip(bare, kRelease, kKnobFrames, knob_looks::kRelease));
    out[bitmap::OverLed] = renderLedStrip(front.get(), kLedLeft, kLedFrames);
    out[bitmap::FatToggle] =
        renderToggleStrip(front.get(), kFat, ToggleLook{palette::kLampAmber, "", ""});
    out[bitmap::LongButton] = renderRoundButtonStrip(front.get(), kLong, palette::kLampAmber);
    out[bitmap::AutoButton] = renderRoundButtonStrip(front.get(), kAuto, palette::kLampAmber);
    out[bitmap::BrickwallButton] =
        renderRoundButtonStrip(front.get(), kBrickwall, palette::kLampRed);

    // The preset bar's arrows are the same picture under several ids: one surface each.
    SurfacePtr recallArrow =
        renderArrowStrip(palette::kArrowGreen, ArrowPointing::Up, kPresetButtonWidthPx,
                         kPresetFrameHeightPx, kPresetArrowFrames);
    SurfacePtr storeArrow =
        renderArrowStrip(palette::kArrowRed, ArrowPointing::Down, kPresetButtonWidthPx,
                         kPresetFrameHeightPx, kPresetArrowFrames);
    for (int id : {bitmap::RecallAArrow, bitmap::RecallBArrow, bitmap::LoadBankArrow,
                   bitmap::LoadPresetArrow})
        out[id] = SurfacePtr(cairo_surface_reference(recallArrow.get()));
    for (int id : {bitmap::SaveBankArrow, bitmap::StoreAArrow, bitmap::StoreBArrow,
                   bitmap::SavePresetArrow})
        out[id] = SurfacePtr(cairo_surface_reference(storeArrow.get()));
    out[bitmap::PresetRocker] =
        renderRockerStrip(kRockerWidthPx, kPresetFrameHeightPx, kRockerFrames);

    // Last, since it draws from the strips above, ProcessToggle among them, onto the panel they
    // were made from; the panel then moves into the set.
    pasteFrontDefaults(front.get(), out, out.at(bitmap::ProcessToggle).surface.get(), true);
    out[bitmap::FrontBackground] = std::move(front);
}

// Needs the front group: its strips show the defaults on the classic panel.
void renderClassicGroup(BitmapSet& out) {
    SurfacePtr classicFront = renderFrontPanel(PanelVariant::Classic);
    // Uses the front group's strips already in the set, pasting their frames onto the classic
    // panel.
    pasteMeters(classicFront.get(), out);
    SurfacePtr classicProcess = renderToggleStrip(classicFront.get(), front::kProcess,
                                                  ToggleLook{palette::kLampRed, "", ""});
    pasteFrontDefaults(classicFront.get(), out, classicProcess.get(), false);
    out[bitmap::ClassicFrontBackground] = std::move(classicFront);
    out[bitmap::ClassicProcessToggle] = std::move(classicProcess);
}

void renderRearGroup(BitmapSet& out) {
    SurfacePtr rear = renderRearPanel();
    const SharedSurface bare = copySurface(rear.get());
    out[kBareRearPanel] = DrawnBitmap(SurfacePtr(cairo_surface_reference(bare.get())));
    // The rear knob strip has 51 frames, made at rear::kLowSat.knob and used for every rear and
    // strip knob below.
    auto rearKnob = knobFrameStrip(bare, rear::kLowSat.knob, kRearKnobFrames, knob_looks::kRear);
    // Built from the panel before any knob is pasted on it.
    SurfacePtr knobMode = renderSlideSwitchStrip(rear.get(), rear::kKnobMode, kKnobModeWords);
    {
        // Scoped so the context is released before rear is moved into the set.
        ContextPtr cr = makeContext(rear.get());
        for (const layout::ControlPlace& row : layout::kRearPanelMain) {
            if (row.kind != layout::Kind::RearKnob && row.kind != layout::Kind::StripKnob)
                continue;
            // Example: a default of 0.5 gives frame 25 of 51. The frame is drawn right before
            // pasting, as withFrame does for the front strips.
            const int frame = frameFor(row.defaultValue, kRearKnobFrames);
            rearKnob->drawFrame(frame);
            pasteFrame(cr.get(), rearKnob->surface(), frame, row.rect);
        }
        pasteFrame(cr.get(), knobMode.get(), 0, rear::kKnobMode);
    }
    out[bitmap::RearBackground] = std::move(rear);
    out[bitmap::RearKnob] = DrawnBitmap(std::move(rearKnob));
    out[bitmap::KnobModeSwitch] = std::move(knobMode);
}

}  // namespace

void renderBitmapGroupOf(int id, BitmapSet& out) {
    // An id already present returns at once; for the classic ids the front group is rendered only
    // if its background is missing.
    if (out.contains(id)) return;
    switch (id) {
        case bitmap::ClassicFrontBackground:
        case bitmap::ClassicProcessToggle:
            if (!out.contains(bitmap::FrontBackground)) renderFrontGroup(out);
            renderClassicGroup(out);
            return;
        case bitmap::RearBackground:
        case bitmap::RearKnob:
        case bitmap::KnobModeSwitch:
            renderRearGroup(out);
            return;
        case bitmap::NamePlateMain:
            // Name plates are 130 by 58 px and the badge 88 by 22; each is one bitmap outside any
            // group.
            out[id] = renderNamePlate("Calorvane2", 130, 58);
            return;
        case bitmap::NamePlateClassic:
            out[id] = renderNamePlate("Calorvane", 130, 58);
            return;
        case bitmap::MakerBadge:
            out[id] = renderMakerBadge(88, 22);
            return;
        // Any other id renders the whole front group.
        default:
            renderFrontGroup(out);
            return;
    }
}

}  // namespace calorvane::art
