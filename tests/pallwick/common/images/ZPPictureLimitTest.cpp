// Headers that declare huge pictures are refused before the toolkit's decoders allocate
// them; ordinary pictures of every format still decode.
#include "pallwick/common/images/ZPPictureCodecs.h"
#include "tests/pallwick/common/images/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vindle_test;

namespace
{
// Lowest byte first, and bits above n bytes are dropped: le(0x1234, 2) gives 34 12.
std::string le(std::uint64_t value, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// Highest byte first: be(13, 4) gives 00 00 00 0D.
std::string be(std::uint64_t value, int n)
{
    std::string out;
    for (int i = n - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// Zero bytes need a counted string, because a plain literal appended to a string ends at its first
// zero.
std::string zeros(std::size_t n)
{
    return std::string(n, '\0');
}

// A BITMAPINFOHEADER.
std::string dib(std::int32_t width, std::int32_t height, int bits, int compression = 0)
{
    // The fields add up to the 40 bytes declared first. A negative height, which marks a top-down
    // bitmap, keeps its two's complement bits through the cast.
    return le(40, 4) + le(std::uint32_t(width), 4) + le(std::uint32_t(height), 4) + le(1, 2)
           + le(bits, 2) + le(compression, 4) + zeros(20);
}

// 54 is the 14-byte file header plus the 40 bytes of dib(); just 4 bytes of pixel data follow,
// whatever size is declared.
std::string bmp(std::int32_t width, std::int32_t height, int bits, int compression = 0)
{
    return "BM" + le(54 + 4, 4) + zeros(4) + le(54, 4) + dib(width, height, bits, compression)
           + zeros(4);
}

// PNG's chunk checksum (CRC-32), so that the decoder gets past the header.
std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The mask 0u - (crc & 1) is all ones when the lowest bit is set and zero otherwise, which
        // applies the polynomial without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string png(std::uint32_t width, std::uint32_t height)
{
    const std::string ihdr = "IHDR" + be(width, 4) + be(height, 4) + "\x08\x02" + zeros(3);
    // The length 13 counts the data alone, while the checksum also covers the type, so "IHDR" is
    // part of the checked string. No image data follows the header, so the declared size is all
    // there is to judge.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be(13, 4) + ihdr + be(crc32(ihdr), 4) + be(0, 4)
           + "IEND" + be(crc32("IEND"), 4);
}

std::string jpeg(std::uint32_t width, std::uint32_t height)
{
    // Segment lengths include their own two bytes: 16 = 2 + 4 + 10, and 11 = 2 + 9. The frame
    // header stores height before width, each in 16 bits, which caps a side at 65535.
    return std::string("\xFF\xD8\xFF\xE0", 4) + be(16, 2) + "JFIF" + zeros(10)
           + std::string("\xFF\xC0", 2) + be(11, 2) + "\x08" + be(height, 2) + be(width, 2)
           + "\x01\x01\x11" + zeros(1) + std::string("\xFF\xD9", 2);
}

// A TIFF of directories of (width, height, compression), each 8-bit RGB.
std::string tiff(bool big_endian, bool big_tiff, const std::vector<std::array<std::uint64_t, 3>>& dirs)
{
    auto num = [&](std::uint64_t v, int n) { return big_endian ? be(v, n) : le(v, n); };
    // Classic TIFF has 4-byte offsets and a 2-byte entry count; BigTIFF uses 8 bytes for both.
    const int offset = big_tiff ? 8 : 4, count = big_tiff ? 8 : 2;
    std::string out = big_endian ? "MM" : "II";
    out += big_tiff ? num(43, 2) + num(8, 2) + num(0, 2) + num(16, 8) : num(42, 2) + num(8, 4);
    for (std::size_t d = 0; d < dirs.size(); ++d) {
        const std::uint64_t tags[][2] = {{256, dirs[d][0]}, {257, dirs[d][1]}, {258, 8}, {259, dirs[d][2]},
                                         {262, 2}, {273, 8}, {277, 3}, {278, dirs[d][1]}, {279, 16}};
        out += num(std::size(tags), count);
        // Every value is a 4-byte integer placed at the start of its field, so the padding of
        // BigTIFF's wider field comes after it in both byte orders.
        for (const auto& tag : tags)
            out += num(tag[0], 2) + num(4, 2) + num(1, offset) + num(tag[1], 4) + zeros(std::size_t(offset - 4));
        // The next directory starts right behind this offset field. In a classic file the first
        // directory ends at 8 + 2 + 9 * 12 = 118, so a second one begins at 122. Zero ends the
        // chain.
        const std::uint64_t next = d + 1 < dirs.size() ? out.size() + std::uint64_t(offset) : 0;
        out += num(next, offset);
    }
    return out + zeros(64);
}

// A GIF of frames of these sizes, each one code: clear, then end.
std::string gif(const std::vector<std::pair<int, int>>& frames)
{
    // The screen takes the size of the last frame, so the list must not be empty.
    std::string out = "GIF89a" + le(std::uint32_t(frames.back().first), 2)
                      + le(std::uint32_t(frames.back().second), 2) + zeros(3);
    for (const auto& [w, h] : frames)
        out += "," + le(0, 2) + le(0, 2) + le(std::uint32_t(w), 2) + le(std::uint32_t(h), 2) + zeros(1)
               + "\x02\x01\x44" + zeros(1);
    return out + ";";
}

std::string pcx(int width, int height)
{
    // PCX stores the last column and row, not the size: a width of 60000 is written as 59999. The
    // 53 zeros bring the plane count to its place at byte 65.
    std::string out = "\x0A\x05\x01\x08" + le(0, 2) + le(0, 2) + le(std::uint32_t(width - 1), 2)
                      + le(std::uint32_t(height - 1), 2) + zeros(53) + "\x03" + le(std::uint32_t(width), 2);
    return out + zeros(128 - out.size()) + zeros(16);
}

std::string tga(int width, int height, int type)
{
    // The header is 18 bytes and 16 more follow, hence the 34 bytes held in the truncated row
    // below. The 300000018 needed there are 18 + 10000 * 10000 * 3.
    return std::string("\x00\x00", 2) + char(type) + zeros(9) + le(std::uint32_t(width), 2)
           + le(std::uint32_t(height), 2) + "\x18" + zeros(1) + zeros(16);
}

std::string iff(int width, int height, int compression)
{
    const std::string bmhd = "BMHD" + be(20, 4) + be(std::uint32_t(width), 2) + be(std::uint32_t(height), 2)
                             + zeros(4) + "\x18" + zeros(1) + char(compression) + zeros(9);
    const std::string body = "BODY" + be(4, 4) + zeros(4);
    // The outer size counts "ILBM" and both chunks but not its own 8 bytes. The whole input is 8 +
    // 4 + 28 + 12 = 52 bytes.
    return "FORM" + be(4 + bmhd.size() + body.size(), 4) + "ILBM" + bmhd + body;
}

// An icon (type 1) or cursor (type 2) file of one entry holding `image`.
std::string icon(int type, const std::string& image)
{
    // The image starts at 22, after the 6-byte header and one 16-byte entry. The entry's own size
    // bytes stay zero, so the dimensions have to come from the image.
    return zeros(2) + le(std::uint32_t(type), 2) + le(1, 2) + zeros(8) + le(image.size(), 4) + le(22, 4) + image;
}

std::string ani(std::uint32_t frames, const std::string& ico)
{
    const std::string anih = "anih" + le(36, 4) + le(36, 4) + le(frames, 4) + le(1, 4) + zeros(16) + le(10, 4) + le(1, 4);
    // The list size covers "fram", the 8 bytes of the icon chunk's header and the icon itself.
    const std::string list = "LIST" + le(4 + 8 + ico.size(), 4) + "fram" + "icon" + le(ico.size(), 4) + ico;
    return "RIFF" + le(4 + anih.size() + list.size(), 4) + "ACON" + anih + list;
}

std::string xpm(const std::string& values)
{
    return "/* XPM */\nstatic char *x[] = {\n/* columns rows colors chars */\n\"" + values
           + "\",\n\"a c #FF0000\",\n\"a\"};\n";
}

std::string too_large(std::uint64_t w, std::uint64_t h)
{
    // The tests compare whole messages, so this wording has to follow the decoder's exactly,
    // multiplication sign included.
    return "Picture too large: " + std::to_string(w) + " \u00d7 " + std::to_string(h) + " pixels.";
}

std::string truncated(std::uint64_t w, std::uint64_t h, std::uint64_t needed, std::uint64_t held)
{
    return "Picture data truncated: " + std::to_string(w) + " \u00d7 " + std::to_string(h) + " pixels need "
           + std::to_string(needed) + " bytes, the input holds " + std::to_string(held) + ".";
}

// The decoder messages of loading `bytes` from a buffer and from a file, in a child process
// whose address space may grow by 256 MiB only: a decoder allocating what the header
// declares fails there, and so does the case.
std::string messages_under_memory_limit(const std::string& bytes)
{
    TempFile file(bytes);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return "no pipe";
    // The limit is set in a child because a lowered hard limit cannot in general be raised again
    // and would hamper the remaining tests.
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        long pages = 0;
        // The first field of statm is the present address space in pages, so the limit is relative
        // to what the process already uses. The 256 MiB on top are 268435456 bytes, less than the
        // 300000000 that a 10000 × 10000 RGB picture takes.
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        const rlimit bound = {limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        std::string out;
        for (int from_file = 0; from_file < 2; ++from_file) {
            ZubDescStr message;
            const ZPPicture p = from_file ? ZPPictureCodecs::load_file(ZubDescStr(wxString::FromUTF8(file.path)), message)
                                          : ZPPictureCodecs::load_buffer(bytes.data(), bytes.size(), message);
            // The prefix makes a picture that was accepted after all differ from the expected
            // refusal.
            out += (p.is_ok() ? "decoded: " : "") + std::string(message.to_wx().utf8_str()) + "\n";
        }
        const ssize_t written = write(pipe_fds[1], out.data(), out.size());
        // _exit skips destructors and exit handlers, so the child neither runs the clean-up of
        // objects shared with the parent nor writes out buffers copied from it.
        _exit(written == ssize_t(out.size()) ? 0 : 1);
    }
    // The parent has to give up its writing end, or read would never see the end of the data. It
    // reads before it waits, so a child filling the pipe cannot block for good.
    close(pipe_fds[1]);
    std::string out;
    char block[4096];
    for (ssize_t n; (n = read(pipe_fds[0], block, sizeof block)) > 0;)
        out.append(block, std::size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "child ended with status " + std::to_string(status);
    return out;
}
} // namespace

TEST(ZPPictureLimitTest, HugeDeclaredSizesAreRefusedBeforeDecoding)
{
    ZPPictureCodecs::register_handlers();
    struct Row
    {
        const char* name;
        std::string input;
        std::string message;
    };
    // An icon's bitmap declares twice the picture's height, as the transparency mask is counted
    // too: 60000 here means 30000 rows.
    const std::string big_icon = dib(30000, 60000, 32);
    // In the GIF row for two frames, 16384 × 16384 is 268435456 pixels and the 1 × 1 frame adds
    // one more. The P5 row holds 101 bytes because the newline after 255 counts with the 100
    // zeros. A width of -1 in the XPM row is reported as 4294967295, its unsigned 32-bit form.
    const Row rows[] = {
        {"BMP", bmp(30000, 30000, 24), too_large(30000, 30000)},
        {"BMP top-down", bmp(20000, -20000, 8, 1), too_large(20000, 20000)},
        {"BMP truncated", bmp(10000, 10000, 24), truncated(10000, 10000, 300000000, 4)},
        {"PNG", png(100000, 100000), too_large(100000, 100000)},
        {"PNG tall", png(1, 0x7FFFFFFF), too_large(1, 0x7FFFFFFF)},
        {"JPEG", jpeg(65000, 65000), too_large(65000, 65000)},
        {"TIFF", tiff(false, false, {{60000, 60000, 5}}), too_large(60000, 60000)},
        {"TIFF second directory", tiff(true, false, {{1, 1, 5}, {60000, 60000, 5}}), too_large(60000, 60000)},
        {"BigTIFF", tiff(true, true, {{70000, 70000, 8}}), too_large(70000, 70000)},
        {"TIFF truncated", tiff(false, false, {{10000, 10000, 1}}), truncated(10000, 10000, 300000000, 186)},
        {"GIF", gif({{60000, 60000}}), too_large(60000, 60000)},
        {"GIF frames together", gif({{1, 1}, {16384, 16384}}), too_large(16384, 16384)},
        {"PNM", "P6\n20000 20000\n255\n", too_large(20000, 20000)},
        {"PNM truncated", "P5\n10000 10000\n255\n" + zeros(100), truncated(10000, 10000, 100000000, 101)},
        {"PNM plain truncated", "P1\n100 100\n0 1", truncated(100, 100, 10000, 4)},
        {"PCX", pcx(60000, 60000), too_large(60000, 60000)},
        {"IFF", iff(60000, 60000, 1), too_large(60000, 60000)},
        {"IFF truncated", iff(10000, 10000, 0), truncated(10000, 10000, 300000000, 52)},
        {"ICO", icon(1, big_icon), too_large(30000, 30000)},
        {"CUR of a PNG", icon(2, png(40000, 40000)), too_large(40000, 40000)},
        {"ICO truncated", icon(1, dib(10000, 20000, 32)), truncated(10000, 10000, 400000000, 0)},
        {"ANI", ani(1, icon(1, big_icon)), too_large(30000, 30000)},
        {"ANI frame count", ani(0xFFFFFFFF, icon(1, dib(1, 2, 32) + zeros(8))),
         "Invalid ANI data: its header declares more frames than the input holds."},
        {"TGA", tga(60000, 60000, 10), too_large(60000, 60000)},
        {"TGA truncated", tga(10000, 10000, 2), truncated(10000, 10000, 300000018, 34)},
        {"XPM", xpm("60000 60000 1 1"), too_large(60000, 60000)},
        {"XPM negative", xpm("-1 1 1 1"), too_large(4294967295u, 1)},
        {"XPM truncated", xpm("10000 10000 1 1"), truncated(10000, 10000, 100000000, 103)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The message is expected twice, first from the buffer and then from the file. A decoded
        // picture or a child that ended badly adds other text and fails the comparison.
        EXPECT_EQ(row.message + "\n" + row.message + "\n", messages_under_memory_limit(row.input));
    }
}

TEST(ZPPictureLimitTest, OrdinaryPicturesOfEveryFormatStillDecode)
{
    TempDir dir;
    const std::string source = dir.path + "/source.png";
    run("/usr/bin/convert -size 800x600 -seed 3 plasma:fractal " + source);
    struct Row
    {
        const char* file;
        const char* options;
        int width;
        int height;
    };
    // The "!" in a resize forces the exact size: 300x200 does not have the proportions of 800x600
    // and would otherwise come out smaller.
    const Row rows[] = {
        {"a.bmp", "", 800, 600},
        {"a.jpg", "", 800, 600},
        {"plain.tif", "-compress none", 800, 600},
        {"big.tif", "-compress none -define tiff:endian=msb TIFF64:", 800, 600},
        {"lzw.tif", "-compress lzw", 800, 600},
        {"a.gif", "", 800, 600},
        {"a.ppm", "", 800, 600},
        {"plain.ppm", "-compress none", 800, 600},
        {"a.pcx", "", 800, 600},
        {"a.tga", "-compress none", 800, 600},
        {"rle.tga", "-compress RLE", 800, 600},
        {"a.ico", "-resize 256x192!", 256, 192},
        {"a.xpm", "-resize 300x200! -colors 64", 300, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = dir.path + "/" + row.file;
        const std::string options = row.options;
        // "TIFF64:" is not an option but a prefix of the output name, so it is cut off and put
        // before the path. Where it is absent, substr(0, npos) keeps the options whole.
        const std::size_t prefix = options.find("TIFF64:");
        const std::string target = prefix == std::string::npos ? path : "TIFF64:" + path;
        run("/usr/bin/convert " + source + " " + options.substr(0, prefix) + " " + target);
        ZubDescStr message;
        const ZPPicture p = ZPPictureCodecs::load_file(ZubDescStr(wxString::FromUTF8(path)), message);
        ASSERT_TRUE(p.is_ok()) << std::string(message.to_wx().utf8_str());
        EXPECT_EQ(row.width, p.width());
        EXPECT_EQ(row.height, p.height());
    }
    // Several frames and directories: an animated GIF and a multi-page TIFF.
    for (const char* file : {"pages.tif", "frames.gif"}) {
        const std::string path = dir.path + "/" + file;
        // The second picture is 400 wide, so the width of 800 checked below shows that the first
        // one was loaded.
        run("/usr/bin/convert " + source + " \\( " + source + " -resize 400x300! \\) " + path);
        ZubDescStr message;
        const ZPPicture p = ZPPictureCodecs::load_file(ZubDescStr(wxString::FromUTF8(path)), message);
        ASSERT_TRUE(p.is_ok()) << file << std::string(message.to_wx().utf8_str());
        EXPECT_EQ(800, p.width()) << file;
    }
}
