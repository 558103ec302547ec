// Driver of bench/peers/regex.sh: the library's side of two whole-process comparisons.
//
//   RegexDriver count PATTERN FILE   lines of the UTF-8 FILE holding a match of PATTERN
//                                    (multi-line), as `grep -E -c PATTERN FILE` prints them
//   RegexDriver sort FILE            the lines of the UTF-8 FILE in natural order (numbers
//                                    on, exact), as `LC_ALL=C sort -V` prints plain names
//
// The file is read whole; the search runs through the facade's iterator interface over an
// in-memory enumerator, the sort through the library's quick sort.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubNaturalCompare.h"
#include "Zub/zublib/text/ZubRegularExpression.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The file's bytes, read in one call into a buffer of its size.
bool read_file(const char* path, std::string& bytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    bool ok = ::fstat(fd, &status) == 0;
    if (ok)
    {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        std::size_t have = 0;
        while (ok && have < bytes.size())
        {
            const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
            ok = got > 0;
            if (ok)
                have += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return ok;
}

int count_lines(const char* pattern, const std::string& bytes)
{
    Zub::RegularExpression re;
    if (re.compile(ZubDescStr(pattern, ZUB_STR_END, ZubEnc::utf8), Zub::RegularExpression::multi_line) != 0)
    {
        std::fprintf(stderr, "pattern does not compile\n");
        return 2;
    }
    ZubDescStr text;
    text.set_static(bytes.data(), bytes.size(), ZubEnc::utf8);
    ZubDescStrTextEnumerator enumerator(text, ZubDescStrTextEnumerator::on_stack);
    ZubTextEnumerator::IterationContext context(&enumerator, 4);
    const std::uint64_t length = context.get_end_position();
    ZubTextEnumerator::Iterator begin;
    ZubTextEnumerator::Iterator end;
    context.get_buffer(length, end);
    Zub::RegularExpression::Ranges ranges;
    std::uint64_t lines = 0;
    for (std::uint64_t from = 0; from < length;)
    {
        context.get_buffer(from, begin);
        const std::uint16_t flags = from > 0 ? Zub::RegularExpression::previous_avail : 0;
        if (!re.search(begin, end, &ranges, flags))
            break;
        ++lines;
        // On to the line after the one the match starts in.
        const std::uint64_t start = ranges[0].start;
        const void* newline = std::memchr(bytes.data() + start, '\n', length - start);
        if (!newline)
            break;
        from = static_cast<std::uint64_t>(static_cast<const char*>(newline) - bytes.data()) + 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(lines));
    return 0;
}

int sort_lines(std::string& bytes)
{
    std::vector<ZubDescStr> names;
    names.reserve(bytes.size() / 16);
    for (std::size_t at = 0; at < bytes.size();)
    {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        names.emplace_back();
        names.back().set_static(bytes.data() + at, end - at, ZubEnc::utf8);
        at = end + 1;
    }
    const Zub::StringTools::MixedNumbersComparator options(true, 0);
    if (!quick_sort(names.data(), static_cast<int>(names.size()), options,
                    ZubExchanger<ZubDescStr>()))
        return 2;
    std::string out;
    out.reserve(bytes.size() + 1);
    for (const ZubDescStr& name : names)
    {
        out.append(reinterpret_cast<const char*>(name.get_data()), name.get_byte_length());
        out.push_back('\n');
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::string bytes;
    if (argc == 4 && std::strcmp(argv[1], "count") == 0 && read_file(argv[3], bytes))
        return count_lines(argv[2], bytes);
    if (argc == 3 && std::strcmp(argv[1], "sort") == 0 && read_file(argv[2], bytes))
        return sort_lines(bytes);
    std::fprintf(stderr, "usage: RegexDriver count PATTERN FILE | RegexDriver sort FILE\n");
    return 2;
}
