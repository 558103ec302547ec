// FTP folder listings (ZubFtpListingParser) in every format, whole and fed in chunks, and
// the remote sites' list handler, which records them in a private cache as they arrive.
// Input: byte 0 = format (index into 0, 2, 3, 4, 1); byte 1 = chunk size (1..64 bytes);
// byte 2 bit 0 = feed the lines also one by one to parse_line; the rest = the listing,
// read as UTF-8. The list handler takes the same chunks as a LIST and as an MLSD listing,
// and the lines one by one as the reply lines of an MLST query.
// Checks: nothing throws; feed answers 0, 1 or 1090; the entries, their fields, the
// current folders and the failing line numbers are the same whole and in chunks; no entry
// name could steer a local path (empty, ".", "..", "/" or NUL) and no current folder has a
// ".." component; no record of the list handler is named "", ".", ".." or holds "/".
#include "fuzz/FuzzSupport.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubFtpListingParser.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using vindle_fuzz::bytes_of;
using vindle_fuzz::check;
using ListHandler = ZPFSCUrlFileSystemPlugin::ListHandler;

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
// The records of `folder` (a path below the listed one, "" for itself) in the handler's
// cache carry names that are entries of that folder.
void check_records(ListHandler& handler, const ZubDescStr& folder)
{
    ZPUrlPtr url = handler.listed;
    if (!folder.is_empty() && handler.listed->get_file_system()->append_path(*handler.listed, folder, url) >= 1000)
    {
        ZubError::clear_thread_description();
        return;
    }
    ZPFSCache::SFolderAccess access = handler.cache.get_folder(url, true, false);
    if (!access.folder)
        return;
    for (auto it = access.folder->records.Begin(); it != access.folder->records.End(); ++it)
        check_safe_name(bytes_of(it->path));
}

ZPUrlPtr listed_url()
{
    static ZubSmartPtr<ZPFSCUrlFileSystem> site(new ZPFSCUrlFileSystem());
    return ZPUrlPtr(new ZPFSCUrlUrl(site, vindle_fuzz::text_of("/base", ZubEnc::utf8), ZubDescStr(),
                                    IZPDCVFSUrl::SFlags(0)));
}

void handle(std::string_view listing, size_t chunk_size)
{
    for (int format : {0, 1})
    {
        ListHandler handler(listed_url(), format);
        for (std::string_view chunk : vindle_fuzz::chunks(listing, chunk_size))
        {
            const size_t taken = handler(chunk.data(), 1, chunk.size());
            check(taken == chunk.size() || (taken == 0 && handler.result >= 1000),
                  "the list handler takes a chunk whole or stops with a failure");
            if (taken == 0)
                break;
        }
        (void)handler.finish();
        ZubError::clear_thread_description();
        check_records(handler, ZubDescStr());
    }
    ListHandler reply(listed_url(), 2, vindle_fuzz::text_of("item", ZubEnc::utf8));
    size_t start = 0;
    while (start < listing.size())
    {
        size_t end = listing.find('\n', start);
        end = end == std::string_view::npos ? listing.size() : end + 1;
        check(reply(listing.data() + start, 1, end - start) == end - start,
              "the reply lines of an MLST query are all taken");
        start = end;
    }
    check(reply.finish() < 1000, "an MLST reply never fails");
    check_records(reply, ZubDescStr());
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
        handle(listing, chunk_size);
    }
    catch (const ZubError& error)
    {
        check(false, "the listing parser throws nothing", error.code());
    }
    return 0;
}
