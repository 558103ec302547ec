// Decoding against python3-pil, failures and their messages, the content test, PNG encoding
// and the handler list.
#include "pallwick/common/images/ZPPictureCodecs.h"
#include "tests/pallwick/common/images/ImageFixtures.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace vindle_test;

namespace
{
// Gives the text as UTF-8 bytes, so that messages can be compared with plain std::string literals
// whatever the locale.
std::string utf8(const ZubDescStr& text)
{
    return std::string(text.to_wx().utf8_str());
}

ZubDescStr path_text(const std::string& path)
{
    return ZubDescStr(wxString::FromUTF8(path));
}

// Whatever the process writes to its standard error while `run` runs.
template <typename Run>
std::string stderr_of(Run run)
{
    // Text still buffered from before goes to the real standard error first; otherwise it would be
    // flushed into the sink and counted as output of `run`.
    std::fflush(stderr);
    TempFile sink("");
    // The redirection works on descriptor 2 itself, so it also catches libraries that write there
    // without going through the C++ streams. The duplicate keeps the real stream for restoring.
    const int saved = dup(2);
    // There is no O_CREAT: the file has to exist already, which is why the sink is made first.
    const int fd = open(sink.path.c_str(), O_WRONLY | O_TRUNC);
    dup2(fd, 2);
    close(fd);
    run();
    // What `run` left in the buffer must reach the sink before descriptor 2 is pointed back.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return read_file(sink.path);
}

// Counts what reaches it: the application's log target during a test.
struct CountingLog : wxLog
{
    int messages = 0;
    // Overriding wxLog's output function means that a message is counted and not shown.
    void DoLogTextAtLevel(wxLogLevel, const wxString&) override { ++messages; }
};
} // namespace

// Each fixture names the comparison it can stand, from byte equality to a tolerance or a mask
// test. A name that no branch knows is a failure, so a new kind of check cannot pass by being
// skipped.
TEST(ZPPictureCodecsTest, DecodesEveryFormatLikePythonPil)
{
    // Pins the size of the list, so that a fixture dropping out of it fails here and does not just
    // shrink the loop.
    ASSERT_EQ(25u, image_fixtures().size());
    for (const SImageFixture& f : image_fixtures()) {
        SCOPED_TRACE(f.name);
        const ZPPicture p = load_fixture(f.name);
        ASSERT_TRUE(p.is_ok());
        ASSERT_EQ(f.width, p.width());
        ASSERT_EQ(f.height, p.height());
        // The reference planes lie beside the fixture: ".rgb" holds three bytes a pixel, ".a" one.
        const std::string rgb = picture_rgb(p), want = read_file(image_fixture_path(f.name) + ".rgb");
        const std::string want_alpha = read_file(image_fixture_path(f.name) + ".a");
        // The loops below index both strings with the same i, so the sizes must agree before any
        // of them runs.
        ASSERT_EQ(want.size(), rgb.size());
        // Planes are compared with == inside EXPECT_TRUE because EXPECT_EQ would print both of
        // them in full on a mismatch.
        if (f.check == "exact") {
            EXPECT_TRUE(want == rgb);
            EXPECT_TRUE(want_alpha == picture_alpha(p)) << "alpha plane";
        }
        else if (f.check == "rgb") {
            EXPECT_TRUE(want == rgb);
        }
        else if (f.check == "cmyk") {
            // Allows one step of difference per channel. The casts go through uint8_t because
            // plain char may be signed: 0x80 and 0x7F are one step apart, but as signed chars they
            // would be 255 apart.
            for (std::size_t i = 0; i < rgb.size(); ++i)
                ASSERT_LE(std::abs(int(std::uint8_t(rgb[i])) - int(std::uint8_t(want[i]))), 1) << i;
        }
        else if (f.check == "premultiplied") {
            // libtiff's RGBA reading premultiplies the colours by their alpha.
            ASSERT_TRUE(want_alpha == picture_alpha(p));
            for (std::size_t i = 0; i < rgb.size(); ++i) {
                // Three colour bytes share one alpha byte: i = 3, 4 and 5 all use alpha 1.
                const int a = std::uint8_t(want_alpha[i / 3]);
                // For example, a reference value of 200 with alpha 128 gives 25600 / 255 = 100.
                // The division rounds down, and the tolerance of one accepts a decoder that rounds
                // the other way.
                const int expected = std::uint8_t(want[i]) * a / 255;
                ASSERT_LE(std::abs(int(std::uint8_t(rgb[i])) - expected), 1) << i;
            }
        }
        else if (f.check == "mask") {
            unsigned char r = 0, g = 0, b = 0;
            // Transparency is expected here as a single reserved colour, and the next check makes
            // sure that no alpha plane exists beside it.
            ASSERT_TRUE(p.get_mask_colour(r, g, b));
            EXPECT_EQ(nullptr, p.alpha());
            for (std::size_t i = 0; i < want_alpha.size(); ++i) {
                const bool masked = std::uint8_t(rgb[3 * i]) == r && std::uint8_t(rgb[3 * i + 1]) == g
                                    && std::uint8_t(rgb[3 * i + 2]) == b;
                // Only the reference alpha decides which pixels are transparent. Their own
                // reference colour is not compared, since the mask colour takes its place.
                if (want_alpha[i] == 0)
                    ASSERT_TRUE(masked) << i;
                else {
                    // An opaque pixel of exactly the mask colour would turn transparent when
                    // drawn, so the mask must be a colour that no opaque pixel has.
                    ASSERT_FALSE(masked) << "an opaque pixel uses the mask colour: " << i;
                    ASSERT_EQ(want.substr(3 * i, 3), rgb.substr(3 * i, 3)) << i;
                }
            }
        }
        else
            ADD_FAILURE() << f.check;
    }
}

TEST(ZPPictureCodecsTest, FailuresGiveAnInvalidPictureAndTheirOwnMessagesOnly)
{
    const std::string png = read_file(image_fixture_path("rgb.png"));
    ASSERT_FALSE(png.empty());
    // Half of the PNG keeps its signature, so it is recognised as a PNG and fails later than the
    // other two, which match no format.
    TempFile truncated(png.substr(0, png.size() / 2)), text("some words\n"), empty("");

    CountingLog application;
    wxLog* previous = wxLog::SetActiveTarget(&application);
    struct Row
    {
        const std::string* path;
        std::vector<std::string> first_lines; // the messages, line by line, as far as given
        // Zero leaves the wording open; the row then only requires a message that is not empty and
        // has no newline at its end.
        std::size_t lines;
    };
    const Row rows[] = {{&truncated.path, {}, 0},
                        {&text.path, {"Unknown image data format."}, 2},
                        {&empty.path, {"Unknown image data format."}, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(*r.path);
        ZubDescStr message;
        ZPPicture p;
        const std::string err =
            stderr_of([&] { p = ZPPictureCodecs::load_file(path_text(*r.path), message); });
        EXPECT_FALSE(p.is_ok());
        EXPECT_EQ("", err);
        const std::string m = utf8(message);
        EXPECT_FALSE(m.empty());
        // The message ends without a newline, so a message of two lines contains exactly one; the
        // thread test below counts on that.
        EXPECT_NE('\n', m.back());
        std::vector<std::string> lines;
        std::istringstream in(m);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (r.lines != 0) {
            // Stops the test on a wrong count, because both lines are indexed below.
            ASSERT_EQ(r.lines, lines.size()) << m;
            EXPECT_EQ(r.first_lines[0], lines[0]);
            // The reason comes first and the line naming the file second.
            EXPECT_EQ(0u, lines[1].find("Failed to load image from file ")) << lines[1];
            EXPECT_NE(std::string::npos, lines[1].find(*r.path)) << lines[1];
        }
    }
    // From memory: the same, without a file name.
    ZubDescStr message;
    EXPECT_FALSE(ZPPictureCodecs::load_buffer("", 0, message).is_ok());
    EXPECT_EQ("Unknown image data format.", utf8(message));
    // The counting target is a local object, so wxWidgets must get its former target back before
    // this one goes out of scope.
    wxLog::SetActiveTarget(previous);
    // The reasons belong in the caller's message alone; even one reaching the application's log
    // target would show up in this count.
    EXPECT_EQ(0, application.messages);
}

TEST(ZPPictureCodecsTest, InputsTheDecodersCannotTakeAreRefused)
{
    // Found by fuzzing: the toolkit's GIF decoder wrote past its code table, its PNM decoder
    // divided by zero.
    struct Row
    {
        const char* input;
        const char* message;
    };
    const Row rows[] = {
        {"regress-009450f00c7a16a1", "Invalid GIF data: the decoder cannot read it safely."},
        {"regress-3dc3d2f6737b8bb0", "Invalid GIF data: the decoder cannot read it safely."},
        {"regress-6e7cbc811631cb05", "Invalid GIF data: the decoder cannot read it safely."},
        {"regress-f14931f39c154068", "Invalid GIF data: the decoder cannot read it safely."},
        {"regress-ea0cc9d2db4a1870", "Invalid PNM data: its header is malformed."},
        {"regress-65084d38995f80d7", "Invalid PNM data: its header is malformed."}};
    for (const Row& row : rows) {
        // The path relies on the joining of adjacent literals, so VINDLE_SOURCE_DIR has to expand
        // to a string literal.
        const std::string bytes = read_file(std::string(VINDLE_SOURCE_DIR "/tests/data/fuzz/PictureDecode/") + row.input);
        ASSERT_FALSE(bytes.empty()) << row.input;
        TempFile file(bytes);
        // Both ways in must give the very same text. Unlike an unknown format, a refusal adds no
        // line with the file name, even when loading from a file.
        for (int from_file = 0; from_file < 2; ++from_file) {
            ZubDescStr message;
            const ZPPicture p = from_file ? ZPPictureCodecs::load_file(path_text(file.path), message)
                                          : ZPPictureCodecs::load_buffer(bytes.data(), bytes.size(), message);
            EXPECT_FALSE(p.is_ok()) << row.input;
            EXPECT_EQ(row.message, utf8(message)) << row.input;
        }
    }
    // Large noisy GIFs of both writers, whose tables fill and clear many times, still load
    // as python3-pil reads them.
    TempDir dir;
    const std::string pil = dir.path + "/pil.gif", magick = dir.path + "/magick.gif";
    // The fixed seed repeats the same picture on each run. Its 60000 pixels fill 300 × 200, the
    // 768 palette bytes are 256 colours of three bytes, and random indices rarely repeat in runs,
    // which makes the code table grow quickly.
    run("/usr/bin/python3 -c 'import random, sys; from PIL import Image; random.seed(5); "
        "im = Image.new(\"P\", (300, 200)); im.putpalette(random.randbytes(768)); "
        "im.putdata([random.randrange(256) for _ in range(60000)]); im.save(sys.argv[1])' "
        + pil);
    // This noise has no seed and may differ from run to run. That does no harm, as the expected
    // pixels are read from the same file below and not from a stored reference.
    run("/usr/bin/convert -size 300x200 xc: +noise Random -colors 256 " + magick);
    for (const std::string& path : {pil, magick}) {
        ZubDescStr message;
        const ZPPicture p = ZPPictureCodecs::load_file(path_text(path), message);
        ASSERT_TRUE(p.is_ok()) << path << utf8(message);
        EXPECT_TRUE(picture_rgb(p) == run("/usr/bin/python3 -c 'import sys; from PIL import Image; "
                                          "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' "
                                          + path))
            << path;
    }
}

TEST(ZPPictureCodecsTest, ThreadsLoadingBadFilesAtOnceGetOnlyTheirOwnMessages)
{
    TempFile a("first bad file\n"), b("second bad file\n");
    std::string messages[2];
    // A thread keeps its first wrong message and stops. Each one writes only its own slot, so no
    // lock is needed, and the assertions wait until both have ended.
    auto work = [&](int which, const std::string& path)
    {
        for (int i = 0; i < 50; ++i) {
            ZubDescStr message;
            ZPPictureCodecs::load_file(path_text(path), message);
            const std::string m = utf8(message);
            // A right message names this thread's own file and has two lines, hence one newline.
            // Text leaking in from the other thread would change the count or replace the path.
            if (m.find(path) == std::string::npos || std::count(m.begin(), m.end(), '\n') != 1) {
                messages[which] = m;
                return;
            }
        }
    };
    std::thread first(work, 0, a.path), second(work, 1, b.path);
    first.join();
    second.join();
    EXPECT_EQ("", messages[0]);
    EXPECT_EQ("", messages[1]);
}

TEST(ZPPictureCodecsTest, CanReadTheFirstBytes)
{
    for (const char* name : {"rgb.png", "baseline.jpg", "rgb.bmp", "opaque.gif", "rgb.tif", "rgb.pnm",
                             "rgb.pcx", "rgb.tga", "rgb.ico"}) {
        // A file shorter than 8192 bytes is passed whole, as substr stops at the end.
        const std::string head = read_file(image_fixture_path(name)).substr(0, 8192);
        EXPECT_TRUE(ZPPictureCodecs::can_read(head.data(), head.size())) << name;
    }
    const std::string elf = read_file("/proc/self/exe").substr(0, 8192);
    struct Row
    {
        std::string bytes;
        bool readable;
    };
    // The test looks at leading bytes only and does not promise that decoding will succeed: the
    // last row is ordinary text and still counts as readable.
    const Row rows[] = {{"Text that starts with a letter\n", false},
                        {elf, false},
                        {"", false},
                        // PCX's test is one byte, 0x0A.
                        {"\nline feed first\n", true}};
    for (const Row& r : rows)
        EXPECT_EQ(r.readable, ZPPictureCodecs::can_read(r.bytes.data(), r.bytes.size()))
            << r.bytes.substr(0, 20);
}

TEST(ZPPictureCodecsTest, PngEncodingReadsBackInPythonPilAndIdentify)
{
    for (const char* name : {"rgb.png", "rgba.png"}) {
        SCOPED_TRACE(name);
        const ZPPicture p = load_fixture(name);
        std::vector<unsigned char> png;
        ASSERT_TRUE(ZPPictureCodecs::encode_png(p, png));
        TempFile written(std::string(png.begin(), png.end()));
        const std::string pil = run(
            "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
            "sys.stdout.buffer.write(im.convert(\"RGBA\").tobytes())' "
            + written.path);
        ASSERT_EQ(std::size_t(p.width()) * p.height() * 4, pil.size());
        std::string rgb, alpha;
        // Splits the RGBA quadruples into a colour and an alpha plane, the layout that the picture
        // helpers return.
        for (std::size_t i = 0; i < pil.size(); i += 4) {
            rgb += pil.substr(i, 3);
            alpha += pil[i + 3];
        }
        EXPECT_TRUE(picture_rgb(p) == rgb);
        const bool has_alpha = p.alpha() != nullptr;
        EXPECT_EQ(std::string(name) == "rgba.png", has_alpha);
        // Without an alpha plane python3-pil fills in 255 when converting to RGBA, so every alpha
        // byte must be 0xFF.
        if (has_alpha)
            EXPECT_TRUE(picture_alpha(p) == alpha);
        else
            EXPECT_EQ(std::string(alpha.size(), '\xff'), alpha);
        // The conversion to RGBA above hides whether the file itself stores alpha; identify
        // reports the channels really written.
        EXPECT_EQ("37 23 " + std::string(has_alpha ? "srgba" : "srgb"),
                  run("/usr/bin/identify -format '%w %h %[channels]' " + written.path));
    }
    std::vector<unsigned char> out{1, 2};
    EXPECT_FALSE(ZPPictureCodecs::encode_png(ZPPicture(), out));
}

TEST(ZPPictureCodecsTest, HandlersInRegistrationOrderOnceEach)
{
    ZPPictureCodecs::register_handlers();
    // The second call must add nothing, or the list below would hold extensions twice.
    ZPPictureCodecs::register_handlers();
    const std::vector<ZPPictureCodecs::SHandler> handlers = ZPPictureCodecs::list_handlers();
    std::string extensions;
    for (const auto& h : handlers)
        extensions += utf8(h.extension) + " ";
    // The order is part of the check, and the space at the end comes from the loop, which adds one
    // after each extension.
    EXPECT_EQ("bmp png jpg tif gif pnm pcx iff ico cur ani tga xpm ", extensions);
    ASSERT_FALSE(handlers.empty());
    EXPECT_EQ("image/x-bmp", utf8(handlers[0].mime_type));
    EXPECT_EQ("image/png", utf8(handlers[1].mime_type));
}
