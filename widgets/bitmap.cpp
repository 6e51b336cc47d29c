/*
 * Draws one of the editor's bitmaps. Its size in points comes from the resource table, and its art
 * is drawn at the factor nearest the context's scale. That picture is kept until another factor is
 * asked for. Before each copy, drawFrames has the art code draw the part about to be copied. The
 * colour-keyed copy is cached and remade when the factor or the colour changes.
 */
#include "widgets/bitmap.h"

#include <utility>

#include "widgets/draw_context.h"

#include "resources/bitmap_resources.h"

namespace VSTGUI {

// An id missing from the table leaves width and height at 0, so isLoaded is false and every draw
// returns early.
CBitmap::CBitmap(int32_t resourceId) : resourceId(resourceId) {
    if (const EditorBitmapSize* size = findEditorBitmap(resourceId)) {
        width = size->width;
        height = size->height;
    }
}

CBitmap::CBitmap(platform::Image image)
    : width(image.width()), height(image.height()), image(std::move(image)) {}

const platform::Image& CBitmap::imageFor(double scale) {
    // Bitmaps made from an image, and unloaded ones, return the stored picture, which never
    // changes with the scale.
    if (resourceId == 0 || !isLoaded()) return image;
    const int percent = artPercentFor(scale);
    // The art is redrawn only when there is no picture yet or when the held picture's factor,
    // rounded to a whole percent, differs. A scale of 1.4999 reads as 150, for example.
    if (image.empty() || static_cast<int>(image.scale() * 100.0 + 0.5) != percent) {
        image = platform::Image::adopt(editorBitmapSurface(resourceId, percent));
        // A picture whose size disagrees with the table would misplace every frame.
        if (image.width() != width || image.height() != height) image = platform::Image();
    }
    return image;
}

void CBitmap::drawFrames(double scale, const CRect& destination, const CPoint& source) {
    if (resourceId == 0) return;
    drawEditorBitmapFrames(resourceId, artPercentFor(scale), source.x, source.y,
                           source.x + destination.width(), source.y + destination.height());
}

void CBitmap::draw(CDrawContext* context, const CRect& destination, const CPoint& source) {
    if (context == nullptr || !isLoaded()) return;
    drawFrames(context->getScale(), destination, source);
    context->drawImage(imageFor(context->getScale()), destination, source);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& destination,
                              const CPoint& source) {
    if (context == nullptr || !isLoaded()) return;
    // The keyed copy is made once: every frame is drawn into the picture first.
    drawFrames(context->getScale(), CRect(0, 0, width, height), CPoint());
    const platform::Image& picture = imageFor(context->getScale());
    if (picture.empty()) return;
    // Rebuilt when the factor changed since the last keyed copy. A colour change has already
    // emptied it through setTransparentColor.
    if (keyedImage.empty() || keyedImage.scale() != picture.scale())
        keyedImage = picture.keyed(
            {transparentColor.red, transparentColor.green, transparentColor.blue, 255});
    context->drawImage(keyedImage, destination, source);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& destination, const CPoint& source,
                             uint8_t alpha) {
    if (context == nullptr || !isLoaded()) return;
    drawFrames(context->getScale(), destination, source);
    context->drawImageAlpha(imageFor(context->getScale()), destination, source, alpha);
}

void CBitmap::setTransparentColor(CColor colour) {
    // Setting the same colour again keeps the cached keyed copy.
    if (colour == transparentColor) return;
    transparentColor = colour;
    keyedImage = platform::Image();
}

}  // namespace VSTGUI
