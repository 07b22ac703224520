// Label text of arbitrary bytes in an arbitrary box and style: decoding, wrapping, aligning and
// rendering never crash, the content size is the box where one is given, and the rendered
// picture is the content's size rounded up (at most the largest picture side). The first four
// bytes choose the style and the box; the rest is the text. Uses the DejaVu Sans font of
// fonts-dejavu-core.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/AutoreleasePool.h"
#include "render/Image.h"
#include "platform/FileUtils.h"
#include "scene/Label.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        FileUtils::getInstance()->setDefaultResourceRootPath("/usr/share/fonts/truetype/dejavu/");
        return FileUtils::getInstance()->isFileExist("DejaVuSans.ttf");
    }();
    if (!ready || size < 4) return 0;
    const uint8_t style = data[0];
    const float fontSize = float(1 + data[1] % 64);
    const Size box(float(data[2] % 4 == 0 ? 0 : data[2]), float(data[3] % 4 == 0 ? 0 : data[3]));
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    Label* label = Label::createWithTTF(text, "DejaVuSans.ttf", fontSize, box,
                                        TextHAlignment(style % 3), TextVAlignment((style / 3) % 3));
    if (style & 0x10) label->enableBold();
    if (style & 0x20) label->enableOutline({255, 255, 255, 255}, (style >> 6) + 1);
    const Size content = label->getContentSize();
    if ((box.width > 0 && content.width != box.width) || (box.height > 0 && content.height != box.height))
        std::abort();
    if (Texture2D* texture = label->getTexture()) {
        // The picture covers the content, up to the largest picture side the engine makes.
        const float side = float(kMaxImageSide);
        if (float(texture->getPixelsWide()) < std::min(content.width, side) ||
            float(texture->getPixelsHigh()) < std::min(content.height, side) ||
            texture->cpuPixels().size() != size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * 4)
            std::abort();
    } else if (!text.empty() && content.width > 0 && content.height > 0 && box.width == 0 && box.height == 0) {
        std::abort();  // text with an extent of its own renders something
    }
    label->setString(text + "\n" + text);
    label->getTexture();
    AutoreleasePool::instance().drain();
    return 0;
}
