/*
 * Implements drawing for views: every shape, text or image call adds the offset to its local
 * rectangle, paints through a painter when the target image is non-empty, and grows a touched
 * rectangle in target coordinates. A context made from the frame alone draws into the frame's
 * picture; when it is destroyed it releases its painter and asks the frame to present the touched
 * area. A context given an explicit image never presents. The painter's clip is computed from the
 * offset current when the clip is set or reset, so the offset should be set first.
 * COffscreenContext draws into its own image and copies it into another context.
 */
#include "widgets/draw_context.h"

#include "widgets/frame.h"

namespace VSTGUI {

namespace {
platform::Rgba toRgba(CColor colour) {
    return {colour.red, colour.green, colour.blue, colour.alpha};
}
}  // namespace

// A null frame gives a null target, so no painter is made and drawing calls only grow the touched
// area.
CDrawContext::CDrawContext(CFrame* frame)
    : frame(frame),
      target(frame != nullptr ? &frame->getPicture() : nullptr),
      presentsToFrame(true) {
    // An empty picture gets no painter; drawing calls then skip painting but still record what
    // they would have covered.
    if (target != nullptr && !target->empty())
        painter = std::make_unique<platform::Painter>(*target);
}

CDrawContext::CDrawContext(CFrame* frame, platform::Image& target)
    : frame(frame), target(&target), presentsToFrame(false) {
    if (!target.empty()) painter = std::make_unique<platform::Painter>(target);
}

CDrawContext::~CDrawContext() {
    // The painter is released before present, so all drawing into the picture has ended before the
    // frame reads it.
    painter.reset();
    if (presentsToFrame && frame != nullptr && !touched.isEmpty()) frame->present(touched);
}

platform::Rect CDrawContext::toTarget(const CRect& rect) const {
    return {rect.left + offset.x, rect.top + offset.y, rect.right + offset.x,
            rect.bottom + offset.y};
}

// Grows the touched area by a local rectangle moved into target coordinates and cut to the moved
// clip when one is set. Example: offset (10, 20), local (0, 0, 5, 5), clip (2, 2, 100, 100): moved
// (10, 20, 15, 25) meets clip (12, 22, 110, 120), adding (12, 22, 15, 25).
void CDrawContext::touch(const CRect& local) {
    CRect moved = local;
    moved.offset(offset.x, offset.y);
    if (clipSet) {
        CRect clip = clipRect;
        clip.offset(offset.x, offset.y);
        moved = moved.intersection(clip);
    }
    touched = touched.unionWith(moved);
}

void CDrawContext::applyClip() {
    // The clip is only stored when there is no painter.
    if (painter == nullptr) return;
    if (clipSet)
        painter->setClip(toTarget(clipRect));
    else
        painter->resetClip();
}

void CDrawContext::setClipRect(const CRect& clip) {
    clipRect = clip;
    clipSet = true;
    applyClip();
}

void CDrawContext::resetClipRect() {
    clipSet = false;
    clipRect = {};
    applyClip();
}

void CDrawContext::setFont(int index, int face) {
    // An index outside the font table falls back to the system font, so fontStyle can index the
    // table unchecked; the face bits are kept as given.
    fontIndex = (index >= 0 && index < static_cast<int>(kFontTable.size())) ? index : kSystemFont;
    fontFace = face;
}

void CDrawContext::lineTo(const CPoint& point) {
    if (painter != nullptr) {
        // Pixel centres, so one-pixel lines cover whole pixels.
        painter->line(penPosition.x + offset.x + 0.5, penPosition.y + offset.y + 0.5,
                      point.x + offset.x + 0.5, point.y + offset.y + 0.5, toRgba(frameColor),
                      lineWidth);
    }
    // The recorded box widens both ends by the line width, plus one on the far side for the
    // half-pixel shift. Example: pen (2, 3) to (10, 3), width 1, gives local (1, 2, 12, 5).
    touch({std::min(penPosition.x, point.x) - lineWidth,
           std::min(penPosition.y, point.y) - lineWidth,
           std::max(penPosition.x, point.x) + lineWidth + 1,
           std::max(penPosition.y, point.y) + lineWidth + 1});
    // The end becomes the next start, so a polyline is one moveTo followed by repeated lineTo
    // calls.
    penPosition = point;
}

void CDrawContext::drawPoint(const CPoint& point, CColor colour) {
    // A point is a one-by-one filled rectangle in the given colour; the fill colour is neither
    // used nor changed.
    const CRect pixel(point.x, point.y, point.x + 1, point.y + 1);
    if (painter != nullptr) painter->fillRect(toTarget(pixel), toRgba(colour));
    touch(pixel);
}

void CDrawContext::drawRect(const CRect& rect) {
    if (painter != nullptr) painter->strokeRect(toTarget(rect), toRgba(frameColor), lineWidth);
    touch(rect);
}

void CDrawContext::fillRect(const CRect& rect) {
    if (painter != nullptr) painter->fillRect(toTarget(rect), toRgba(fillColor));
    touch(rect);
}

void CDrawContext::drawEllipse(const CRect& rect) {
    if (painter != nullptr) painter->strokeEllipse(toTarget(rect), toRgba(frameColor), lineWidth);
    touch(rect);
}

void CDrawContext::fillEllipse(const CRect& rect) {
    if (painter != nullptr) painter->fillEllipse(toTarget(rect), toRgba(fillColor));
    touch(rect);
}

namespace {
platform::FontStyle fontStyle(int index, int face) {
    const FontEntry& entry = kFontTable[static_cast<std::size_t>(index)];
    platform::FontStyle style;
    style.pixelHeight = entry.pixelHeight;
    style.symbol = entry.symbolFace;
    style.bold = entry.alwaysBold || (face & kBoldFace) != 0;
    style.italic = (face & kItalicFace) != 0;
    style.underline = (face & kUnderlineFace) != 0;
    return style;
}
}  // namespace

void CDrawContext::drawString(const std::string& text, const CRect& rect, int align) {
    // Any align value other than left or right text centres the string.
    const platform::TextAlign textAlign = align == kLeftText    ? platform::TextAlign::Left
                                          : align == kRightText ? platform::TextAlign::Right
                                                                : platform::TextAlign::Center;
    if (painter != nullptr)
        painter->drawText(text, toTarget(rect), fontStyle(fontIndex, fontFace), toRgba(fontColor),
                          textAlign);
    touch(rect);
}

int CDrawContext::getStringWidth(const std::string& text) {
    if (painter == nullptr) return 0;
    // Adding 0.5 before truncating rounds to nearest, so 12.5 becomes 13; without a painter the
    // width is 0.
    return static_cast<int>(painter->textWidth(text, fontStyle(fontIndex, fontFace)) + 0.5);
}

void CDrawContext::drawImage(const platform::Image& image, const CRect& destination,
                             const CPoint& source) {
    if (painter != nullptr) painter->drawImage(image, source.x, source.y, toTarget(destination));
    touch(destination);
}

void CDrawContext::drawImageAlpha(const platform::Image& image, const CRect& destination,
                                  const CPoint& source, uint8_t alpha) {
    if (painter != nullptr)
        painter->drawImageAlpha(image, source.x, source.y, toTarget(destination), alpha);
    touch(destination);
}

// OffscreenPicture is the first base, so the image exists before CDrawContext stores a reference
// to it. The image takes the frame's scale, or 1 without a frame.
COffscreenContext::COffscreenContext(CFrame* frame, int32_t widthPx, int32_t heightPx,
                                     CColor background)
    : OffscreenPicture{platform::Image(widthPx, heightPx,
                                       frame != nullptr ? frame->getScale() : 1.0)},
      CDrawContext(frame, image) {
    // Paints the whole picture in the background colour, which also leaves that colour as the fill
    // colour for later fills.
    setFillColor(background);
    fillRect({0, 0, widthPx, heightPx});
}

void COffscreenContext::copyFrom(CDrawContext* into, const CRect& destination,
                                 const CPoint& source) {
    // Goes through the receiving context's drawImage, so that context's offset and clip apply and
    // the copy joins its touched area.
    if (into != nullptr) into->drawImage(image, destination, source);
}

}  // namespace VSTGUI
