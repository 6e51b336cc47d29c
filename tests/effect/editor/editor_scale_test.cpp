// The editor at 100 to 300 %: where the factor comes from, what the host is told, and
// gestures that give the same values at every factor (test windows, no X server).
#include "effect/editor/editor_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "effect/core/global_settings.h"
#include "effect/editor/counter.h"
#include "effect/editor/counter_glyphs.h"
#include "effect/editor/my_text_edit.h"
#include "platform/display_scale.h"
#include "platform/settings_store.h"
#include "tests/effect/editor/editor_fixture.h"
#include "tests/support/scoped_variable.h"
#include "widgets/control.h"

namespace {

namespace layout = calorvane::layout;
using layout::Kind;
using Pointer = platform::TestWindow::PointerState;

// Packs four characters into one 32-bit code, the first character in the highest byte, so "ABCD"
// gives 0x41424344; the two codes passed to the vendor-specific call below are built this way.
VstInt32 fourCharacters(const char (&text)[5]) {
    return (text[0] << 24) | (text[1] << 16) | (text[2] << 8) | text[3];
}

// The text table shows how a user value is read. A number up to 3 is a factor and a larger one is
// a percent, so "2" and "200" both give 200. An optional "%" may follow, with or without a space.
// Values beyond the range are clamped, so "4" gives 300 and "0.5" gives 100. Anything else gives
// the nearest 25 % step, and a tie goes down: "112.5" gives 100, while "1.13" (113) gives 125. A
// result of 0 means no choice: zero, negatives, words, trailing junk, NaN and overflow all give 0.
TEST(EditorScaleSources, TextsAndDesktopValuesGiveTheNearestSupportedFactor) {
    const std::pair<const char*, int> texts[] = {
        {"1", 100},     {"1.5", 150}, {"2", 200},   {"200", 200},   {"150%", 150},
        {"175 %", 175}, {"1.8", 175}, {"1.9", 200}, {"3", 300},     {"2.5", 250},
        {"4", 300},     {"0.5", 100}, {"120", 125}, {"112.5", 100}, {"1.13", 125},
        {"0", 0},       {"-2", 0},    {"two", 0},   {"", 0},        {"2x", 0},
        {"nan", 0},     {"1e400", 0},
    };
    // The streamed text names the failing input.
    for (const auto& [text, percent] : texts) EXPECT_EQ(editorScaleFromText(text), percent) << text;

    // Desktop dots per inch are taken as percent of 96, and 100 % itself is reported as 0
    // ("nothing asked"). So 107 (111.5 %) and 108 (112.5 %, a tie) both round down to 0, 109
    // (113.5 %) gives 125, and 600 (625 %) is clamped to 300.
    const std::pair<double, int> dpis[] = {
        {96.0, 0},    {107.0, 0},   {108.0, 0},   {109.0, 125}, {120.0, 125}, {144.0, 150},
        {143.9, 150}, {168.0, 175}, {192.0, 200}, {240.0, 250}, {288.0, 300}, {600.0, 300},
    };
    for (const auto& [dpi, percent] : dpis)
        EXPECT_EQ(desktopScalePercent(dpi, std::nullopt), percent) << dpi;
    // GDK_SCALE is used only when the dpi value yields 0; a GDK_SCALE of 1 is also reported as 0.
    EXPECT_EQ(desktopScalePercent(96.0, 2.0), 200) << "GDK_SCALE when Xft.dpi asks for nothing";
    EXPECT_EQ(desktopScalePercent(std::nullopt, 3.0), 300);
    EXPECT_EQ(desktopScalePercent(std::nullopt, 1.0), 0);
    EXPECT_EQ(desktopScalePercent(std::nullopt, std::nullopt), 0);
}

// The Xft.dpi line is found among other resource lines, with a tab or a space after the colon.
// When it appears twice, the later value is used. A value that is not a number, a wildcard key and
// empty text all give no value.
TEST(EditorScaleSources, XftDpiIsReadFromTheResourceText) {
    EXPECT_EQ(platform::parseXftDpi("Xft.dpi:\t192\n"), 192.0);
    EXPECT_EQ(platform::parseXftDpi("Xft.antialias:\t1\nXft.dpi: 144\nXft.hinting:\t1"), 144.0);
    EXPECT_EQ(platform::parseXftDpi("Xft.dpi:\t96\nXft.dpi:\t192\n"), 192.0) << "last one wins";
    EXPECT_EQ(platform::parseXftDpi("Xft.dpi:\tlarge\n"), std::nullopt);
    EXPECT_EQ(platform::parseXftDpi("*dpi:\t192\n"), std::nullopt);
    EXPECT_EQ(platform::parseXftDpi(""), std::nullopt);
}

// Editor fixture with the scale sources cleared for each test, plus two helpers that talk to the
// editor through the plugin dispatcher.
class EditorScaleTest : public editor_test::EditorFixture {
protected:
    // Nothing from the machine running the tests: no display, no GDK_SCALE, no user variable.
    ScopedVariable display{"DISPLAY", nullptr};
    ScopedVariable gdk{"GDK_SCALE", nullptr};
    ScopedVariable user{"CALORVANE_UI_SCALE", nullptr};

    // Asks the editor for its rectangle through effEditGetRect. If the call does not return 1 or
    // leaves the pointer null, the result is {0, 0}, so a failing call shows up as a size
    // mismatch.
    std::pair<int, int> rectSize() {
        ERect* rect = nullptr;
        if (dispatch(effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr) return {0, 0};
        return {rect->right - rect->left, rect->bottom - rect->top};
    }
    // Sends the host's scale hint: the vendor-specific opcode with two four-character codes as
    // index and value, and the factor in the float argument. The return value is 1 when the hint
    // is taken and 0 when it is refused.
    VstIntPtr hint(float factor) {
        return dispatch(effVendorSpecific, fourCharacters("PreS"), fourCharacters("AeCs"), nullptr,
                        factor);
    }
};

// The precedence checked here is, from lowest to highest: the 450 x 460 default, then GDK_SCALE,
// then the stored percent, then CALORVANE_UI_SCALE, then the host hint. Each step is checked by
// the rectangle it produces; for example, 150 % gives 675 x 690.
TEST_F(EditorScaleTest, FirstSourceFoundWinsAndTheRectangleIsTheWindowsSize) {
    EXPECT_EQ(rectSize(), std::make_pair(450, 460)) << "nothing says otherwise";
    {
        ScopedVariable gdkTwo{"GDK_SCALE", "2"};
        EXPECT_EQ(rectSize(), std::make_pair(900, 920));
        ASSERT_TRUE(writeEditorScalePercent(150));
        EXPECT_EQ(rectSize(), std::make_pair(675, 690)) << "the user's choice beats the desktop";
        // This stays in scope together with gdkTwo until the closing brace, so both variables are
        // unset again before open().
        ScopedVariable variable{"CALORVANE_UI_SCALE", "1"};
        EXPECT_EQ(rectSize(), std::make_pair(450, 460)) << "the variable beats the setting";
        EXPECT_EQ(hint(2.0f), 1);
        EXPECT_EQ(rectSize(), std::make_pair(900, 920)) << "the host's hint beats everything";
    }
    // The hint outlives the scoped variables. Even though the stored 150 % is still there, the
    // window opens at the hinted 200 %.
    open();
    EXPECT_EQ(window->width(), 900);
    EXPECT_EQ(window->height(), 920);
    EXPECT_EQ(rectSize(), std::make_pair(900, 920));
    // The window, the rectangle and the drawn picture are in device pixels, while the frame keeps
    // its 100 % point size. The scaling therefore happens only between the view tree and the
    // window.
    EXPECT_EQ(picture().pixelWidth(), 900);
    EXPECT_EQ(editor->getFrame()->getSize().width(), 450) << "views stay at 450 x 460";
}

// Refused hints leave the size alone: a different second code, a zero index, and zero or negative
// factors. An accepted factor is moved to the nearest 25 % step and clamped to 300 %.
TEST_F(EditorScaleTest, HintsThatAreNotOursOrNotFactorsAreRefused) {
    EXPECT_EQ(
        dispatch(effVendorSpecific, fourCharacters("PreS"), fourCharacters("XXXX"), nullptr, 2.0f),
        0);
    EXPECT_EQ(dispatch(effVendorSpecific, 0, fourCharacters("AeCs"), nullptr, 2.0f), 0);
    EXPECT_EQ(hint(0.0f), 0);
    EXPECT_EQ(hint(-1.0f), 0);
    EXPECT_EQ(rectSize(), std::make_pair(450, 460));
    // 1.7 is 170 %, whose nearest step is 175. 450 x 1.75 = 787.5 rounds up to 788, and 460 x 1.75
    // = 805.
    EXPECT_EQ(hint(1.7f), 1);
    EXPECT_EQ(rectSize(), std::make_pair(788, 805)) << "nearest supported factor, rounded";
    // 1.3 is 130 %, which goes to 125. 450 x 1.25 = 562.5 rounds to 563, and 460 x 1.25 = 575.
    EXPECT_EQ(hint(1.3f), 1);
    EXPECT_EQ(rectSize(), std::make_pair(563, 575));
    // 9.0 is clamped to 300 %, which gives 1350 x 1380.
    EXPECT_EQ(hint(9.0f), 1);
    EXPECT_EQ(rectSize(), std::make_pair(1350, 1380));
}

TEST_F(EditorScaleTest, AHintWhileOpenReopensAtTheNewSizeAndTellsTheHost) {
    open();
    EXPECT_EQ(window->width(), 450);
    // The host's record of size requests.
    static std::vector<std::pair<VstInt32, VstIntPtr>> sizes;
    // The vector is static so that the captureless callback can reach it. Because it lives beyond
    // one run of the test, it is emptied first.
    sizes.clear();
    // A fresh effect whose host callback records each audioMasterSizeWindow request, as (width in
    // index, height in value), and answers 1 to it. It reports version 2400 and answers 0 to
    // everything else.
    effect = std::make_unique<Calorvane>(
        [](AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float) -> VstIntPtr {
            if (opcode == audioMasterVersion) return 2400;
            if (opcode == audioMasterSizeWindow) sizes.emplace_back(index, value);
            return opcode == audioMasterSizeWindow ? 1 : 0;
        });
    attachEditor(*effect);
    editor = static_cast<CalorvaneEditor*>(effect->getEditor());
    // The editor of the new effect must be attached and opened before the panel and parameter
    // state below is set.
    open();
    // The rear panel stays in front across the new size.
    effect->setParameter(layout::tag::FrontPanelSwitch, 1.0f);
    idle();
    ASSERT_FALSE(editor->isFrontPanelShown());
    // A parameter value set before the resize, to check that the rebuilt controls take it over.
    effect->setParameter(Param::Drive, 0.8f);

    // The hint is stored at once, but the open window is rebuilt only on the next idle.
    EXPECT_EQ(hint(2.0f), 1);
    EXPECT_EQ(window->width(), 450) << "nothing happens until the next idle";
    idle();
    EXPECT_EQ(window->width(), 900);
    EXPECT_EQ(window->height(), 920);
    // The host gets exactly one size request, in device pixels.
    EXPECT_EQ(sizes, (std::vector<std::pair<VstInt32, VstIntPtr>>{{900, 920}}));
    EXPECT_EQ(rectSize(), std::make_pair(900, 920));
    EXPECT_FALSE(editor->isFrontPanelShown());
    // The rebuilt Drive control shows the value set before the resize.
    EXPECT_FLOAT_EQ(editor->getControl(Param::Drive)->getValue(), 0.8f);

    // A hint that gives the current size again makes no further size request.
    EXPECT_EQ(hint(2.0f), 1);
    idle();
    EXPECT_EQ(sizes.size(), 1u) << "the same size again asks the host for nothing";
}

TEST_F(EditorScaleTest, TheUsersChoiceFromTheMenuPersistsAcrossInstances) {
    open();
    // A right-click on a control is the control's.
    const layout::PixelRect drive = layout::frontRect(Param::Drive, Kind::GridKnob);
    // A popup choice is armed, but the right-click on the knob must not open the size menu at all.
    // The choice is cleared afterwards so it cannot leak into the next click.
    window->setPopupChoice(200);
    press(static_cast<int>(drive.centreX()), static_cast<int>(drive.centreY()), VSTGUI::kRButton);
    EXPECT_TRUE(window->lastMenu.empty());
    window->setPopupChoice(-1);

    // On the bare panel it offers the sizes.
    window->setPopupChoice(150);
    // Point (8, 150) is bare panel at 100 %, so the right-click there reaches the editor's size
    // menu.
    window->injectMouseDown(8, 150, VSTGUI::kRButton);
    idle();
    // Automatic, then every step from 100 to 300 %.
    ASSERT_EQ(window->lastMenu.size(), 11u);
    EXPECT_EQ(window->lastMenu[1].text, "Automatic");
    EXPECT_TRUE(window->lastMenu[1].checked);
    for (int i = 2; i < 11; ++i) {
        EXPECT_EQ(window->lastMenu[i].text, std::to_string(100 + (i - 2) * 25) + " %");
        EXPECT_EQ(window->lastMenu[i].command, 100 + (i - 2) * 25);
        EXPECT_FALSE(window->lastMenu[i].checked);
    }
    idle();
    // Choosing 150 resizes the open window to 675 and stores 150 in the same step.
    EXPECT_EQ(window->width(), 675) << "taken at once";
    EXPECT_EQ(readEditorScalePercent(), 150);

    // Another instance, as the next session would make it.
    dispatch(effEditClose);
    // A new instance reads the stored 150 %, so its rectangle is 675 x 690 before any window
    // exists.
    effect = std::make_unique<Calorvane>(editor_test::recordingHost);
    attachEditor(*effect);
    editor = static_cast<CalorvaneEditor*>(effect->getEditor());
    EXPECT_EQ(rectSize(), std::make_pair(675, 690));
    open();
    EXPECT_EQ(window->width(), 675);
    // Device pixel (12, 225) is frame point (8, 150): the menu is offered there again, ticked.
    window->injectMouseDown(12, 225, VSTGUI::kRButton);
    idle();
    ASSERT_EQ(window->lastMenu.size(), 11u);
    // Item 4 is the 150 % entry. The menu origin is reported in the window's device pixels, not in
    // frame points.
    EXPECT_TRUE(window->lastMenu[4].checked);
    EXPECT_EQ(window->lastMenuOrigin.x, 12);
    EXPECT_EQ(window->lastMenuOrigin.y, 225);
}

// GDK_SCALE is 2 throughout, so only "auto" follows the desktop to 200 %. Every damaged value
// falls back to 100 %, not to the desktop: words, out-of-range numbers, values between steps
// ("160"), a trailing space and a non-text value.
TEST_F(EditorScaleTest, DamagedOrAbsurdStoredScalesReadAs100Percent) {
    ScopedVariable gdkTwo{"GDK_SCALE", "2"};
    const platform::SettingsStore store(kSettingsKey);
    const std::pair<platform::SettingValue, int> stored[] = {
        {std::string("150"), 150},    {std::string("auto"), 200},
        {std::string("banana"), 100}, {std::string("9000"), 100},
        {std::string("-150"), 100},   {std::string(""), 100},
        {std::string("150 "), 100},   {platform::Bytes{0, 0, 0x16, 0x43}, 100},
        {std::string("275"), 275},    {std::string("160"), 100},
        {std::string("325"), 100},
    };
    for (const auto& [value, expected] : stored) {
        // Each write replaces the stored scale key before it is read back through both paths.
        ASSERT_TRUE(store.write({{"editorscale", value}}));
        // readEditorScalePercent gives 0 for "auto", so the expected 200 stands for the automatic
        // case here.
        const int percent = expected == 200 ? 0 : expected;
        // Only text values are checked through the reader; the byte value is checked only through
        // the rectangle.
        if (const auto* text = std::get_if<std::string>(&value)) {
            EXPECT_EQ(readEditorScalePercent(), percent) << *text;
        }
        const auto size = rectSize();
        // The expected size is the rounded product. For 275 %: (450 x 275 + 50) / 100 = 1238 and
        // (460 x 275 + 50) / 100 = 1265.
        EXPECT_EQ(size.first, (450 * expected + 50) / 100);
        EXPECT_EQ(size.second, (460 * expected + 50) / 100);
    }
    // The six settings beside it are left alone by the scale, and the scale by them.
    writeGlobalSetting(Param::KnobMode, 1.0f);
    ASSERT_TRUE(writeEditorScalePercent(200));
    EXPECT_EQ(readGlobalSetting(Param::KnobMode), 1.0f);
    writeGlobalSetting(Param::VuRefer, 0.25f);
    EXPECT_EQ(readEditorScalePercent(), 200);
}

// Whole, fractional and the largest factors.
constexpr const char* kFactors[] = {"1", "1.25", "1.75", "3"};

// Where a gesture ends at one factor: the pointer states are in the window's device pixels.
struct Gesture {
    // Printed in failure messages.
    const char* name;
    // A VSTGUI knob mode; it is turned into the KnobMode parameter, 1 for linear and 0 otherwise.
    int knobMode;
    // VSTGUI button and modifier mask, held for the whole drag.
    int buttons;
    std::vector<std::pair<int, int>> moves;  // relative to the press, in 100 % points
};

// For each gesture, every factor gets a fresh instance with Drive at 0.5. The same point path is
// replayed in device pixels, then two wheel steps follow. The two resulting values are collected
// per factor in `ends`: the drag value, then the value after the wheel. Every factor must match
// the 100 % pair exactly.
TEST_F(EditorScaleTest, DragsAndWheelStepsGiveTheSameValuesAtEveryFactor) {
    const layout::PixelRect drive = layout::frontRect(Param::Drive, Kind::GridKnob);
    const int x = static_cast<int>(drive.centreX());
    const int y = static_cast<int>(drive.centreY());
    const Gesture gestures[] = {
        {"linear up", VSTGUI::kLinearMode, VSTGUI::kLButton, {{0, -10}, {0, -37}}},
        {"linear right with shift",
         VSTGUI::kLinearMode,
         VSTGUI::kLButton | VSTGUI::kShift,
         {{20, 0}, {61, -3}}},
        {"circular", VSTGUI::kCircularMode, VSTGUI::kLButton, {{-20, 10}, {25, -30}, {40, 5}}},
    };
    for (const Gesture& gesture : gestures) {
        std::vector<float> ends;
        for (const char* factor : kFactors) {
            ScopedVariable variable{"CALORVANE_UI_SCALE", factor};
            effect = std::make_unique<Calorvane>(editor_test::recordingHost);
            attachEditor(*effect);
            editor = static_cast<CalorvaneEditor*>(effect->getEditor());
            open();
            // The same factor text, as a number, for the point-to-device conversion.
            const double scale = std::stod(factor);
            // The first device pixel of each point.
            const auto device = [scale](int point) {
                return static_cast<int>(std::ceil(point * scale));
            };
            // The knob mode is set through its parameter; after the idle, the frame-wide mode must
            // match the gesture.
            effect->setParameter(Param::KnobMode,
                                 gesture.knobMode == VSTGUI::kLinearMode ? 1.0f : 0.0f);
            effect->setParameter(Param::Drive, 0.5f);
            idle();
            ASSERT_EQ(VSTGUI::CFrame::editorKnobMode(), gesture.knobMode);
            idle();
            // Each state is read more than once: the editor's hover check reads the pointer
            // too when the drag lets it idle.
            std::vector<Pointer> drag(3, {device(x), device(y), gesture.buttons});
            for (const auto& [dx, dy] : gesture.moves)
                drag.insert(drag.end(), 3, {device(x + dx), device(y + dy), gesture.buttons});
            drag.push_back({drag.back().x, drag.back().y, 0});
            // The pointer state seen before the queue starts, matching the press.
            window->setPointer({device(x), device(y), gesture.buttons});
            window->queuePointer(drag);
            window->injectMouseDown(device(x), device(y), gesture.buttons);
            // The frame's own pump, as the window delivers the press (the editor's idle would
            // first read the pointer for its hover check).
            editor->getFrame()->idle();
            // The drag's end value is taken before the wheel can change Drive.
            const float dragged = effect->getParameter(Param::Drive);
            // Two wheel steps up over the knob.
            window->advanceTicks(1000);
            window->injectWheel(device(x), device(y), 1.0f);
            window->injectWheel(device(x), device(y), 1.0f);
            idle();
            ends.push_back(dragged);
            ends.push_back(effect->getParameter(Param::Drive));
            dispatch(effEditClose);
        }
        // Two values per factor, so ends[2k] and ends[2k + 1] belong to kFactors[k].
        ASSERT_EQ(ends.size(), 2 * std::size(kFactors));
        EXPECT_NE(ends[0], 0.5f) << gesture.name << ": the drag moved the knob";
        EXPECT_NE(ends[1], ends[0]) << gesture.name << ": the wheel moved the knob";
        // Equality is exact, so any rounding difference between factors fails. The index i / 2
        // names the factor by its place in kFactors.
        for (std::size_t i = 2; i < ends.size(); i += 2) {
            EXPECT_EQ(ends[i], ends[0]) << gesture.name << " drag at factor " << i / 2;
            EXPECT_EQ(ends[i + 1], ends[1]) << gesture.name << " wheel at factor " << i / 2;
        }
    }
}

}  // namespace

namespace {

TEST_F(EditorScaleTest, HoverAndValueEntryWorkTheSameAtEveryFactor) {
    const layout::PixelRect knee = layout::frontRect(Param::Knee, Kind::StripKnob);
    const layout::PixelRect drive = layout::frontRect(Param::Drive, Kind::GridKnob);
    for (const char* factor : kFactors) {
        SCOPED_TRACE(factor);
        ScopedVariable variable{"CALORVANE_UI_SCALE", factor};
        effect = std::make_unique<Calorvane>(editor_test::recordingHost);
        attachEditor(*effect);
        editor = static_cast<CalorvaneEditor*>(effect->getEditor());
        // FineTune is set before the editor opens.
        effect->setParameter(Param::FineTune, 1.0f);
        open();
        const double scale = std::stod(factor);
        // The last device pixel of the knob's last point is still over the knob.
        pointAt(static_cast<int>(std::ceil(knee.right * scale)) - 1,
                static_cast<int>(std::ceil(knee.bottom * scale)) - 1);
        int idles = 0;
        // The loop is capped at 20 idles, so a hover check that never fires cannot hang the test.
        while (editor->getReadout()->getUnit() != UnitPercent && idles < 20) {
            idle();
            ++idles;
        }
        EXPECT_LE(idles, 9) << "the hover check runs every ninth idle at every factor";
        // The readout shows Knee's value once it switches to the percent unit.
        EXPECT_FLOAT_EQ(editor->getReadout()->getValue(), effect->getParameterValue(Param::Knee));

        // A double-click on Drive opens the field; 12 and Return give +12 dB.
        const int x = static_cast<int>(std::ceil(drive.centreX() * scale));
        const int y = static_cast<int>(std::ceil(drive.centreY() * scale));
        window->injectMouseDown(x, y, VSTGUI::kLButton);
        editor->getFrame()->idle();
        // Fifty ticks between the two presses, so they count as a double-click.
        window->advanceTicks(50);
        window->injectMouseDown(x, y, VSTGUI::kLButton);
        editor->getFrame()->idle();
        ASSERT_TRUE(editor->getValueEntry()->isEditing());
        typeKey('1');
        typeKey('2');
        // Return commits the typed 12; Drive's normalized value is then expected at 0.75.
        typeKey(0, platform::kKeyReturn);
        EXPECT_FLOAT_EQ(effect->getParameter(Param::Drive), 0.75f);
        dispatch(effEditClose);
    }
}

}  // namespace

namespace {

// Sum of the absolute red, green and blue differences; alpha is not compared.
int channelDistance(const platform::Rgba& a, const platform::Rgba& b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// Mean colour difference along one line of device pixels between two pictures.
double lineDifference(const platform::Image& shown, const platform::Image& panel, int x0, int y0,
                      int dx, int dy, int length) {
    // Walks `length` pixels from (x0, y0) in steps of (dx, dy) in both pictures at the same
    // coordinates. It returns the mean distance, or 0 for a non-positive length.
    long total = 0;
    for (int i = 0; i < length; ++i) {
        const int x = x0 + i * dx;
        const int y = y0 + i * dy;
        total += channelDistance(shown.pixel(x, y), panel.pixel(x, y));
    }
    return length > 0 ? static_cast<double>(total) / length : 0.0;
}

// Only these kinds are checked for seams; every other kind returns false and is skipped.
bool drawnFromAStrip(Kind kind) {
    switch (kind) {
        case Kind::Toggle:
        case Kind::Lever:
        case Kind::SlideSwitch:
        case Kind::StripKnob:
        case Kind::GridKnob:
        case Kind::Meter:
        case Kind::OverLed:
            return true;
        default:
            return false;
    }
}

// At every factor each control at rest shows the frame the panel was drawn with, so a line
// along a control's edge that differs from the panel is a frame copied wrongly; and one that
// differs much from the same place at 100 %, in the panel too, is a seam: a row of the
// neighbouring frame, or one that no frame drew.
TEST_F(EditorScaleTest, NoSeamAlongAnyControlAtAnyFactor) {
    // The 100 % picture, row by row.
    std::vector<platform::Rgba> fullSize;
    int fullWidth = 0;
    // Nine factors, 100 to 300 % in steps of 25. The texts are percents such as "125". The 100 %
    // pass runs first, so fullSize is filled before any later factor reads it.
    for (int percent = 100; percent <= 300; percent += 25) {
        SCOPED_TRACE(percent);
        const std::string factor = std::to_string(percent);
        ScopedVariable variable{"CALORVANE_UI_SCALE", factor.c_str()};
        effect = std::make_unique<Calorvane>(editor_test::recordingHost);
        attachEditor(*effect);
        editor = static_cast<CalorvaneEditor*>(effect->getEditor());
        open();
        // Three idles before the picture is read.
        idle(3);
        // The background as the editor would draw it at this percent; its width must equal the
        // shown picture's.
        const platform::Image panel =
            platform::Image::adopt(drawEditorBitmap(layout::bitmap::FrontBackground, percent));
        const platform::Image& shown = picture();
        ASSERT_EQ(shown.pixelWidth(), panel.pixelWidth());
        if (percent == 100) {
            fullWidth = shown.pixelWidth();
            // Row-major copy of the 100 % picture: index = y x fullWidth + x.
            for (int y = 0; y < shown.pixelHeight(); ++y)
                for (int x = 0; x < fullWidth; ++x) fullSize.push_back(shown.pixel(x, y));
        }
        const double scale = percent / 100.0;
        // The first device pixel whose centre lies in point p: ceil(p x s - 0.5). At 1.25, point
        // 10 gives ceil(12.0) = 12, and that pixel's centre, 12.5, maps back to exactly 10.
        const auto first = [scale](int point) {
            return static_cast<int>(std::ceil(point * scale - 0.5));
        };
        // The 100 % picture's pixel under a device pixel.
        const auto atFullSize = [&](int x, int y) {
            // The device pixel's centre is mapped back to a 100 % pixel and truncated. An index
            // past the stored picture gives a default colour.
            const auto index = static_cast<std::size_t>(static_cast<int>((y + 0.5) / scale)) *
                                   static_cast<std::size_t>(fullWidth) +
                               static_cast<std::size_t>((x + 0.5) / scale);
            return index < fullSize.size() ? fullSize[index] : platform::Rgba{};
        };
        double worstDifference = 0;
        double worstFromFullSize = 0;
        for (const layout::ControlPlace& row : layout::kFrontPanelMain) {
            if (!drawnFromAStrip(row.kind)) continue;
            // Control edges in device pixels. right and bottom are exclusive, so right - left is
            // the width in pixels.
            const int left = first(row.rect.left), right = first(row.rect.right);
            const int top = first(row.rect.top), bottom = first(row.rect.bottom);
            struct Line {
                int x, y, dx, dy, length;
            };
            // The first and last rows and columns of the control, and those just outside.
            const Line lines[] = {
                {left, top, 1, 0, right - left},      {left, bottom - 1, 1, 0, right - left},
                {left, top - 1, 1, 0, right - left},  {left, bottom, 1, 0, right - left},
                {left, top, 0, 1, bottom - top},      {right - 1, top, 0, 1, bottom - top},
                {left - 1, top, 0, 1, bottom - top},  {right, top, 0, 1, bottom - top},
            };
            for (const Line& line : lines) {
                const double difference =
                    lineDifference(shown, panel, line.x, line.y, line.dx, line.dy, line.length);
                // Mean difference from the 100 % picture at the same place. This has a much looser
                // bound, 250, because scaling changes pixels everywhere.
                long total = 0;
                for (int i = 0; i < line.length; ++i) {
                    const int x = line.x + i * line.dx, y = line.y + i * line.dy;
                    total += channelDistance(shown.pixel(x, y), atFullSize(x, y));
                }
                const double fromFullSize = static_cast<double>(total) / line.length;
                EXPECT_LT(difference, 12.0) << "tag " << row.tag << " line at " << line.x
                                            << ", " << line.y;
                EXPECT_LT(fromFullSize, 250.0) << "tag " << row.tag << " line at " << line.x
                                               << ", " << line.y;
                worstDifference = std::max(worstDifference, difference);
                worstFromFullSize = std::max(worstFromFullSize, fromFullSize);
            }
        }
        // Prints the worst values per factor, even when the test passes.
        std::printf("%d %%: along the controls' edges, largest mean difference from the panel "
                    "%.2f, from the 100 %% picture %.2f\n",
                    percent, worstDifference, worstFromFullSize);
        dispatch(effEditClose);
    }
}

}  // namespace

// The preset bar sits along the bottom of the panel at every size, as its layout row says, and
// takes a click where it is drawn: the name field shows the preset and the rocker steps it.
TEST_F(EditorScaleTest, ThePresetBarKeepsItsPlaceAndTakesClicksAtEveryFactor) {
    // The layout rows are in 100 % points, and the views must keep them at every factor.
    const layout::PixelRect nameRow = layout::presetBarRect(layout::tag::PresetName);
    const layout::PixelRect rockerRow = layout::presetBarRect(layout::tag::PresetRocker);
    for (const char* factor : kFactors) {
        ScopedVariable variable{"CALORVANE_UI_SCALE", factor};
        effect = std::make_unique<Calorvane>(editor_test::recordingHost);
        attachEditor(*effect);
        editor = static_cast<CalorvaneEditor*>(effect->getEditor());
        open();
        VSTGUI::CControl* name = nullptr;
        for (int i = 0; i < editor->getFrame()->getNbViews(); ++i)
            if (auto* control = dynamic_cast<VSTGUI::CControl*>(editor->getFrame()->getView(i)))
                if (control->getTag() == layout::tag::PresetName) name = control;
        ASSERT_NE(name, nullptr) << factor;
        VSTGUI::CRect area;
        name->getViewSize(area);
        // The name field's view rectangle equals its layout row at each factor, because the
        // scaling happens below the view tree.
        EXPECT_EQ(area, VSTGUI::CRect(nameRow.left, nameRow.top, nameRow.right, nameRow.bottom)) << factor;

        const double scale = std::stod(factor);
        const auto device = [scale](double point) { return static_cast<int>(std::ceil(point * scale)); };
        // A press as the window delivers it, in its device pixels.
        const int x = device(rockerRow.centreX() + 8), y = device(rockerRow.centreY());
        window->setPointer({x, y, VSTGUI::kLButton});
        // After the press, the queued state has the buttons released, which ends the click.
        window->queuePointer({{x, y, 0}});
        window->injectMouseDown(x, y, VSTGUI::kLButton);
        editor->getFrame()->idle();
        idle();
        // A fresh instance starts at slot 0, so one "next" gives slot 1.
        EXPECT_EQ(effect->getPresetIndex(), 1) << factor << ": the rocker's next half selects slot 1";
        dispatch(effEditClose);
    }
}
