// Remote URL texts (ZPFSCUrlFileSystemPlugin::handles_url) and stored remote URLs
// (ZPFSCUrlUrl::load_from_xml): texts that users type and documents that hold them.
// Input: the text before the first NUL goes to recognition; what follows is XML whose
// element "u" under the root is loaded as a URL (the whole input when there is no NUL).
// Checks: recognition never throws, takes only the five remote schemes and gives a path
// beginning with "/"; the texts for users hold no password; a loaded URL saves, loads back
// equal in path, query, flags and stored text, and its report holds no password.
#include "fuzz/FuzzSupport.h"

#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"

#include <cctype>
#include <string>

using vindle_fuzz::check;

namespace
{
bool remote_scheme(const std::string& text)
{
    std::string head;
    for (char c : text.substr(0, 8))
        head += char(std::tolower((unsigned char)c));
    for (const char* prefix : {"ftp://", "ftps://", "http://", "https://", "sftp://"})
        if (head.rfind(prefix, 0) == 0)
            return true;
    return false;
}

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

std::string saved(const ZPFSCUrlUrl& url, int mode)
{
    XmlSerializer xml;
    check(url.save_to_xml(xml, utf8("u"), nullptr, mode) == 0, "a loaded URL saves");
    return vindle_fuzz::bytes_of(xml.GetXML());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    const std::string text = bytes.substr(0, nul);
    ZPFSCUrlFileSystemPlugin& plugin = *ZPFSCUrlFileSystemPlugin::get_instance();

    ZubError error;
    ZPUrlPtr url;
    bool handled = false;
    try
    {
        handled = plugin.handles_url(vindle_fuzz::text_of(text, ZubEnc::utf8), IZPDCVFSUrl::SFlags(),
                                     error, &url, nullptr);
    }
    catch (const ZubError&)
    {
        check(false, "recognition never throws");
    }
    check(handled == remote_scheme(text), "exactly the remote schemes");
    if (auto* remote = dynamic_cast<ZPFSCUrlUrl*>(url.pointer()))
    {
        check(vindle_fuzz::bytes_of(remote->path_text()).rfind('/', 0) == 0, "a rooted path");
        const std::string password = vindle_fuzz::bytes_of(remote->site()->site_definition().password());
        if (password.size() > 3)
        {
            check(vindle_fuzz::bytes_of(remote->get_editable_path()).find(password) == std::string::npos,
                  "no password in the editable path");
        }
        check(remote->compare_values(*remote->clone()), "a clone is equal");
    }

    XmlSerializer reader;
    if (reader.Parse(vindle_fuzz::text_of(nul == std::string::npos ? bytes : bytes.substr(nul + 1),
                                          ZubEnc::utf8)) >= 1000)
        return 0;
    ZubSmartPtr<ZPFSCUrlUrl> loaded(new ZPFSCUrlUrl());
    if (loaded->load_from_xml(reader, utf8("u"), nullptr) >= 1000)
    {
        check(!loaded->site(), "a failed load leaves no site");
        return 0;
    }
    const std::string first = saved(*loaded, 0);
    XmlSerializer again;
    check(again.Parse(vindle_fuzz::text_of(first, ZubEnc::utf8)) == 0, "the saved text parses");
    ZubSmartPtr<ZPFSCUrlUrl> back(new ZPFSCUrlUrl());
    check(back->load_from_xml(again, utf8("u"), nullptr) == 0, "the saved text loads");
    check(back->path_text().is_same(loaded->path_text()) && back->query().is_same(loaded->query())
              && back->get_flags() == loaded->get_flags(),
          "path, query and flags load back");
    check(saved(*back, 0) == first, "the same text saved again");
    check(saved(*loaded, 1).find(" password=\"") == std::string::npos, "a report holds no password");
    return 0;
}
