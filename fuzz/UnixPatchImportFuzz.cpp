// The file names of arbitrary patches resolved under a base folder: every name that resolves
// gives a URL inside the base with no ".." component; the patch import options read from the
// same bytes as XML save and load back to equal options.
//
// Input: the first byte (modulo 4) is the number of leading components to drop; the rest is
// the patch text (UTF-8), also parsed as XML whose element "unixpatch_import" is read.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"

#include <string>

namespace
{
using vindle_fuzz::check;
using Options = ZPVindleDocumentUnixPatchImportOptions;

// The initialiser of the static runs once, on the first call, so the plugin is registered a single
// time and before make_url is called. Later calls return the same URL.
const ZPUrlPtr& base()
{
    static const ZPUrlPtr made = []
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        const std::string& folder = vindle_fuzz::scratch_folder();
        return IZPDCFileSystemPlugin::make_url(
            ZubDescStr(folder.data(), folder.size(), ZubEnc::utf8));
    }();
    return made;
}

std::string utf8_of(const ZubDescStr& text)
{
    // The conversion works in place, so it is done on a copy. In UTF-8 a code unit is one byte,
    // which lets get_length serve as the byte count.
    ZubDescStr converted = text;
    (void)converted.convert_to(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(converted.get_data()),
                       std::size_t(converted.get_length()));
}

ZubDescStr saved_text(const Options& options)
{
    XmlSerializer xml;
    check(options.save_to_xml(xml, ZPXmlItem::utf8("unixpatch_import"), nullptr, 0) == 0,
          "loaded options save");
    return xml.GetXML();
}

// Needs at least one byte, because data[0] is read unconditionally. With exactly one byte the
// patch text is empty.
void check_names(const uint8_t* data, size_t size)
{
    ZubSmartPtr<Options> options(new Options());
    options->path_steps_to_remove = data[0] % 4;
    ZubSmartPtr<Options::PatchData> patches(new Options::PatchData());
    patches->options = options.pointer();
    const ZubDescStr text(reinterpret_cast<const char*>(data + 1), size - 1, ZubEnc::utf8);
    // Codes from 1000 up are failures; a text that is no patch is ordinary input and ends the
    // check quietly.
    if (ZubUnixDiff::parse_patch(text, patches->patches) >= 1000)
        return;
    const std::string folder = utf8_of(base()->get_path());
    for (std::int32_t side = 0; side < 2; ++side)
    {
        CZUBList<Options::SPatchItemSource> sources;
        (void)patches->resolve_item_sources(base(), sources, side);
        for (auto it = sources.Begin(); it != sources.End(); ++it)
        {
            // A name that does not resolve has no URL, which is an allowed result.
            if (!it->url)
                continue;
            const std::string path = utf8_of(it->url->get_path());
            // The added slash makes the match end at a component: for base /t/a, the path /t/a/x
            // passes while /t/ab/x and /t/a itself fail.
            check(path.compare(0, folder.size() + 1, folder + "/") == 0, "URL inside the base");
            // The search finds a parent step inside the path, the comparison one at its end. Paths
            // under 3 characters compare from 0, since size() - 3 would wrap around.
            check(path.find("/../") == std::string::npos &&
                      path.compare(path.size() < 3 ? 0 : path.size() - 3, 3, "/..") != 0,
                  "no parent step");
        }
    }
}

void check_options(const uint8_t* data, size_t size)
{
    XmlSerializer xml;
    if (xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8)) != 0)
        return;
    ZubSmartPtr<Options> options(new Options());
    if (options->load_from_xml(xml, ZPXmlItem::utf8("unixpatch_import"), nullptr) >= 1000)
        return;
    const ZubDescStr saved = saved_text(*options);
    // Text that XML cannot carry would not survive the second parse, so the round trip stops here.
    if (!vindle_fuzz::xml_representable(saved))
        return;
    XmlSerializer reread;
    check(reread.Parse(saved) == 0, "saved options parse");
    ZubSmartPtr<Options> back(new Options());
    // Loading may leave parts of the location untouched; starting from the same location keeps
    // those from showing up as differences.
    back->location.location->assign(*options->location.location);
    check(back->load_from_xml(reread, ZPXmlItem::utf8("unixpatch_import"), nullptr) == 0,
          "saved options load");
    check(*back == *options && back->unique_format == options->unique_format,
          "options keep their values");
    // Comparing the saved texts also covers saved values that the field comparison might not look
    // at.
    check(saved_text(*back).compare(saved) == 0, "options save the same text");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    // Must come before check_names, which reads the first byte and passes on size - 1, a value
    // that would wrap around at 0.
    if (size == 0)
        return 0;
    check_names(data, size);
    check_options(data, size);
    return 0;
}
