// FTP listing parser: `feed` over a 10^5-line Unix listing received in 64 KiB chunks, with
// the entries' strings stored in the pool as the remote file system does.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubFtpListingParser.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace
{
// Builds one synthetic listing in memory, then times parsing it in pieces, as if it came from a
// connection. Each iteration starts with a new parser and entry that live across all the chunks,
// while the stream and reader are made anew for every chunk. A chunk boundary can fall inside a
// line, so whatever is needed to finish that line has to survive in the parser.
constexpr int kLines = 100000;
constexpr std::size_t kChunk = 64 * 1024;

// Folders, files and links, recent times and years, as GNU ls -l prints them.
std::string make_listing()
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string text;
    text.reserve(kLines * 64);
    for (int i = 0; i < kLines; ++i)
    {
        const char* month = months[i % 12];
        // Days stay within 1 to 28, so they exist in every month.
        const std::string day = std::to_string(1 + i % 28);
        const std::string when =
            i % 2 ? "12:" + std::to_string(10 + i % 50) : std::to_string(1990 + i % 30);
        // Folders fall on even lines and so carry years, links fall on odd lines and carry times,
        // and files, with remainders 1 and 2, get both forms.
        switch (i % 4)
        {
        case 0:
            text += "drwxr-xr-x 2 user group 4096 " + std::string(month) + " " + day + " " + when +
                    " folder" + std::to_string(i) + "\n";
            break;
        case 3:
            text += "lrwxrwxrwx 1 user group 7 " + std::string(month) + " " + day + " " + when +
                    " link" + std::to_string(i) + " -> target\n";
            break;
        default:
            // The file name contains blanks, so it covers several words of the line. The largest
            // size, 99999 * 37 = 3699963, fits an int.
            text += "-rw-r--r-- 1 user group " + std::to_string(i * 37) + " " + month + " " + day +
                    " " + when + " file number " + std::to_string(i) + ".txt\n";
            break;
        }
    }
    return text;
}

void BM_FeedUnixListing(benchmark::State& state)
{
    const std::string listing = make_listing();
    std::int64_t entries = 0;
    for (auto _ : state)
    {
        ZubFtpListingParser parser;
        ZubFtpListingEntry entry;
        for (std::size_t at = 0; at < listing.size(); at += kChunk)
        {
            // The last chunk is cut to what is left: 150000 bytes would give two chunks of 65536
            // and one of 18928.
            const std::size_t length = std::min(kChunk, listing.size() - at);
            ZubByteStream stream;
            stream.attach_memory(listing.data() + at, length);
            ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
            // False for the last chunk alone, which tells the parser that no later chunk will
            // complete a line.
            const bool more = at + length < listing.size();
            for (;;)
            {
                bool made = false;
                const ZubError code = parser.feed(reader, more, made, entry);
                // Code 1 ends the work on this chunk; after any other code feed is called again,
                // whether or not an entry was made.
                if (code == 1)
                    break;
                if (made)
                {
                    parser.store_strings(entry);
                    ++entries;
                }
            }
        }
        benchmark::DoNotOptimize(entry.size);
    }
    // The entries were counted across all iterations, so they are not multiplied again, unlike the
    // bytes below.
    state.SetItemsProcessed(entries);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * listing.size()));
}
BENCHMARK(BM_FeedUnixListing)->Unit(benchmark::kMillisecond);
} // namespace
