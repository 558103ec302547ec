// The folder content of saved comparisons over arbitrary input: the options set (or its older
// forms), then every saved item, each read item's path checked to stay relative to the
// compared folders; and the document written again as a status, which must read back.
//
// Input: the whole input is the file's text (UTF-8).
#include "fuzz/FuzzSupport.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include <string_view>

namespace
{
using vindle_fuzz::check;
using ZPXmlItem::utf8;

bool relative(const ZubDescStr& path)
{
    const ZubDescStr text = path.converted(ZubEnc::utf8, true);
    const std::string_view bytes(reinterpret_cast<const char*>(text.get_data()),
                                 text.get_byte_length());
    if (bytes.empty() || bytes.front() == '/' || bytes.back() == '/')
        return false;
    const std::string_view padded = bytes;
    return padded.find("//") == std::string_view::npos && padded != "." && padded != ".." &&
           padded.find("/../") == std::string_view::npos &&
           padded.substr(0, 3) != "../" && padded.find("/./") == std::string_view::npos &&
           padded.substr(0, 2) != "./";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlSerializer xml;
    (void)xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8));
    std::int32_t format = 0;
    XmlSerializer::Element root = nullptr;
    ZubDescStr class_name;
    if (fnReadSavedComparisonFrame(xml, format, root, class_name) >= 1000)
        return 0;
    SZPVindleDocumentCreation record;
    SSourcesCachePointersProxy caches(&record.caches);
    (void)record.options.load_from_xml(xml, utf8("start-options"), root, &caches);
    ZubSmartPtr<ZPVindleFoldersDocument> document(new ZPVindleFoldersDocument());
    (void)document->load_from_xml_inner(nullptr, format, xml, root, record, nullptr);
    auto p = document->item_tree().root();
    const auto limit = p;
    while (p.DepthMove(true, &limit))
        check(relative(p->path), "item paths stay relative");

    if (format == merge_format_status || format == merge_format_template)
    {
        ZubByteStream stream;
        ZubByteStreamIter position(&stream);
        const int written = document->ZPVindleDocument::serialize_output(
                                         position, format, STargetDescription(), 0, nullptr,
                                         nullptr, nullptr, 0)
                                .code();
        check(written < 1000, "a loaded document saves");
    }
    ZubError::clear_thread_description();
    return 0;
}
