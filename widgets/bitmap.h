// A picture shared by reference counting: one of the editor's bitmaps by id (drawn by the art
// code at the factor it is shown at), or made from an image. Draws plainly, colour-keyed (the
// transparent colour) or with constant alpha.
#pragma once

#include "platform/graphics.h"
#include "widgets/geometry.h"
#include "widgets/reference_counter.h"

namespace VSTGUI {

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    // An unknown id gives an empty 0 x 0 bitmap that draws nothing.
    explicit CBitmap(int32_t resourceId);
    explicit CBitmap(platform::Image image);

    // Copies the part at `source` to `destination` (local coordinates of the context).
    void draw(CDrawContext* context, const CRect& destination, const CPoint& source = CPoint());
    // Leaves out every pixel of the transparent colour.
    void drawTransparent(CDrawContext* context, const CRect& destination,
                         const CPoint& source = CPoint());
    void drawAlphaBlend(CDrawContext* context, const CRect& destination,
                        const CPoint& source = CPoint(), uint8_t alpha = 128);

    int32_t getResourceID() const { return resourceId; }
    // The size in points, the same at every factor.
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    bool isLoaded() const { return width > 0 && height > 0; }

    void setTransparentColor(CColor colour);
    CColor getTransparentColor() const { return transparentColor; }

    // The picture to draw at `scale`: a resource bitmap drawn at the art's factor nearest to
    // it (drawn at the first call for that factor, shared with every bitmap of the process),
    // else the picture the bitmap was made from. Empty when drawing failed.
    const platform::Image& imageFor(double scale);

private:
    // A film strip's frames are drawn when first shown: those under the part to be copied.
    void drawFrames(double scale, const CRect& destination, const CPoint& source);

    int32_t resourceId = 0;
    int32_t width = 0;
    int32_t height = 0;
    platform::Image image;  // a resource bitmap's: the factor last asked for
    CColor transparentColor = kTransparentWhite;
    platform::Image
        keyedImage;  // made at the first transparent draw, remade when the colour changes
};

}  // namespace VSTGUI
