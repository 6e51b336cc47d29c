// Drawing with no X server: bitmaps (plain, colour-keyed, alpha), displays and a whole frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/text_fonts.h"
#include "resources/bitmap_resources.h"
#include "tests/widgets/widget_fixture.h"
#include "widgets/bitmap.h"
#include "widgets/param_display.h"
#include "widgets/view_container.h"

using namespace VSTGUI;

namespace {

// Builds a 20 x 10 source whose halves differ, so that a target pixel shows which source column
// was copied there.
platform::Image twoColourImage() {
    // Left half white (the default transparent colour), right half blue.
    platform::Image image(20, 10);
    platform::Painter painter(image);
    painter.fillRect({0, 0, 10, 10}, {255, 255, 255, 255});
    painter.fillRect({10, 0, 20, 10}, {0, 0, 255, 255});
    return image;
}

// The 40 x 10 target is filled red. A plain copy goes to x 0..20 and a colour-keyed copy to x
// 20..40. At x 25 the source column is 5 (white), so the red shows through. At x 35 the source
// column is 15 (blue), so blue is copied.
TEST(Bitmap, PlainKeyedAndAlphaCopies) {
    auto* bitmap = new CBitmap(twoColourImage());
    platform::Image target(40, 10);
    {
        // Each context is scoped, so it is gone before the target's pixels are read.
        CDrawContext context(nullptr, target);
        context.setFillColor({255, 0, 0, 255});
        context.fillRect({0, 0, 40, 10});
        bitmap->draw(&context, CRect(0, 0, 20, 10));
        bitmap->drawTransparent(&context, CRect(20, 0, 40, 10));
    }
    EXPECT_EQ(target.pixel(5, 5), (platform::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(target.pixel(25, 5), (platform::Rgba{255, 0, 0, 255}))
        << "the transparent colour is left out";
    EXPECT_EQ(target.pixel(35, 5), (platform::Rgba{0, 0, 255, 255}));
    {
        CDrawContext context(nullptr, target);
        // With offset (10, 0), target x 5 takes source column 15, which is blue. At alpha 128 over
        // white, red becomes about 255 * (255 - 128) / 255 = 127, and blue stays 255.
        bitmap->drawAlphaBlend(&context, CRect(0, 0, 20, 10), CPoint(10, 0), 128);
    }
    const platform::Rgba blended = target.pixel(5, 5);
    EXPECT_NEAR(blended.red, 127, 2);
    EXPECT_NEAR(blended.blue, 255, 2);

    // Keying on blue leaves the white half drawn and the blue half out. Target x 15 therefore
    // keeps the green fill, and x 5 turns white.
    bitmap->setTransparentColor({0, 0, 255, 0});
    {
        CDrawContext context(nullptr, target);
        context.setFillColor({0, 255, 0, 255});
        context.fillRect({0, 0, 40, 10});
        bitmap->drawTransparent(&context, CRect(0, 0, 20, 10));
    }
    EXPECT_EQ(target.pixel(15, 5).green, 255) << "a new transparent colour takes effect";
    EXPECT_EQ(target.pixel(5, 5).red, 255);
    // Releases the reference taken by new.
    bitmap->forget();
}

// Id 4711 loads nothing. The bitmap reports 0 x 0, and drawing it leaves the fresh target's alpha
// at 0.
TEST(Bitmap, UnknownResourceIsEmptyAndDrawsNothing) {
    auto* missing = new CBitmap(4711);
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(missing->getHeight(), 0);
    platform::Image target(10, 10);
    CDrawContext context(nullptr, target);
    missing->draw(&context, CRect(0, 0, 10, 10));
    EXPECT_EQ(target.pixel(5, 5).alpha, 0);
    missing->forget();
    // Nine bytes that are not PNG data give an empty image rather than a failure.
    EXPECT_TRUE(
        platform::Image::fromPng(reinterpret_cast<const unsigned char*>("not a png"), 9).empty());
}

// Resource 19000 may be absent from a build. The test then skips instead of failing, and forgets
// the bitmap first so the reference is not leaked.
TEST(Bitmap, EmbeddedResourceLoadsWithItsSize) {
    auto* background = new CBitmap(19000);
    if (!background->isLoaded()) {
        background->forget();
        GTEST_SKIP() << "built without the editor bitmaps";
    }
    EXPECT_EQ(background->getWidth(), 450);
    EXPECT_EQ(background->getHeight(), 460);
    background->forget();
}

// The default converter prints two decimals, so 0.5 gives "0.50". The custom one prints value * 10
// as an integer, so 0.5 gives "5 dB".
TEST(ParamDisplay, DefaultTextConverterAndStyles) {
    CParamDisplay display(CRect(0, 0, 60, 16));
    display.setValue(0.5f);
    EXPECT_EQ(display.valueText(), "0.50");
    display.setStringConvert([](float value, char* text) {
        std::snprintf(text, 256, "%d dB", static_cast<int>(value * 10));
    });
    EXPECT_EQ(display.valueText(), "5 dB");

    display.setTextTransparency(false);
    display.setBackColor({0, 0, 200, 255});
    display.setFrameColor({200, 0, 0, 255});
    display.setFontColor({255, 255, 255, 255});
    platform::Image target(60, 16);
    {
        CDrawContext context(nullptr, target);
        display.draw(&context);
    }
    EXPECT_EQ(target.pixel(0, 0), (platform::Rgba{200, 0, 0, 255})) << "frame";
    EXPECT_EQ(target.pixel(2, 2), (platform::Rgba{0, 0, 200, 255})) << "background";
    // Only white text passes both thresholds. The blue background (0, 0, 200) fails on red, and
    // the red frame (200, 0, 0) fails on blue.
    int lit = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 16; ++y)
            lit += target.pixel(x, y).red > 150 && target.pixel(x, y).blue > 150 ? 1 : 0;
    EXPECT_GT(lit, 10) << "the text is drawn in white";

    // With kNoDrawStyle nothing reaches the second image, yet the draw still clears the dirty
    // flag.
    display.setStyle(kNoDrawStyle);
    platform::Image untouched(60, 16);
    {
        CDrawContext context(nullptr, untouched);
        display.draw(&context);
    }
    EXPECT_EQ(untouched.pixel(2, 2).alpha, 0);
    EXPECT_FALSE(display.isDirty());
}

TEST(ParamDisplay, WithoutABitmapTheBackgroundColourAndFrameAreDrawn) {
    // Text transparency is on by default; it does not leave out the background.
    CParamDisplay display(CRect(0, 0, 60, 16));
    ASSERT_TRUE(display.getTextTransparency());
    display.setBackColor({0, 0, 200, 255});
    display.setFrameColor({200, 0, 0, 255});
    // kNoTextStyle keeps text off the centre pixel, so (30, 8) can only be background.
    display.setStyle(kNoTextStyle);
    platform::Image target(60, 16);
    {
        CDrawContext context(nullptr, target);
        display.draw(&context);
    }
    EXPECT_EQ(target.pixel(0, 0), (platform::Rgba{200, 0, 0, 255})) << "frame";
    EXPECT_EQ(target.pixel(30, 8), (platform::Rgba{0, 0, 200, 255})) << "background";
}

// The panel sits at (20, 20). Below covers frame points 20..50 x 20..40, and above covers 30..60 x
// 30..50. Point (35, 35) lies in both, so its blue shows the later child on top. Point (75, 55) is
// inside the panel but outside both children.
TEST(OffscreenFrame, DrawsChildrenInOrderWithContainerOffsets) {
    CFrame frame(CRect(0, 0, 100, 80), std::unique_ptr<platform::PlatformWindow>(), nullptr);
    frame.setBackgroundColor({10, 10, 10, 255});
    auto* panel = new CViewContainer(CRect(20, 20, 80, 60), &frame);
    panel->setBackgroundColor({0, 100, 0, 255});
    auto* below = new CParamDisplay(CRect(0, 0, 30, 20));
    below->setTextTransparency(false);
    below->setStyle(kNoTextStyle | kNoFrame);
    below->setBackColor({200, 0, 0, 255});
    auto* above = new CParamDisplay(CRect(10, 10, 40, 30));
    above->setTextTransparency(false);
    above->setStyle(kNoTextStyle | kNoFrame);
    above->setBackColor({0, 0, 200, 255});
    panel->addView(below);
    panel->addView(above);
    frame.addView(panel);

    const platform::Image picture = frame.drawToImage();
    EXPECT_EQ(picture.pixel(5, 5).red, 10) << "frame background";
    EXPECT_EQ(picture.pixel(75, 55).green, 100) << "panel background";
    EXPECT_EQ(picture.pixel(22, 22).red, 200) << "first child, moved by the panel's corner";
    EXPECT_EQ(picture.pixel(35, 35).blue, 200) << "later children lie on top";
    // A frame built without a platform window is never open, but can still draw to an image.
    EXPECT_FALSE(frame.isOpen());
}

TEST(ScaledFrame, ViewsDrawInPointsThroughOneScaleAndBitmapsUseTheirOwnSet) {
    // At scale 1.5 the box's points 20..40 x 10..30 become device pixels 30..60 x 15..45. Pixel
    // (59, 44) is its last pixel, and (60, 45) and (29, 15) lie outside it.
    for (const double scale : {1.5, 2.0}) {
        SCOPED_TRACE(scale);
        CFrame frame(CRect(0, 0, 100, 80), std::unique_ptr<platform::PlatformWindow>(), nullptr,
                     scale);
        frame.setBackgroundColor({10, 10, 10, 255});
        auto* box = new CParamDisplay(CRect(20, 10, 40, 30));
        box->setTextTransparency(false);
        box->setStyle(kNoTextStyle | kNoFrame);
        box->setBackColor({200, 0, 0, 255});
        frame.addView(box);
        const platform::Image picture = frame.drawToImage();
        // width() stays in points; only pixelWidth() and pixelHeight() grow with the scale.
        EXPECT_EQ(picture.width(), 100);
        EXPECT_EQ(picture.pixelWidth(), static_cast<int>(100 * scale));
        EXPECT_EQ(picture.pixelHeight(), static_cast<int>(80 * scale));
        const auto device = [scale](int point) { return static_cast<int>(point * scale); };
        EXPECT_EQ(picture.pixel(device(20), device(10)).red, 200) << "the box's first pixel";
        EXPECT_EQ(picture.pixel(device(40) - 1, device(30) - 1).red, 200) << "and its last";
        EXPECT_EQ(picture.pixel(device(40), device(30)).red, 10) << "nothing beyond it";
        EXPECT_EQ(picture.pixel(device(20) - 1, device(10)).red, 10);
    }

    // A resource bitmap is drawn from the set made for the factor, pixel for pixel.
    for (const int percent : {150, 200}) {
        // The reference art is the resource rendered directly at the given percent. Its width is
        // still 450 points.
        const platform::Image art = platform::Image::adopt(drawEditorBitmap(19000, percent));
        ASSERT_EQ(art.width(), 450);
        auto* bitmap = new CBitmap(19000);
        CFrame frame(CRect(0, 0, 450, 460), std::unique_ptr<platform::PlatformWindow>(), nullptr,
                     percent / 100.0);
        frame.setBackground(bitmap);
        // The draw below relies on the frame having kept its own reference to the background.
        bitmap->forget();
        const platform::Image picture = frame.drawToImage();
        ASSERT_EQ(picture.pixelWidth(), art.pixelWidth());
        long differing = 0;
        // Every third pixel in both directions is compared. At 150% that is 225 x 230 samples of a
        // 675 x 690 picture.
        for (int y = 0; y < art.pixelHeight(); y += 3)
            for (int x = 0; x < art.pixelWidth(); x += 3)
                if (!(picture.pixel(x, y) == art.pixel(x, y))) ++differing;
        EXPECT_EQ(differing, 0) << percent;
    }
}

TEST(ScaledFrame, WindowPositionsAreDividedAndExposuresCoverWholePoints) {
    // A 300 x 300 window backs a 200 x 200 frame, so one point is 1.5 device pixels.
    auto made = std::make_unique<platform::TestWindow>(300, 300);
    platform::TestWindow* window = made.get();
    CFrame frame(CRect(0, 0, 200, 200), std::move(made), nullptr, 1.5);
    // Device positions are divided by 1.5 and rounded down, including negative ones. Device 2
    // gives point 1 (2 / 1.5 = 1.33), and device -1 gives point -1 (-0.67).
    const std::pair<platform::PointerPosition, CPoint> positions[] = {
        {{0, 0}, {0, 0}},     {{1, 1}, {0, 0}},     {{2, 2}, {1, 1}},
        {{3, 299}, {2, 199}}, {{-1, -2}, {-1, -2}}, {{450, 30}, {300, 20}},
    };
    for (const auto& [device, point] : positions) {
        window->setPointer({device.x, device.y, 0});
        CPoint where;
        frame.getCurrentLocation(where);
        EXPECT_EQ(where.x, point.x) << device.x;
        EXPECT_EQ(where.y, point.y) << device.y;
        EXPECT_EQ(frame.fromWindow(device).x, point.x);
    }
    // Going the other way, point 199 gives 298.5, which lands on device pixel 299.
    EXPECT_EQ(frame.toWindow({2, 199}).x, 3);
    EXPECT_EQ(frame.toWindow({2, 199}).y, 299);
    // An exposure of device pixels 4..7 is points 2..4 (the third only in part).
    frame.getPicture();
    // The exposure covers device pixels 4..7. Pixel 4 lies in point 2 (4 / 1.5 = 2.67) and pixel 7
    // in point 4 (4.67), so the presented right edge is 5.
    window->injectExpose({4, 4, 8, 8});
    frame.idle();
    EXPECT_EQ(window->lastPresented.left, 2);
    EXPECT_EQ(window->lastPresented.right, 5);
}

TEST(OffscreenContext, MemoryPictureCopiedToAnotherContext) {
    // A 10 x 10 memory picture with a blue background, whose right half is painted red.
    COffscreenContext offscreen(nullptr, 10, 10, {0, 0, 180, 255});
    offscreen.setFillColor({180, 0, 0, 255});
    offscreen.fillRect(CRect(5, 0, 10, 10));
    platform::Image target(30, 10);
    CDrawContext context(nullptr, target);
    // Source x 0..10 lands at target x 20..30. Target x 22 reads source column 2 (blue), and
    // target x 27 reads column 7 (red).
    offscreen.copyFrom(&context, CRect(20, 0, 30, 10), CPoint(0, 0));
    EXPECT_EQ(target.pixel(22, 5).blue, 180) << "background colour";
    EXPECT_EQ(target.pixel(27, 5).red, 180);
    EXPECT_EQ(target.pixel(5, 5).alpha, 0) << "nothing outside the destination";
}

// Entry k of the table must have heights[k] as its pixel height. Entry 0 is always bold and entry
// 7 uses the symbol face.
TEST(Fonts, TableOfEightHeights) {
    const int heights[] = {12, 18, 14, 12, 11, 10, 9, 13};
    for (std::size_t i = 0; i < kFontTable.size(); ++i)
        EXPECT_EQ(kFontTable[i].pixelHeight, heights[i]);
    EXPECT_TRUE(kFontTable[0].alwaysBold);
    EXPECT_TRUE(kFontTable[7].symbolFace);
}

TEST(Text, InvalidUtf8IsDrawnAsLatin1) {
    platform::Image target(80, 20);
    platform::Painter painter(target);
    // The lone byte 0xE9 is not valid UTF-8, but as Latin-1 it is é. The text is still drawn.
    painter.drawText("Caf\xe9", {0, 0, 80, 20}, {14, false, false, false, false},
                     {255, 255, 255, 255}, platform::TextAlign::Left);
    // The painter still works after such a text.
    painter.fillRect({70, 0, 80, 20}, {0, 255, 0, 255});
    EXPECT_EQ(target.pixel(75, 10).green, 255);
    // Counting opaque pixels left of the green block shows that the glyphs were actually drawn.
    int lit = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y) lit += target.pixel(x, y).alpha > 128 ? 1 : 0;
    EXPECT_GT(lit, 20);
}

TEST(Text, NearlyUtf8BytesDoNotStopTheDrawing) {
    // Each looks like a UTF-8 sequence but is one cairo refuses.
    const char* const texts[] = {
        "A\xc0\x80",          // overlong zero
        "A\xc1\xbf",          // overlong two-byte form
        "A\xe0\x80\x80",      // overlong three-byte form
        "A\xed\xa0\x80",      // surrogate
        "A\xf4\x90\x80\x80",  // beyond U+10FFFF
        "A\xf7\xbf\xbf\xbf",  // beyond U+10FFFF
    };
    // Each text gets a fresh target and painter. A fill after the text proves that drawing goes
    // on, and text + 1 skips the leading 'A' in the message.
    for (const char* text : texts) {
        platform::Image target(80, 20);
        platform::Painter painter(target);
        painter.drawText(text, {0, 0, 60, 20}, {14, false, false, false, false},
                         {255, 255, 255, 255}, platform::TextAlign::Left);
        painter.fillRect({70, 0, 80, 20}, {0, 255, 0, 255});
        EXPECT_EQ(target.pixel(75, 10).green, 255) << "after " << text + 1;
    }
}

}  // namespace

namespace {

// The editor's text faces are read from their files, not asked of fontconfig.
TEST(TextFaces, EveryFaceComesFromItsFile) {
    using platform::TextFace;
    const std::pair<TextFace, const char*> faces[] = {
        {TextFace::Sans, "LiberationSans-Regular.ttf"},
        {TextFace::SansBold, "LiberationSans-Bold.ttf"},
        {TextFace::SansItalic, "LiberationSans-Italic.ttf"},
        {TextFace::SansBoldItalic, "LiberationSans-BoldItalic.ttf"},
        {TextFace::Symbol, "DejaVuSans.ttf"},
        {TextFace::SymbolBold, "DejaVuSans-Bold.ttf"},
    };
    for (const auto& [face, file] : faces) {
        EXPECT_NE(platform::textFontFace(face), nullptr) << file;
        EXPECT_TRUE(platform::textFaceFromFile(face)) << file;
        const std::string found = platform::textFaceFile(face);
        // The face's path must end with the expected file name.
        EXPECT_EQ(found.substr(found.size() - std::string(file).size()), file);
    }
    // Bold text is wider than regular text of the same size: the faces differ.
    platform::Image target(200, 20);
    platform::Painter painter(target);
    // {12, true} and {12} differ only in the bold flag, so a wider result shows that a separate
    // bold face was loaded.
    EXPECT_GT(painter.textWidth("Calorvane", {12, true}), painter.textWidth("Calorvane", {12}));
}

}  // namespace
