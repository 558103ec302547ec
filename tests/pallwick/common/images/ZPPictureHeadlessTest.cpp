// The image library runs without a display and never starts the GUI toolkit: a child of this
// executable does all of its work under the guard that aborts at GTK's start functions.
#include "pallwick/common/images/ZPPictureCodecs.h"
#include "tests/pallwick/common/images/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

using namespace vindle_test;

namespace
{
// Serves two purposes: its presence marks the guarded child, and its value is the directory of the
// fixtures. In an ordinary run it is unset and the child's test is skipped.
const char* const kChildVariable = "VINDLE_IMAGES_GUARDED_CHILD";
}

// The child's part, run only by the test below.
TEST(ZPPictureHeadlessTest, GuardedChild)
{
    const char* dir = std::getenv(kChildVariable);
    if (dir == nullptr)
        GTEST_SKIP() << "run by RunsUnderTheGuardWithoutADisplay";
    ZPPictureCodecs::register_handlers();
    int loaded = 0;
    for (const char* name : {"rgba.png", "baseline.jpg", "rgb.bmp", "transparent.gif", "lzw.tif",
                             "rgb.pnm", "rgb.pcx", "rgb.tga", "rgb.ico"}) {
        ZubDescStr message;
        const ZPPicture p = ZPPictureCodecs::load_file(
            ZubDescStr(wxString::FromUTF8(std::string(dir) + "/" + name)), message);
        ASSERT_TRUE(p.is_ok()) << name;
        // Scales up in one direction and down in the other. A picture of 37 × 23 becomes 75 × 12,
        // and the added 1 keeps the height above zero.
        const ZPPicture scaled = p.scaled(p.width() * 2 + 1, p.height() / 2 + 1);
        std::vector<unsigned char> png;
        ASSERT_TRUE(ZPPictureCodecs::encode_png(scaled, png)) << name;
        ++loaded;
    }
    std::cout << "guarded child: " << loaded << " formats" << std::endl;
}

TEST(ZPPictureHeadlessTest, RunsUnderTheGuardWithoutADisplay)
{
    ASSERT_FALSE(image_fixtures().empty());
    TempDir scratch;
    const std::string trace = scratch.path + "/connect";
    const std::string out = scratch.path + "/out", err = scratch.path + "/err";
    int status = -1;
    // The inner env sets LD_PRELOAD, so strace itself runs without the guard. The process number
    // is written out because /proc/self would name the launching program and not this test.
    run_command("env -u DISPLAY -u WAYLAND_DISPLAY strace -f -qq -e trace=connect -o " + trace
                    + " env G_DEBUG=fatal-criticals ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD="
                    + VINDLE_NO_GTK_INIT_PATH + " " + kChildVariable + "=" + image_fixture_dir()
                    + " /proc/" + std::to_string(getpid())
                    + "/exe --gtest_filter=ZPPictureHeadlessTest.GuardedChild >" + out + " 2>" + err,
                &status);
    EXPECT_EQ(0, status) << read_file(err);
    // An exit status of 0 is not enough, since a skipped test also gives it. The count proves that
    // the work was done and must change with the child's list.
    EXPECT_NE(std::string::npos, read_file(out).find("guarded child: 9 formats")) << read_file(out);
    EXPECT_EQ(std::string::npos, read_file(err).find("GTK initialisation")) << read_file(err);
    const std::string connects = read_file(trace);
    // The trace would show even a failed attempt to connect to a display socket.
    EXPECT_EQ(std::string::npos, connects.find("X11-unix")) << connects;
    EXPECT_EQ(std::string::npos, connects.find("wayland")) << connects;
}
