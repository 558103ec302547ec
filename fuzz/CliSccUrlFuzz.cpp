// Source-control URLs and the user's source-control options from outside input, with a
// description declaring "svn" and "git+file" loaded.
// Input: byte 0 = what the rest is (modulo 3): 0 a URL text, 1 a URL's XML, 2 the options'
// XML. Checks: nothing throws or crashes; the editable text of a URL made from a text names
// the same path again; what loads saves, and when the saved text can be XML it loads back
// equal (a URL also saving the same text again).
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystem.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccGlobalOptions.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccToolFixtures.h"

#include <memory>
#include <string>

namespace
{
using vindle_fuzz::check;
using namespace vindle_test;

struct Setup
{
    std::unique_ptr<LoadedFamily> family = std::make_unique<LoadedFamily>(site_document());
};

std::string saved(const IZPSerializableObject& object, int& code)
{
    XmlSerializer xml;
    code = object.save_to_xml(xml, ZubDescStr("r", ZUB_STR_END, ZubEnc::utf8), nullptr, 0);
    return code >= 1000 ? std::string() : vindle_fuzz::bytes_of(xml.GetXML());
}

int loaded(IZPSerializableObject& object, const std::string& text)
{
    XmlSerializer xml;
    if (xml.Parse(vindle_fuzz::text_of(text, ZubEnc::utf8)) != 0)
        return 1090;
    return object.load_from_xml(xml, ZubDescStr("r", ZUB_STR_END, ZubEnc::utf8), nullptr);
}

// `object` saved, loaded into `again` and, with `same_text`, saved again as the same text.
// False (nothing checked after the save) when the saved text cannot be XML or is not strict
// UTF-8.
bool round_trip(const IZPSerializableObject& object, IZPSerializableObject& again, bool same_text)
{
    XmlSerializer xml;
    const int code = object.save_to_xml(xml, ZubDescStr("r", ZUB_STR_END, ZubEnc::utf8), nullptr, 0);
    check(code < 1000, "what loads saves");
    const std::string text = vindle_fuzz::bytes_of(xml.GetXML());
    if (!vindle_fuzz::xml_representable(xml.GetXML()) || !vindle_fuzz::is_strict_utf8(text))
        return false;
    check(loaded(again, text) == 0, "what saves loads back");
    int again_code = 0;
    const std::string second = saved(again, again_code);
    check(!same_text || second == text, "it saves the same text again");
    return true;
}

void url_round_trip(const ZPFSCliSccUrl& url)
{
    ZPFSCliSccUrl again;
    if (!round_trip(url, again, true))
        return;
    check(again.path_text().compare(url.path_text()) == 0, "the path loads back");
    // The present components (a cleared user information keeps a hidden ":" that is not
    // stored), the version and the settings that the saved text holds.
    const ZPFSCliSccRemoteSiteOptions& a = url.get_site_uri();
    const ZPFSCliSccRemoteSiteOptions& b = again.get_site_uri();
    check(a.is_equal(b, a.present() | b.present()) && a.same_version(b) &&
              a.tool_id.compare(b.tool_id) == 0 && a.max_connections == b.max_connections,
          "the site loads back");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    vindle_fuzz::InputScope scope;
    const int kind = size ? data[0] % 3 : 0;
    const std::string rest =
        size ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    try
    {
        if (kind == 0)
        {
            ZubSmartPtr<ZPFSCliSccUrl> url(new ZPFSCliSccUrl(
                vindle_fuzz::text_of(rest, ZubEnc::utf8), IZPDCVFSUrl::SFlags(), nullptr));
            if (url->site()->tool())
            {
                ZubSmartPtr<ZPFSCliSccUrl> parsed(
                    new ZPFSCliSccUrl(url->get_editable_path(), IZPDCVFSUrl::SFlags(), nullptr));
                check(parsed->path_text().compare(url->path_text()) == 0,
                      "the editable text names the same path");
            }
            url_round_trip(*url);
        }
        else if (kind == 1)
        {
            ZPFSCliSccUrl url;
            if (loaded(url, rest) == 0)
                url_round_trip(url);
        }
        else
        {
            ZPFSCliSccGlobalOptions options;
            if (loaded(options, rest) == 0)
            {
                ZPFSCliSccGlobalOptions again;
                // Mappings compare their URLs by identity and a configuration may write its
                // members in another order: the tools, the counts and the histories tell.
                if (round_trip(options, again, false))
                    check(again.tools.equals(options.tools) &&
                              again.mappings.count() == options.mappings.count() &&
                              again.comments_mru.Count() == options.comments_mru.Count() &&
                              again.mapping_repositories_mru.Count() ==
                                  options.mapping_repositories_mru.Count(),
                          "the options load back equal");
            }
        }
    }
    catch (const ZubError&)
    {
        check(false, "nothing throws");
    }
    return 0;
}
