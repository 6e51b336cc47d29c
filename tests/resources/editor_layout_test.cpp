// The layout table against the drawn bitmaps: every strip control is exactly one frame of
// its bitmap, every placed control lies on its panel, and tags are unique where the editor
// looks controls up by tag.
#include "resources/editor_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <utility>

#include "resources/bitmap_resources.h"

namespace {

namespace layout = calorvane::layout;
using layout::Kind;

// Kinds drawn as a vertical strip of equal frames, whose rect height is the bitmap height divided
// by the frame count; any kind not listed, GridKnob and Readout among them, returns false and is
// skipped by the strip check.
bool isStrip(Kind kind) {
    switch (kind) {
        case Kind::Toggle:
        case Kind::Lever:
        case Kind::SlideSwitch:
        case Kind::StripKnob:
        case Kind::Meter:
        case Kind::OverLed:
        case Kind::RearKnob:
        case Kind::StockSlideSwitch:
        case Kind::SaveLoadButton:
        case Kind::Rocker:
        case Kind::MemoButton:
            return true;
        default:
            return false;
    }
}

// Each strip row must be exactly one frame: full bitmap width, and bitmap height divided by
// frames. Example: a 40-pixel-wide bitmap 200 pixels high with 5 frames fits only a 40 by 40 rect.
// An ASSERT failing here returns from this helper alone, so the rest of this table is skipped but
// the test goes on to the next table.
void expectStripsFitTheirBitmaps(std::span<const layout::ControlPlace> rows) {
    for (const layout::ControlPlace& row : rows) {
        if (!isStrip(row.kind)) continue;
        const EditorBitmapSize* bitmap = findEditorBitmap(row.bitmap);
        ASSERT_NE(bitmap, nullptr) << "tag " << row.tag << " bitmap " << row.bitmap;
        // Checked before the division below, so a zero frame count stops the helper instead of
        // dividing by zero.
        ASSERT_GT(row.frames, 0) << "tag " << row.tag;
        EXPECT_EQ(row.rect.width(), bitmap->width) << "tag " << row.tag;
        EXPECT_EQ(row.rect.height(), bitmap->height / row.frames) << "tag " << row.tag;
        // An alternate bitmap must match the main one's overall size, so either can be drawn into
        // the same rect with the same frame count.
        if (row.altBitmap != layout::bitmap::None) {
            const EditorBitmapSize* alternate = findEditorBitmap(row.altBitmap);
            ASSERT_NE(alternate, nullptr);
            EXPECT_EQ(alternate->width, bitmap->width);
            EXPECT_EQ(alternate->height, bitmap->height);
        }
    }
}

// Bounds are inclusive, so a control may touch the panel's right and bottom edges; the positive
// width and height checks also reject empty or inverted rects.
void expectInside(std::span<const layout::ControlPlace> rows, const layout::PixelRect& area) {
    for (const layout::ControlPlace& row : rows) {
        EXPECT_GE(row.rect.left, area.left) << "tag " << row.tag;
        EXPECT_GE(row.rect.top, area.top) << "tag " << row.tag;
        EXPECT_LE(row.rect.right, area.right) << "tag " << row.tag;
        EXPECT_LE(row.rect.bottom, area.bottom) << "tag " << row.tag;
        EXPECT_GT(row.rect.width(), 0) << "tag " << row.tag;
        EXPECT_GT(row.rect.height(), 0) << "tag " << row.tag;
    }
}

// The three tables are checked one by one, so a failing ASSERT in one still lets the others run.
TEST(EditorLayout, StripControlsAreOneFrameOfTheirBitmap) {
    expectStripsFitTheirBitmaps(layout::kFrontPanelMain);
    expectStripsFitTheirBitmaps(layout::kRearPanelMain);
    expectStripsFitTheirBitmaps(layout::kPresetBar);
}

TEST(EditorLayout, GridKnobAndReadoutMatchTheirBitmaps) {
    // Looked up by tag and kind; the Drive parameter serves as the tag of the grid knob.
    const auto& drive = layout::find(layout::kFrontPanelMain, Param::Drive, Kind::GridKnob);
    const EditorBitmapSize* grid = findEditorBitmap(drive.bitmap);
    ASSERT_NE(grid, nullptr);
    // 101 frames in 11 columns of 10 rows.
    EXPECT_EQ(grid->width, 11 * drive.rect.width());
    EXPECT_EQ(grid->height, 10 * drive.rect.height());

    const auto& readout =
        layout::find(layout::kFrontPanelMain, layout::tag::Readout, Kind::Readout);
    const EditorBitmapSize* glyphs = findEditorBitmap(readout.bitmap);
    ASSERT_NE(glyphs, nullptr);
    // The readout is six glyph cells side by side, so its width is six glyph widths, while its
    // height is one frame of the glyph bitmap, as for a strip.
    EXPECT_EQ(readout.rect.width(), 6 * glyphs->width);
    EXPECT_EQ(readout.rect.height(), glyphs->height / readout.frames);
}

TEST(EditorLayout, ControlsLieOnTheirPanels) {
    expectInside(layout::kFrontPanelMain, layout::kFrontPanel);
    expectInside(layout::kRearPanelMain, layout::kRearPanel);
    // The preset bar has no panel constant of its own; its area runs the editor's full width, from
    // the front panel's bottom to the editor's bottom.
    expectInside(layout::kPresetBar,
                 {0, layout::kFrontPanel.bottom, layout::kEditorWidthPx, layout::kEditorHeightPx});
}

TEST(EditorLayout, EveryKnobHasADefaultInRangeAndRearKnobsADisplay) {
    // Default values are normalized, so every strip, grid or rear knob on either main panel must
    // default within 0 to 1 inclusive.
    for (auto rows : {std::span<const layout::ControlPlace>(layout::kFrontPanelMain),
                      std::span<const layout::ControlPlace>(layout::kRearPanelMain)}) {
        for (const layout::ControlPlace& row : rows) {
            const bool knob = row.kind == Kind::StripKnob || row.kind == Kind::GridKnob ||
                              row.kind == Kind::RearKnob;
            if (!knob) continue;
            EXPECT_GE(row.defaultValue, 0.0f) << "tag " << row.tag;
            EXPECT_LE(row.defaultValue, 1.0f) << "tag " << row.tag;
        }
    }
    // Knob and display tags are collected as sets; equal sets mean each rear knob has a display
    // with its tag and no display lacks a knob.
    std::set<int> knobs;
    std::set<int> displays;
    for (const layout::ControlPlace& row : layout::kRearPanelMain) {
        if (row.kind == Kind::RearKnob || row.kind == Kind::StripKnob) knobs.insert(row.tag);
        if (row.kind == Kind::ValueDisplay) {
            // A display with no converter would have no way to turn the knob's value into text.
            EXPECT_NE(row.converter, layout::Converter::None) << "tag " << row.tag;
            displays.insert(row.tag);
        }
    }
    // Twelve distinct knob tags on the rear panel; with the equality below, twelve displays as
    // well.
    EXPECT_EQ(knobs.size(), 12u);
    EXPECT_EQ(knobs, displays);
}

TEST(EditorLayout, PresetBarTagsAreUniqueAndInTheEditorsRange) {
    std::set<int> tags;
    for (const layout::ControlPlace& row : layout::kPresetBar) {
        // insert reports false for a tag already seen, so each duplicate fails once, naming its
        // tag.
        EXPECT_TRUE(tags.insert(row.tag).second) << "tag " << row.tag;
        // Preset bar tags must lie in the half-open range from PresetName up to Count.
        EXPECT_GE(row.tag, layout::tag::PresetName);
        EXPECT_LT(row.tag, layout::tag::Count);
    }
    // With duplicates already rejected above, eleven distinct tags also means eleven rows.
    EXPECT_EQ(tags.size(), 11u);
}

}  // namespace
