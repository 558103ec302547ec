// The list handler of FTP listings and item queries: listing bytes parsed line by line as
// they arrive into the job's private cache. Needs no libcurl, so that the fuzz targets
// reach it.
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

#include <string_view>

using ListHandler = ZPFSCUrlFileSystemPlugin::ListHandler;

namespace
{
std::string_view bytes_of(const ZubDescStr& text)
{
    return std::string_view(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
}

bool blank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}
} // namespace

ListHandler::ListHandler(const ZPUrlPtr& base, int format, const ZubDescStr& item_name)
    : listed(base), listing_format(format), m_sink(base, &cache, false), m_item_name(item_name)
{
    m_parser.set_format(format == 0 ? 0 : 4);
}

std::size_t ListHandler::operator()(const char* data, std::size_t size, std::size_t count)
{
    const std::size_t n = size * count;
    if (result >= 1000)
        return 0;
    if (listing_format == 2)
    {
        // Only the fact line of an MLST reply begins with a space; libcurl hands over one
        // reply line per call.
        if (n > 0 && data[0] == ' ')
            take_mlst_line(data + 1, n - 1);
    }
    else
        feed(data, n, true);
    return result >= 1000 ? 0 : n;
}

int ListHandler::finish()
{
    if (result < 1000 && listing_format != 2)
        feed("", 0, false);
    return result;
}

void ListHandler::feed(const char* data, std::size_t size, bool more)
{
    ZubByteStream stream;
    stream.attach_memory(data, size);
    ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
    for (;;)
    {
        bool made = false;
        ZubFtpListingEntry entry;
        const ZubError step = m_parser.feed(reader, more, made, entry);
        result = step.code();
        if (result >= 1000)
        {
            failure = ZubDescriptiveError(step);
            return;
        }
        if (result == 1)
        {
            result = 0;
            return;
        }
        if (made)
            add(entry);
        else if (m_parser.get_current_folder().compare(m_header, 0) != 0)
        {
            // A recursive listing names each sub-folder before its items.
            m_header = m_parser.get_current_folder();
            const int code = m_sink.set_folder(m_header, true);
            if (code >= 1000)
            {
                result = code;
                failure = ZubDescriptiveError(ZubError(code));
                return;
            }
        }
    }
}

void ListHandler::take_mlst_line(const char* data, std::size_t size)
{
    // "facts; pathname": the pathname, which the parser would refuse for its "/", becomes
    // the item's own name.
    std::string_view line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || m_item_name.is_empty())
        return;
    const ZubDescStr utf8 = m_item_name.converted(ZubEnc::utf8, false);
    std::string rewritten(line.substr(0, space + 1));
    rewritten += bytes_of(utf8);
    bool made = false;
    ZubFtpListingEntry entry;
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(rewritten.data()), rewritten.size(),
                          ZubEnc::utf8);
    const ZubError step = m_parser.parse_line(text, made, entry);
    if (step.code() >= 1000)
    {
        // A fact line that cannot be read tells nothing about the item.
        ZubError::clear_thread_description();
        return;
    }
    if (made)
        add(entry);
}

void ListHandler::add(const ZubFtpListingEntry& entry)
{
    const ZubDescStr utf8 = entry.name.converted(ZubEnc::utf8, false);
    const std::string_view name = bytes_of(utf8);
    if (name == "." || name == ".." || blank(name) || name.find('/') != std::string_view::npos
        || name.find('\0') != std::string_view::npos)
        return;
    // An own copy of the name: the entry may borrow bytes of the data being parsed.
    ALFindFileData record = entry;
    record.name = ZubDescStr(reinterpret_cast<const std::uint8_t*>(name.data()), name.size(),
                             ZubEnc::utf8);
    m_sink.add_entry(record, entry.permissions_known);
}
