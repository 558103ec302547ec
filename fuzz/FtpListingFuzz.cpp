// FTP folder listings (ZubFtpListingParser) in every format, whole and fed in chunks.
// Input: byte 0 = format (index into 0, 2, 3, 4, 1); byte 1 = chunk size (1..64 bytes);
// byte 2 bit 0 = feed the lines also one by one to parse_line; the rest = the listing,
// read as UTF-8.
// Checks: nothing throws; feed answers 0, 1 or 1090; the entries, their fields, the
// current folders and the failing line numbers are the same whole and in chunks; no entry
// name could steer a local path (empty, ".", "..", "/" or NUL) and no current folder has a
// ".." component.
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubFtpListingParser.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;

struct SFed
{
    // One line per entry or failure, with every field, so that two runs compare at once.
    std::vector<std::string> records;
};

std::string date_bits(const ZubDate& date)
{
    const double days = date.to_double();
    uint64_t bits = 0;
    std::memcpy(&bits, &days, sizeof bits);
    return std::to_string(date.is_null() ? ~uint64_t(0) : bits);
}

void check_safe_name(const std::string& name)
{
    check(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
              name.find('\0') == std::string::npos,
          "an entry name cannot steer a local path");
}

void check_safe_folder(const std::string& folder)
{
    size_t start = 0;
    while (start <= folder.size())
    {
        size_t end = folder.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = folder.size();
        check(folder.compare(start, end - start, "..") != 0 || end - start != 2,
              "a current folder has no .. component");
        start = end + 1;
    }
    check(folder.find('\0') == std::string::npos, "a current folder holds no NUL");
}

std::string record(const ZubFtpListingParser& parser, const ZubFtpListingEntry& entry)
{
    const std::string name = bytes_of(entry.name);
    const std::string folder = bytes_of(parser.get_current_folder());
    check_safe_name(name);
    check_safe_folder(folder);
    return name + "|" + folder + "|" + std::to_string(entry.attributes) + "|" +
           std::to_string(entry.size) + "|" + date_bits(entry.modification_date) + "|" +
           bytes_of(entry.link_target) + "|" + bytes_of(entry.owner) + "|" + bytes_of(entry.group) +
           "|" + std::to_string(entry.time_precision) + "|" + std::to_string(entry.permissions_known);
}

SFed feed(int32_t format, const std::vector<std::string_view>& chunks)
{
    SFed fed;
    ZubFtpListingParser parser;
    parser.set_format(format);
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        ZubByteStream stream;
        stream.attach_memory(chunks[i].data(), chunks[i].size());
        ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
        const bool more = i + 1 < chunks.size();
        // Every call handles a line or ends the chunk; a chunk holds fewer lines than bytes.
        for (size_t guard = 0;; ++guard)
        {
            check(guard <= chunks[i].size() + 2, "feeding a chunk ends");
            bool made = false;
            ZubFtpListingEntry entry;
            const ZubError code = parser.feed(reader, more, made, entry);
            if (code.code() == 1)
                break;
            check(code.code() == 0 || code.code() == 1090, "feed answers 0, 1 or 1090");
            if (code.code() == 1090)
                fed.records.push_back("failed line " + std::to_string(parser.get_line_count()));
            else if (made)
                fed.records.push_back(record(parser, entry));
        }
    }
    return fed;
}

void parse_lines(int32_t format, std::string_view listing)
{
    ZubFtpListingParser parser;
    parser.set_format(format);
    size_t start = 0;
    while (start < listing.size())
    {
        size_t end = listing.find('\n', start);
        if (end == std::string_view::npos)
            end = listing.size();
        bool made = false;
        ZubFtpListingEntry entry;
        const ZubError code =
            parser.parse_line(vindle_fuzz::text_of(listing.substr(start, end - start), ZubEnc::utf8),
                              made, entry);
        check(code.code() == 0 || code.code() == 1090, "parse_line answers 0 or 1090");
        if (code.code() == 0 && made)
            record(parser, entry);
        start = end + 1;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    static const int32_t formats[] = {0, 2, 3, 4, 1};
    const int32_t format = formats[input.pick(5)];
    const size_t chunk_size = 1 + input.pick(64);
    const bool by_line = input.flag();
    const std::string_view listing = input.rest();
    try
    {
        const SFed whole = feed(format, {listing});
        const SFed chunked = feed(format, vindle_fuzz::chunks(listing, chunk_size));
        check(whole.records == chunked.records, "a listing parses the same whole and in chunks");
        if (by_line)
            parse_lines(format, listing);
    }
    catch (const ZubError& error)
    {
        check(false, "the listing parser throws nothing", error.code());
    }
    return 0;
}
