// The effect's editor off-screen: what it shows, what it tells the host, and how it follows
// the effect.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "editor_fixture.h"
#include "effect/model/formatters.h"
#include "effect/editor/anim_knob3.h"
#include "effect/editor/counter.h"
#include "effect/editor/counter_glyphs.h"
#include "effect/editor/film_strip.h"
#include "effect/editor/movie_led.h"
#include "effect/editor/movie_meter.h"
#include "effect/editor/my_text_edit.h"
#include "effect/model/parameter_table.h"
#include "widgets/param_display.h"

using namespace editor_test;
namespace layout = calorvane::layout;
namespace tag = calorvane::layout::tag;
using layout::Kind;

namespace {

// Each rectangle is computed at compile time from the layout by parameter or tag and control kind;
// the tests click inside these areas and compare the window's pixels there. The switch rectangles
// come from the front and rear layouts respectively.
constexpr layout::PixelRect kDrive = layout::frontRect(Param::Drive, Kind::GridKnob);
constexpr layout::PixelRect kKnee = layout::frontRect(Param::Knee, Kind::StripKnob);
constexpr layout::PixelRect kLever = layout::frontRect(tag::StereoMode, Kind::Lever);
constexpr layout::PixelRect kFrontSwitch =
    layout::frontRect(tag::FrontPanelSwitch, Kind::PanelSwitch);
constexpr layout::PixelRect kRearSwitch = layout::rearRect(tag::RearPanelSwitch, Kind::PanelSwitch);
constexpr layout::PixelRect kReadout = layout::frontRect(tag::Readout, Kind::Readout);

// True when the area of the picture at `place` shows the bitmap's part at (sourceX, sourceY).
::testing::AssertionResult showsBitmapPart(const platform::Image& shown,
                                           const layout::PixelRect& place, int bitmapId,
                                           int sourceX, int sourceY) {
    // The reference art is rendered fresh through the fixture's bitmapPicture; an empty image
    // fails at once and names the bitmap id, rather than comparing against nothing.
    const platform::Image bitmap = bitmapPicture(bitmapId);
    if (bitmap.empty()) return ::testing::AssertionFailure() << "bitmap " << bitmapId;
    int differing = 0;
    // Only every third pixel in each direction is compared, so a 30 by 30 area checks 100 pixels.
    // Offset (x, y) inside `place` is matched against (sourceX + x, sourceY + y) in the bitmap,
    // and every mismatch is counted.
    for (int y = 0; y < place.height(); y += 3)
        for (int x = 0; x < place.width(); x += 3)
            if (!(shown.pixel(place.left + x, place.top + y) ==
                  bitmap.pixel(sourceX + x, sourceY + y)))
                ++differing;
    // The area passes only when no sampled pixel differs; otherwise the failure reports how many
    // differed.
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " sampled pixels differ";
}

::testing::AssertionResult showsKnobFrame(const platform::Image& shown,
                                          const layout::PixelRect& place, int bitmapId,
                                          float value) {
    // Knob strips are stacked vertically with one frame per control height. The frame index that
    // knobFrame picks for `value` is multiplied by that height to give the source row, and the
    // column is always 0.
    return showsBitmapPart(shown, place, bitmapId, 0,
                           knobFrame(value, layout::kKnobFrames, place.height()) * place.height());
}

::testing::AssertionResult showsDriveAt(const platform::Image& shown, float value) {
    // Drive is drawn from a grid strip rather than a single column, so gridKnobSource yields both
    // x and y of the frame for `value`.
    const StripPoint source = gridKnobSource(value, layout::kKnobFrames, kDrive.width(),
                                             kDrive.height(), 10 * kDrive.height());
    return showsBitmapPart(shown, kDrive, layout::bitmap::DriveKnob, source.x, source.y);
}

// The readout's six glyph codes are copied into one CounterGlyphs, so a whole reading compares in
// a single EXPECT_EQ.
CounterGlyphs glyphsOf(CCounter* readout) {
    CounterGlyphs codes{};
    for (std::size_t i = 0; i < 6; ++i) codes[i] = readout->glyphCodes()[i];
    return codes;
}

// The loop runs twice, so the rectangle is checked before the first open and again after a close,
// and both times it is 450 by 460 at the origin.
TEST_F(EditorFixture, AnnouncesItsRectangleBeforeOpenAndAfterClose) {
    EXPECT_TRUE(effect->getAeffect()->flags & effFlagsHasEditor);
    for (int round = 0; round < 2; ++round) {
        ERect* rect = nullptr;
        // effEditGetRect must answer 1 and fill in the pointer it is given.
        ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->right, 450);
        EXPECT_EQ(rect->bottom, 460);
        open();
        dispatch(effEditClose);
        // After close the frame and its controls are gone, so lookups return null.
        EXPECT_EQ(editor->getFrame(), nullptr);
        EXPECT_EQ(editor->getControl(Param::Drive), nullptr);
    }
}

// Values are set before open, so the editor has to read them from the effect while it builds its
// controls.
TEST_F(EditorFixture, OpensWithEveryControlAtTheEffectsValue) {
    effect->setParameter(Param::Drive, 0.8f);
    effect->setParameter(Param::Knee, 0.3f);
    effect->setParameter(Param::Process, 0.0f);
    effect->setParameter(Param::Meters, 0.5f);
    effect->setParameter(Param::LowSat, 0.25f);
    effect->setParameter(Param::VuIntegr, 0.75f);
    open();

    // Every listed parameter needs a control, and that control's value must equal the effect's
    // normalized value.
    for (int index :
         {Param::Process,   Param::Mode,      Param::Link,       Param::Drive,     Param::Knee,
          Param::Speed,     Param::Release,   Param::HighAdjust, Param::LowAdjust, Param::HighFreq,
          Param::LowFreq,   Param::Mix,       Param::Ceiling,    Param::Output,    Param::LowSat,
          Param::MidSat,    Param::HighSat,   Param::LowRel,     Param::MidRel,    Param::HighRel,
          Param::Meters,    Param::MeterType, Param::FineTune,   Param::FAT,       Param::Long,
          Param::Auto,      Param::Brickwall, Param::VuIntegr,   Param::VuRefer,   Param::PpmIntegr,
          Param::PpmReturn, Param::OverIndic, Param::KnobMode}) {
        ASSERT_NE(editor->getControl(index), nullptr) << index;
        EXPECT_FLOAT_EQ(editor->getControl(index)->getValue(), effect->getParameter(index))
            << index;
    }
    // The lever is found by its layout tag, not a parameter index, but it still mirrors
    // Param::StereoMode.
    EXPECT_FLOAT_EQ(editor->getControl(tag::StereoMode)->getValue(),
                    effect->getParameter(Param::StereoMode));
    // Value displays compare against getParameterValue, the plain value, not the normalized one.
    EXPECT_FLOAT_EQ(editor->getValueDisplay(Param::VuIntegr)->getValue(),
                    effect->getParameterValue(Param::VuIntegr));
    EXPECT_FLOAT_EQ(editor->getLatencyDisplay(true)->getValue(), effect->latencySamples());
    EXPECT_TRUE(editor->isFrontPanelShown());
    // Opening the editor turns metering on; closing it, checked below, turns it off again.
    EXPECT_EQ(effect->meters().meterEnabled.load(), 1);

    // The window shows it: two knobs at their values, and the read-out's opening +15.3 dB.
    EXPECT_TRUE(showsDriveAt(picture(), 0.8f));
    EXPECT_TRUE(showsKnobFrame(picture(), kKnee, layout::bitmap::DynamicsKnob, 0.3f));
    // The opening reading +15.3 dB as glyph codes: plus, 1, 5, point, 3, decibel.
    const CounterGlyphs opening{GlyphPlus, 1, 5, GlyphPoint, 3, GlyphDecibel};
    EXPECT_EQ(glyphsOf(editor->getReadout()), opening);
    for (std::size_t i = 0; i < 6; ++i) {
        // Glyph cells are 9 pixels wide from the readout's left edge. Each code selects a 17 pixel
        // row of the glyph bitmap; for example, cell 1 showing code 1 spans left+9 to left+18 and
        // is compared with source row 17.
        const layout::PixelRect glyph{kReadout.left + 9 * static_cast<int>(i), kReadout.top,
                                      kReadout.left + 9 * static_cast<int>(i) + 9, kReadout.bottom};
        EXPECT_TRUE(
            showsBitmapPart(picture(), glyph, layout::bitmap::ReadoutGlyphs, 0, opening[i] * 17))
            << "glyph " << i;
    }

    dispatch(effEditClose);
    EXPECT_EQ(effect->meters().meterEnabled.load(), 0);
}

TEST_F(EditorFixture, HostAutomationMovesTheKnobAndTheReadoutAtTheNextIdle) {
    open();
    // setParameter only records the value; the knob is redrawn on the next idle.
    effect->setParameter(Param::Drive, 0.75f);  // as the host's automation does
    EXPECT_FALSE(showsDriveAt(picture(), 0.75f)) << "nothing is drawn from setParameter";
    idle();
    EXPECT_FLOAT_EQ(editor->getControl(Param::Drive)->getValue(), 0.75f);
    EXPECT_TRUE(showsDriveAt(picture(), 0.75f));
    EXPECT_EQ(editor->getReadout()->getUnit(), UnitDecibel);
    EXPECT_FLOAT_EQ(editor->getReadout()->getValue(), effect->getParameterValue(Param::Drive));
    // Drive at 0.75 reads 12 dB, the same mapping the value-entry cases use.
    EXPECT_EQ(glyphsOf(editor->getReadout()), counterGlyphs(12.0f, UnitDecibel));
    // A change that came from the host produces no automate or edit brackets back to it.
    EXPECT_TRUE(hostCalls().empty()) << "the host's own change is not sent back";

    // Reopened, the editor shows the value it missed while closed.
    dispatch(effEditClose);
    // This change happens while the editor is closed, so only the fresh open can show it.
    effect->setParameter(Param::Drive, 0.25f);
    open();
    EXPECT_TRUE(showsDriveAt(picture(), 0.25f));
}

TEST_F(EditorFixture, LeverAutomatesMonoStereoAndLeftRightNeverItself) {
    open();
    // The left zone of the lever, held and released there.
    const int x = kLever.left + 4;
    const int y = static_cast<int>(kLever.centreY());
    press(x, y, VSTGUI::kLButton, {{x, y, VSTGUI::kLButton}});
    ASSERT_FALSE(hostCalls().empty());
    // The lever's own parameter is never reported; only the two it drives are.
    for (const HostCall& call : hostCalls()) EXPECT_NE(call.index, Param::StereoMode);
    // The values are read after the press, so the pattern checks the order of the brackets and
    // that the host saw the effect's current values.
    const std::vector<HostCall> expected = {
        {audioMasterBeginEdit, Param::MonoStereo, 0},
        {audioMasterBeginEdit, Param::LR, 0},
        {audioMasterAutomate, Param::MonoStereo, effect->getParameter(Param::MonoStereo)},
        {audioMasterAutomate, Param::LR, effect->getParameter(Param::LR)},
        {audioMasterEndEdit, Param::MonoStereo, 0},
        {audioMasterEndEdit, Param::LR, 0},
    };
    // The lever reports its position on the press and again while held there: each report
    // is one complete pair of edits.
    ASSERT_EQ(hostCalls().size() % expected.size(), 0u);
    // The recorded calls are cut into chunks of six, and every chunk has to equal the same
    // expected pattern.
    for (std::size_t at = 0; at < hostCalls().size(); at += expected.size())
        EXPECT_EQ(
            std::vector<HostCall>(hostCalls().begin() + static_cast<long>(at),
                                  hostCalls().begin() + static_cast<long>(at + expected.size())),
            expected);
    // The left zone leaves MonoStereo at 0 and LR at the middle, 0.5.
    EXPECT_FLOAT_EQ(effect->getParameter(Param::MonoStereo), 0.0f);
    EXPECT_FLOAT_EQ(effect->getParameter(Param::LR), 0.5f);
}

TEST_F(EditorFixture, SwitchesAndKnobsOfTheFrontAutomateTheHost) {
    open();
    // The toggle must flip Link, and then send exactly one begin, automate and end bracket
    // carrying the new value.
    const float before = effect->getParameter(Param::Link);
    clickCentre(layout::frontRect(Param::Link, Kind::Toggle));
    EXPECT_NE(effect->getParameter(Param::Link), before);
    const std::vector<HostCall> expected = {
        {audioMasterBeginEdit, Param::Link, 0},
        {audioMasterAutomate, Param::Link, effect->getParameter(Param::Link)},
        {audioMasterEndEdit, Param::Link, 0}};
    EXPECT_EQ(hostCalls(), expected);
}

// The classic build's editor: its own art, no FAT switch, and the host hears its indices.
TEST_F(EditorFixture, ClassicEditorShowsItsArtAndSpeaksItsIndices) {
    // The assignment destroys the default effect and builds the classic variant. Its editor has to
    // be attached and looked up again, because the fixture's pointer belonged to the old effect.
    effect = std::make_unique<Calorvane>(recordingHost, model::kClassicVariant);
    attachEditor(*effect);
    editor = static_cast<CalorvaneEditor*>(effect->getEditor());
    open();
    // The classic build has no FAT control at all.
    EXPECT_EQ(editor->getControl(Param::FAT), nullptr);
    const layout::PixelRect fat = layout::frontRect(Param::FAT, Kind::Toggle);
    // At FAT's position the picture matches the classic background at the same coordinates and not
    // the default front background, so the classic art is what is actually drawn.
    EXPECT_TRUE(showsBitmapPart(picture(), fat, layout::bitmap::ClassicFrontBackground, fat.left, fat.top))
        << "the classic background shows where FAT would be";
    EXPECT_FALSE(showsBitmapPart(picture(), fat, layout::bitmap::FrontBackground, fat.left, fat.top));
    const layout::PixelRect process = layout::frontRect(Param::Process, Kind::Toggle);
    // A source row of one control height is the strip's second frame, the on state of Process.
    EXPECT_TRUE(showsBitmapPart(picture(), process, layout::bitmap::ClassicProcessToggle, 0, process.height()))
        << "Process on, from the classic strip";

    clickCentre(layout::frontRect(Param::Long, Kind::Toggle));
    // In the classic build, Long reaches the host as index 32, both in the effect and in the
    // recorded calls.
    EXPECT_EQ(effect->getParameter(32), 1.0f);
    const std::vector<HostCall> expected = {
        {audioMasterBeginEdit, 32, 0}, {audioMasterAutomate, 32, 1.0f}, {audioMasterEndEdit, 32, 0}};
    EXPECT_EQ(hostCalls(), expected);

    // A host change at a classic index moves the control; the panel switch index swaps panels.
    effect->setParameter(34, 0);  // Brickwall
    // The classic index 34 lands on Brickwall, and the control follows it at the next idle.
    idle();
    EXPECT_EQ(editor->getControl(Param::Brickwall)->getValue(), 0);
    hostCalls().clear();
    clickCentre(kFrontSwitch);
    idle();
    EXPECT_FALSE(editor->isFrontPanelShown());
    // Classic index 61 is the panel switch; setting it to 1 brings back the front panel. None of
    // the swaps, by click or by host, is reported to the host.
    effect->setParameter(61, 1);
    idle();
    EXPECT_TRUE(editor->isFrontPanelShown());
    EXPECT_TRUE(hostCalls().empty());
}

TEST_F(EditorFixture, PanelSwapAndRearPanelChangesAreNotAutomated) {
    open();
    clickCentre(kFrontSwitch);
    idle();
    EXPECT_FALSE(editor->isFrontPanelShown());
    // The top-left 40 by 40 pixels match the rear background, so the swap is drawn and not only
    // recorded.
    EXPECT_TRUE(showsBitmapPart(picture(), {0, 0, 40, 40}, layout::bitmap::RearBackground, 0, 0));

    // Knob mode switch and a drag of the VU integration knob.
    const layout::PixelRect knobMode = layout::rearRect(Param::KnobMode, Kind::StockSlideSwitch);
    // Pressing 3 pixels above the slide switch's bottom sets KnobMode to 1. That changes the
    // global knob mode, which the fixture's SetUp resets to circular before every test.
    press(static_cast<int>(knobMode.centreX()), knobMode.bottom - 3);
    const layout::PixelRect vu = layout::rearRect(Param::VuIntegr, Kind::RearKnob);
    const int x = static_cast<int>(vu.centreX());
    const int y = static_cast<int>(vu.centreY());
    const float vuBefore = effect->getParameter(Param::VuIntegr);
    // Dragging up by 10 and then 30 pixels from the knob's centre has to move VuIntegr.
    press(x, y, VSTGUI::kLButton, {{x, y - 10, VSTGUI::kLButton}, {x, y - 30, VSTGUI::kLButton}});
    idle();
    EXPECT_NE(effect->getParameter(Param::VuIntegr), vuBefore);
    EXPECT_FLOAT_EQ(effect->getParameter(Param::KnobMode), 1.0f);
    EXPECT_EQ(VSTGUI::CFrame::editorKnobMode(), VSTGUI::kLinearMode) << "knobs now drag linearly";
    EXPECT_TRUE(hostCalls().empty())
        << hostCalls().size() << " host calls, first index " << hostCalls().front().index;
    EXPECT_FLOAT_EQ(editor->getValueDisplay(Param::VuIntegr)->getValue(),
                    effect->getParameterValue(Param::VuIntegr));

    // Double-clicking a knob does nothing while the rear panel is shown.
    editor->beginValueEntry(Param::Drive);
    EXPECT_FALSE(editor->getValueEntry()->isEditing());

    clickCentre(kRearSwitch);
    idle();
    EXPECT_TRUE(editor->isFrontPanelShown());
    // Back on the front panel, Drive is redrawn at the effect's current value.
    EXPECT_TRUE(showsDriveAt(picture(), effect->getParameter(Param::Drive)));
}

TEST_F(EditorFixture, MetersFollowTheEffectOnlyOnTheFrontPanel) {
    open();
    // These fields are shared by the effect and the editor; the test writes them directly as the
    // audio side would.
    MeterFields& fields = effect->meters();
    fields.meterL.store(1.0f);
    fields.meterR.store(0.1f);
    fields.overL.store(1.0f);
    idle();
    EXPECT_FLOAT_EQ(editor->getMeter(0)->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(editor->getMeter(1)->getValue(), 0.1f);
    // The idle consumes the over flag by resetting it to 0 after reading it.
    EXPECT_EQ(fields.overL.load(), 0.0f) << "the editor takes the over flag";
    idle();
    // The LED shows a lit frame by the following idle, and only on the side whose flag was set.
    EXPECT_GT(editor->getLed(0)->lastFrame(), 0) << "the left LED lit";
    EXPECT_EQ(editor->getLed(1)->lastFrame(), 0);

    // Clicking either LED clears both.
    clickCentre(layout::frontRect(tag::LedRight, Kind::OverLed));
    idle();
    EXPECT_EQ(editor->getLed(0)->lastFrame(), 0);

    // Behind the rear panel the needles stay and the over flags are left for later.
    clickCentre(kFrontSwitch);
    idle();
    fields.meterL.store(0.3f);
    fields.overR.store(1.0f);
    idle(3);
    EXPECT_FLOAT_EQ(editor->getMeter(0)->getValue(), 1.0f);
    EXPECT_EQ(fields.overR.load(), 1.0f);
}

TEST_F(EditorFixture, MeterClickTogglesTheScaleOfBothWithoutAutomation) {
    open();
    const int before = editor->getMeter(0)->getScaleMode();
    // A click on the left meter toggles the scale of both meters. The new mode is kept in
    // MeterScale through switchOf, and nothing is sent to the host.
    clickCentre(layout::frontRect(Param::MeterScale, Kind::Meter, 0));
    idle();
    EXPECT_NE(editor->getMeter(0)->getScaleMode(), before);
    EXPECT_EQ(editor->getMeter(1)->getScaleMode(), editor->getMeter(0)->getScaleMode());
    EXPECT_EQ(model::switchOf(effect->getParameter(Param::MeterScale)),
              editor->getMeter(0)->getScaleMode());
    EXPECT_TRUE(hostCalls().empty());
}

TEST_F(EditorFixture, SuspendRestsTheMetersAndResumeShowsTheLatency) {
    open();
    effect->meters().meterL.store(0.7f);
    effect->meters().overL.store(1.0f);
    idle(2);
    // Gain reduction rests at the reference, the other positions at the bottom.
    for (const auto& [meters, rest] : {std::pair{0.5f, 1.0f}, std::pair{0.0f, 0.0f}}) {
        effect->setParameter(Param::Meters, meters);
        effect->meters().meterL.store(0.0f);
        effect->meters().meterR.store(0.0f);
        // A value of 0 suspends; the resume further down passes 1.
        dispatch(effMainsChanged, 0, 0);  // suspend
        idle();
        EXPECT_FLOAT_EQ(editor->getMeter(0)->getValue(), rest) << meters;
        EXPECT_FLOAT_EQ(editor->getMeter(1)->getValue(), rest) << meters;
        EXPECT_EQ(editor->getLed(0)->lastFrame(), 0);
    }
    // The resume happens at a new sample rate, so both latency displays have to pick up values
    // recomputed for 96000.
    effect->setSampleRate(96000);
    dispatch(effMainsChanged, 0, 1);
    idle();
    EXPECT_FLOAT_EQ(editor->getLatencyDisplay(false)->getValue(), effect->latencyMs());
    EXPECT_FLOAT_EQ(editor->getLatencyDisplay(true)->getValue(), effect->latencySamples());
    // The samples display's text must equal formatSamples for the same latency, written into a 256
    // byte buffer.
    EXPECT_EQ(editor->getLatencyDisplay(true)->valueText(), [&] {
        char text[256];
        formatSamples(effect->latencySamples(), text);
        return std::string(text);
    }());
}

// The test implies a hover check every nine idles: the knob is found within nine idles, and the
// readout blanks on the eleventh check with nothing under the pointer.
TEST_F(EditorFixture, HoverShowsTheKnobValueAndBlanksAfterElevenMisses) {
    open();
    // The opening read-out stays until the first check finds a knob.
    pointAt(static_cast<int>(kKnee.centreX()), static_cast<int>(kKnee.centreY()));
    int idles = 0;
    // The loop is capped at 20 idles so that a missing check fails the expectation below instead
    // of hanging.
    while (editor->getReadout()->getUnit() != UnitPercent && idles < 20) {
        idle();
        ++idles;
    }
    EXPECT_LE(idles, 9);
    EXPECT_FLOAT_EQ(editor->getReadout()->getValue(), effect->getParameterValue(Param::Knee));

    // A switch keeps the last value shown.
    const layout::PixelRect process = layout::frontRect(Param::Process, Kind::Toggle);
    pointAt(static_cast<int>(process.centreX()), static_cast<int>(process.centreY()));
    // Twelve checks over the Process switch keep the Knee percentage shown.
    idle(9 * 12);
    EXPECT_EQ(editor->getReadout()->getUnit(), UnitPercent);

    // Nothing under the mouse: blank after eleven checks of nine idles, not before.
    pointAt(10, 150);
    // Ten checks, or 90 idles, over empty space are not enough to blank the readout; nine more
    // idles make the eleventh check, which clears the unit and sets the value to 0.
    idle(9 * 10);
    EXPECT_EQ(editor->getReadout()->getUnit(), UnitPercent);
    idle(9);
    EXPECT_EQ(editor->getReadout()->getUnit(), UnitNone);
    EXPECT_FLOAT_EQ(editor->getReadout()->getValue(), 0.0f);
}

// Each case is one typed entry: the target parameter, its keystrokes, the FineTune setting in
// force and the normalized value expected afterwards.
struct EntryCase {
    int index;
    const char* typed;
    float fineTune;  // normalized FineTune
    float expected;  // normalized result
};

TEST_F(EditorFixture, ValueEntryMapsTypedNumbersThroughTheParameterTable) {
    open();
    // At FineTune 1, Drive maps -24..24 dB linearly onto 0..1, so 12 gives 0.75, and -24 and 99
    // clamp to 0 and 1. At FineTune 2/3, typing 6 also gives 0.75.
    const EntryCase cases[] = {
        {Param::Drive, "12", 1.0f, 0.75f},     {Param::Drive, "-24", 1.0f, 0.0f},
        {Param::Drive, "6", 2.0f / 3, 0.75f},  {Param::Drive, "99", 1.0f, 1.0f},
        {Param::Knee, "25", 1.0f, 0.25f},      {Param::Mix, "100", 1.0f, 1.0f},
        {Param::Release, "1", 1.0f, 0.5f},     {Param::HighFreq, "4000", 1.0f, 0.5f},
        {Param::LowFreq, "100", 1.0f, 0.5f},   {Param::LowFreq, "0", 1.0f, 0.0f},
        {Param::HighAdjust, "6", 1.0f, 0.75f}, {Param::Ceiling, "-12", 1.0f, 0.0f},
        {Param::Output, "abc", 1.0f, 0.5f},
    };
    for (const EntryCase& c : cases) {
        // FineTune is set before each entry because it changes how the typed number maps, as the
        // two Drive cases typed 12 and 6 show.
        effect->setParameter(Param::FineTune, c.fineTune);
        editor->beginValueEntry(c.index);
        ASSERT_TRUE(editor->getValueEntry()->isEditing()) << c.index;
        for (const char* key = c.typed; *key != 0; ++key) typeKey(*key);
        // Return commits the entry, which must close the field and end with an automate call for
        // that same index.
        typeKey(0, platform::kKeyReturn);
        EXPECT_FALSE(editor->getValueEntry()->isEditing());
        EXPECT_NEAR(effect->getParameter(c.index), c.expected, 1e-5) << c.index << " " << c.typed;
        ASSERT_FALSE(hostCalls().empty());
        EXPECT_EQ(hostCalls().back().opcode, audioMasterAutomate);
        EXPECT_EQ(hostCalls().back().index, c.index);
    }
}

TEST_F(EditorFixture, DoubleClickOnDriveTypesAValueThroughTheKeyboard) {
    effect->setParameter(Param::Drive, 0.5f);
    effect->setParameter(Param::FineTune, 1.0f);
    open();
    const int x = static_cast<int>(kDrive.centreX());
    const int y = static_cast<int>(kDrive.centreY());
    // Two presses 50 ticks apart count as a double click and open value entry on Drive.
    press(x, y);
    window->advanceTicks(50);
    press(x, y);
    CMyTextEdit* entry = editor->getValueEntry();
    ASSERT_TRUE(entry->isEditing());
    // Drive at 0.5 reads 0.00, the middle of the -24..24 dB range.
    EXPECT_EQ(entry->typedText(), "0.00");
    // The field holds the keyboard focus itself while editing, and gives it back after Return.
    EXPECT_TRUE(window->keyboardFocus) << "the field takes the keyboard itself";
    typeKey('1');
    typeKey('2');
    typeKey(0, platform::kKeyReturn);
    EXPECT_FLOAT_EQ(effect->getParameter(Param::Drive), 0.75f);
    EXPECT_FALSE(entry->isEditing());
    EXPECT_FALSE(window->keyboardFocus);
    idle();
    EXPECT_TRUE(showsDriveAt(picture(), 0.75f));

    // A click elsewhere enters what was typed, too.
    press(x, y);
    window->advanceTicks(50);
    press(x, y);
    ASSERT_TRUE(entry->isEditing());
    typeKey('-');
    typeKey('6');
    // A press outside the field commits the typed -6, which maps to 18/48 = 0.375.
    press(10, 150);
    EXPECT_FLOAT_EQ(effect->getParameter(Param::Drive), 0.375f);
}

TEST_F(EditorFixture, ASecondOpenWithoutCloseStartsAfresh) {
    // A second open without a close has to rebuild the editor, back on the front panel and
    // following the effect.
    open();
    open();
    EXPECT_TRUE(editor->isFrontPanelShown());
    effect->setParameter(Param::Knee, 0.9f);
    idle();
    EXPECT_FLOAT_EQ(editor->getControl(Param::Knee)->getValue(), 0.9f);
    // Both closes and the idle while closed must run without touching the editor.
    dispatch(effEditClose);
    dispatch(effEditClose);
    effect->setParameter(Param::Knee, 0.1f);  // closed: nothing happens
    dispatch(effEditIdle);
}

TEST_F(EditorFixture, SetParameterFromAnotherThreadWhileIdleRuns) {
    open();
    std::atomic<bool> done{false};
    // The worker sets Drive and Knee 2001 times each while the main thread keeps idling. The last
    // values are 2000 % 101 / 100 = 0.81 for Drive and 2000 % 51 / 50 = 0.22 for Knee.
    std::thread automation([&] {
        for (int i = 0; i <= 2000; ++i) {
            effect->setParameter(Param::Drive, static_cast<float>(i % 101) / 100.0f);
            effect->setParameter(Param::Knee, static_cast<float>(i % 51) / 50.0f);
        }
        done = true;
    });
    while (!done) idle();
    automation.join();
    // After the join, one more idle is needed so the controls and the picture catch the final
    // values.
    idle();
    EXPECT_FLOAT_EQ(editor->getControl(Param::Drive)->getValue(),
                    effect->getParameter(Param::Drive));
    EXPECT_FLOAT_EQ(editor->getControl(Param::Knee)->getValue(), effect->getParameter(Param::Knee));
    EXPECT_TRUE(showsDriveAt(picture(), effect->getParameter(Param::Drive)));
}

}  // namespace
