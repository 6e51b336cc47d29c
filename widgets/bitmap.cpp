#include "widgets/bitmap.h"

#include <map>
#include <mutex>

#include "widgets/draw_context.h"

#include "resources/bitmap_resources.h"

namespace VSTGUI {

namespace {
// Decoding the editor's bitmaps is most of the cost of opening it, so each is decoded once per
// process and shared: resource pictures are only ever read. Every editor of the process (on
// whichever user-interface thread the host gives it) uses the one cache.
platform::Image loadResource(int32_t id) {
    static std::mutex guard;
    static std::map<int32_t, platform::Image> decoded;
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = decoded.find(id);
    if (found != decoded.end()) return found->second.shared();
    if (const EmbeddedBitmap* embedded = findEmbeddedBitmap(id)) {
        platform::Image image = platform::Image::fromPng(embedded->png, embedded->pngSize);
        if (!image.empty()) decoded.emplace(id, image.shared());
        return image;
    }
    return {};
}
}  // namespace

CBitmap::CBitmap(int32_t resourceId) : resourceId(resourceId), image(loadResource(resourceId)) {}

CBitmap::CBitmap(platform::Image image) : image(std::move(image)) {}

void CBitmap::draw(CDrawContext* context, const CRect& destination, const CPoint& source) {
    if (context == nullptr || image.empty()) return;
    context->drawImage(image, destination, source);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& destination,
                              const CPoint& source) {
    if (context == nullptr || image.empty()) return;
    if (keyedImage.empty())
        keyedImage =
            image.keyed({transparentColor.red, transparentColor.green, transparentColor.blue, 255});
    context->drawImage(keyedImage, destination, source);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& destination, const CPoint& source,
                             uint8_t alpha) {
    if (context == nullptr || image.empty()) return;
    context->drawImageAlpha(image, destination, source, alpha);
}

void CBitmap::setTransparentColor(CColor colour) {
    if (colour == transparentColor) return;
    transparentColor = colour;
    keyedImage = platform::Image();
}

}  // namespace VSTGUI
