// The package extractors' text over arbitrary bytes taken as a member's XML (UTF-8): the
// bytes go through the Office XML or the OpenDocument content handler with the reader set
// up as the extraction sets it, into the shared text output of a scratch file, which must
// begin with the byte-order mark whenever anything was written.
//
// Input: byte 0 bit 0 picks the OpenDocument handler; the rest is the member's text.
#include "extractor/MSOfficeXmlExtractor.h"
#include "extractor/OpenOfficeExtractor.h"

#include "fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
class MemberTextExtractor : public Extractor
{
public:
    bool open_document = false;
    ZubDescStr member;
    bool accepts(const CZUBFileName&) override { return true; }
    ZubError extract(const CZUBFileName&, const CZUBFileName& destination, bool force,
                     EExtractorFormat format) override
    {
        return extract_text(destination, force, format, [this](ZubTextStreamIter& writer) {
            Zub::SAX::ContentHandler* handler =
                open_document
                    ? static_cast<Zub::SAX::ContentHandler*>(
                          new OpenOfficeExtractor::OOContentHandler(writer))
                    : new MSOfficeXmlExtractor::MSContentHandler(writer);
            PackageXmlExtractor::read_text(member, handler);
            return ZubError(0);
        });
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    MemberTextExtractor extractor;
    extractor.open_document = input.flag();
    const std::string_view text = input.rest();
    extractor.member = ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
    const std::string out = vindle_fuzz::scratch_folder() + "/package-text.txt";
    const ZubError error = extractor.extract(ZubDescStr("in.xml"),
                                             ZubDescStr(out.c_str(), ZUB_STR_END, ZubEnc::utf8),
                                             true, EExtractorFormatText);
    ZubError::clear_thread_description();
    vindle_fuzz::check(error.code() == 0, "the text output failed");
    std::ifstream in(out, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vindle_fuzz::check(written.empty() || written.rfind("\xEF\xBB\xBF", 0) == 0,
                       "the byte-order mark is not first");
    vindle_fuzz::check(written.find('\0') == std::string::npos, "a NUL byte was written");
    return 0;
}
