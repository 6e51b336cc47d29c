#include "widgets/bitmap.h"

#include <cmath>
#include <map>
#include <utility>
#include <mutex>

#include "widgets/draw_context.h"

#include "resources/bitmap_resources.h"

namespace VSTGUI {

namespace {
// Decoding the editor's bitmaps is most of the cost of opening it, so each is decoded once per
// process and shared: resource pictures are only ever read. Every editor of the process (on
// whichever user-interface thread the host gives it) uses the one cache.
platform::Image loadResource(int32_t id, int percent = 100) {
    static std::mutex guard;
    static std::map<std::pair<int32_t, int>, platform::Image> decoded;
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = decoded.find({id, percent});
    if (found != decoded.end()) return found->second.shared();
    if (const EmbeddedBitmap* embedded = findEmbeddedBitmap(id, percent)) {
        platform::Image image =
            platform::Image::fromPng(embedded->png, embedded->pngSize, percent / 100.0);
        if (!image.empty()) decoded.emplace(std::make_pair(id, percent), image.shared());
        return image;
    }
    return {};
}

// The art's factor nearest to `scale`; 100 for anything at or below it.
int artPercentFor(double scale) {
    int best = 100;
    for (const int percent : kEmbeddedScalePercents) {
        if (std::abs(percent - scale * 100.0) < std::abs(best - scale * 100.0)) best = percent;
    }
    return best;
}
}  // namespace

CBitmap::CBitmap(int32_t resourceId) : resourceId(resourceId), image(loadResource(resourceId)) {}

CBitmap::CBitmap(platform::Image image) : image(std::move(image)) {}

const platform::Image& CBitmap::imageFor(double scale) {
    const int percent = artPercentFor(scale);
    if (percent == 100 || resourceId == 0 || image.empty()) return image;
    if (scaledImage.empty() || static_cast<int>(scaledImage.scale() * 100.0 + 0.5) != percent) {
        scaledImage = loadResource(resourceId, percent);
        // A set whose size disagrees with the 100 % picture would misplace every frame.
        if (scaledImage.width() != image.width() || scaledImage.height() != image.height())
            scaledImage = platform::Image();
    }
    return scaledImage.empty() ? image : scaledImage;
}

void CBitmap::draw(CDrawContext* context, const CRect& destination, const CPoint& source) {
    if (context == nullptr || image.empty()) return;
    context->drawImage(imageFor(context->getScale()), destination, source);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& destination,
                              const CPoint& source) {
    if (context == nullptr || image.empty()) return;
    const platform::Image& picture = imageFor(context->getScale());
    if (keyedImage.empty() || keyedImage.scale() != picture.scale())
        keyedImage = picture.keyed(
            {transparentColor.red, transparentColor.green, transparentColor.blue, 255});
    context->drawImage(keyedImage, destination, source);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& destination, const CPoint& source,
                             uint8_t alpha) {
    if (context == nullptr || image.empty()) return;
    context->drawImageAlpha(imageFor(context->getScale()), destination, source, alpha);
}

void CBitmap::setTransparentColor(CColor colour) {
    if (colour == transparentColor) return;
    transparentColor = colour;
    keyedImage = platform::Image();
}

}  // namespace VSTGUI
