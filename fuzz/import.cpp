// Text and CSV from anywhere into the image: import either takes it whole
// or refuses it with a line and field and leaves the image as it was; what
// it takes exports and imports again to the same image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/radio_image.h"
#include "edit/image_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    uint8_t image[kImageSize];
    // The base: a fixed pattern, so every byte of it is known.
    for (int i = 0; i < kImageSize; i++) image[i] = static_cast<uint8_t>(i * 37 + 11);
    uint8_t before[kImageSize];
    std::memcpy(before, image, kImageSize);
    std::string error;
    if (!ImportImageText(text, image, &error)) {
        if (std::memcmp(image, before, kImageSize) != 0) std::abort();
        if (error.compare(0, 5, "line ") != 0) std::abort();
        return 0;
    }
    uint8_t again[kImageSize];
    std::memcpy(again, before, kImageSize);
    if (!ImportImageText(ExportImageText(image), again, &error)) std::abort();
    if (std::memcmp(again, image, kImageSize) != 0) std::abort();
    std::memcpy(again, image, kImageSize);
    if (!ImportImageText(ExportChannelCsv(image), again, &error)) std::abort();
    if (std::memcmp(again, image, kImageSize) != 0) std::abort();
    return 0;
}
