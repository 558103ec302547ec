// Whole-process driver for bench/peers/images.sh: decodes a picture with the image library
// and writes it again as PNG, as a command-line run would.
//
//   ImagesDriver IN OUT.png   exit status 0, or 1 with the decoder's message on stderr
#include "pallwick/common/images/ZPPictureCodecs.h"

#include <cstdio>
#include <vector>
#include <wx/init.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ImagesDriver IN OUT.png\n");
        return 2;
    }
    wxInitializer wx_init;
    ZubDescStr message;
    const ZPPicture picture = ZPPictureCodecs::load_file(ZubDescStr(wxString::FromUTF8(argv[1])), message);
    std::vector<unsigned char> png;
    if (!picture.is_ok() || !ZPPictureCodecs::encode_png(picture, png)) {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(message.to_wx().utf8_str()));
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    const bool written = out != nullptr && std::fwrite(png.data(), 1, png.size(), out) == png.size();
    return out != nullptr && std::fclose(out) == 0 && written ? 0 : 1;
}
