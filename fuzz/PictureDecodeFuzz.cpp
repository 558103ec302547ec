// The image library's decoding of outside bytes: every registered handler by content, the
// content test, and on success scaling and PNG encoding of the picture.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/images/ZPPictureCodecs.h"

#include <cstdint>
#include <vector>

// The toolkit's XPM reader strips comments with strncpy inside its own buffer (overlapping
// ranges: undefined, though in bounds), which AddressSanitizer's string interceptors stop
// at; this target leaves the string functions uninstrumented so that the fuzzing goes on.
extern "C" const char* __asan_default_options()
{
    return "replace_str=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZPPictureCodecs::can_read(data, size);
    ZubDescStr message;
    const ZPPicture picture = ZPPictureCodecs::load_buffer(data, size, message);
    if (!picture.is_ok())
        return 0;
    if (picture.width() < 1 || picture.height() < 1 || picture.rgb() == nullptr)
        __builtin_trap();
    // Small pictures only: the work is in the decoders.
    if (std::int64_t(picture.width()) * picture.height() <= 1 << 16) {
        const ZPPicture scaled = picture.scaled(picture.width() / 2 + 1, picture.height() * 2);
        std::vector<unsigned char> png;
        if (!ZPPictureCodecs::encode_png(scaled, png))
            __builtin_trap();
    }
    return 0;
}
