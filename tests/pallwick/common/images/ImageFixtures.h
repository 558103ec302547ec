// The image library's fixtures: written once per test process by tests/data/images/
// make_fixtures.py (python3-pil and ImageMagick), with python3-pil's decoding of each.
#pragma once

#include "pallwick/common/images/ZPPictureCodecs.h"
#include "pallwick/common/images/ZPPictureWx.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace vindle_test
{
struct SImageFixture
{
    std::string name;  // file name in image_fixture_dir()
    std::string check; // exact, cmyk, premultiplied, mask, rgb
    int width = 0;
    int height = 0;
};

inline const std::string& image_fixture_dir()
{
    static TempDir dir;
    return dir.path;
}

// The manifest, made on first call; empty when the peers failed (a failed expectation then).
inline const std::vector<SImageFixture>& image_fixtures()
{
    static const std::vector<SImageFixture> fixtures = []
    {
        std::vector<SImageFixture> list;
        int status = -1;
        const std::string manifest =
            run_command("/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/data/images/make_fixtures.py "
                            + image_fixture_dir(),
                        &status);
        EXPECT_EQ(0, status) << "python3-pil and ImageMagick make the fixtures";
        std::istringstream in(manifest);
        for (SImageFixture f; in >> f.name >> f.check >> f.width >> f.height;)
            list.push_back(f);
        return list;
    }();
    return fixtures;
}

// The fixture's path; makes the fixtures first, so that any test may start with it.
inline std::string image_fixture_path(const std::string& name)
{
    image_fixtures();
    return image_fixture_dir() + "/" + name;
}

inline ZPPicture load_fixture(const std::string& name)
{
    ZubDescStr message;
    return ZPPictureCodecs::load_file(ZubDescStr(wxString::FromUTF8(image_fixture_path(name))),
                                      message);
}

// A picture of width x height pixels copied from `rgb` (3 bytes a pixel) and, when not empty,
// `alpha` (1 byte a pixel).
inline ZPPicture make_picture(int width, int height, const std::string& rgb, const std::string& alpha = "")
{
    const std::size_t n = std::size_t(width) * height;
    wxImage image(width, height, false);
    std::memcpy(image.GetData(), rgb.data(), 3 * n);
    if (!alpha.empty()) {
        image.SetAlpha();
        std::memcpy(image.GetAlpha(), alpha.data(), n);
    }
    return fnPictureFromWxImage(image);
}

inline std::string picture_rgb(const ZPPicture& p)
{
    return p.rgb() ? std::string(reinterpret_cast<const char*>(p.rgb()),
                                 std::size_t(p.width()) * p.height() * 3)
                   : std::string();
}

inline std::string picture_alpha(const ZPPicture& p)
{
    return p.alpha() ? std::string(reinterpret_cast<const char*>(p.alpha()),
                                   std::size_t(p.width()) * p.height())
                     : std::string();
}
} // namespace vindle_test
