// TextDriver: the library's side of the text jobs of bench/peers/text.sh.
//
//   TextDriver array FILE          read the whole file (signature and guess), break it into
//                                  lines with a text array; prints the line ends counted
//   TextDriver lines FILE          read the file line by line with get_line; prints the
//                                  lines that ended with a delimiter
//   TextDriver floor FILE          without the library: reads the file whole into fresh
//                                  memory with one read call and counts its LF bytes (what
//                                  the kernel alone costs the whole-text job)
//   TextDriver convert FROM TO IN OUT
//                                  read IN whole in encoding FROM (a number), convert it
//                                  strictly to TO and write it to OUT
//
// The counts match `wc -l` on files whose line ends are LF (the text array also holds the
// empty last line after a final line end, which is not counted).
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
ZubDescStr name_of(const char* path)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(path),
                      static_cast<std::uint32_t>(std::strlen(path)), ZubEnc::utf8);
}

int count_array(const char* path)
{
    ZubDescStr text;
    if (fnReadTextFile(name_of(path), text, ZubEnc::unknown, true).is_failure())
        return 2;
    ZubTextArray array;
    if (array.set_text(text).is_failure())
        return 2;
    std::uint32_t lines = array.get_token_count();
    if (lines > 0)
    {
        ZubTextArray::UsageCtxt cursor{};
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint8_t type = 0;
        array.get_token_raw_positions(cursor, lines - 1, start, end, type);
        if (start == end)
            --lines; // the empty last line after a final line end
    }
    std::printf("%u\n", lines);
    return 0;
}

int count_lines(const char* path)
{
    ZubByteStream stream;
    if (stream.open_file(name_of(path), 0x221).is_failure())
        return 2;
    ZubTextStreamReader reader(&stream, 0, ZubEnc::unknown, true);
    reader.detect_by_reading(4096);
    ZubDescStr line;
    unsigned long long lines = 0;
    while (reader.get_line(line))
        ++lines;
    if (reader.has_error())
        return 2;
    std::printf("%llu\n", lines);
    return 0;
}

int count_floor(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return 2;
    const auto size = static_cast<std::size_t>(status.st_size);
    char* bytes = static_cast<char*>(std::malloc(size + 1));
    std::size_t got = 0;
    while (bytes != nullptr && got < size)
    {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (bytes == nullptr || got != size)
        return 2;
    unsigned long long lines = 0;
    for (const char* at = bytes; (at = static_cast<const char*>(
                                      std::memchr(at, '\n', size - std::size_t(at - bytes)))) != nullptr;
         ++at)
        ++lines;
    std::free(bytes);
    std::printf("%llu\n", lines);
    return 0;
}

int convert(const char* from, const char* to, const char* in, const char* out)
{
    const auto source = static_cast<EEncoding>(std::strtoul(from, nullptr, 10));
    const auto target = static_cast<EEncoding>(std::strtoul(to, nullptr, 10));
    ZubDescStr text;
    if (fnReadTextFile(name_of(in), text, source, false).is_failure())
        return 2;
    if (text.convert_to(target, true) >= 1000)
        return 3;
    return fnWriteTextFile(name_of(out), text, target, false, 0x02 | 0x08).is_failure() ? 2 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "array") == 0)
        return count_array(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "lines") == 0)
        return count_lines(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "floor") == 0)
        return count_floor(argv[2]);
    if (argc == 6 && std::strcmp(argv[1], "convert") == 0)
        return convert(argv[2], argv[3], argv[4], argv[5]);
    std::fprintf(stderr, "usage: TextDriver array FILE | lines FILE | floor FILE | convert FROM TO IN OUT\n");
    return 1;
}
