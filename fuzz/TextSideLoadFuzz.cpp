// Reading a text comparison side and loading the text options objects from outside data.
//
// Input: byte 0 selects the mode. Mode 0: bytes 1 and 2 choose the loading encoding and
// whether it is detected, byte 3 whether approximations are allowed; the rest is the side's
// file: a side that loads is strict UTF-8. Mode 1: the rest is XML whose element "t" loads
// as text file-type options (older layout included) and "o" as text comparison options;
// whatever loads saves and loads back equal.
#include "fuzz/FuzzSupport.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextLoading.h"

namespace
{
using ZPXmlItem::utf8;

void load_side(vindle_fuzz::Input& input)
{
    SSourceDescription description;
    const bool detect = input.flag();
    description.loading_encoding->encoding =
        input.flag() ? vindle_fuzz::pick_encoding(input, vindle_fuzz::all_encodings) : 0xffff;
    description.loading_encoding->use_signature = detect;
    description.loading_encoding->allow_approximations = input.flag();
    const std::string_view bytes = input.rest();
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubDescStr text;
    SEncodingProperties detected;
    if (fnReadSideText(stream, *description.loading_encoding, text, detected).code() >= 1000)
        return;
    if (fnConvertToMemoryEncoding(description, text, nullptr).code() >= 1000)
        return;
    vindle_fuzz::check(text.is_empty() || text.get_encoding() == ZubEnc::utf8,
                       "a loaded side is UTF-8");
    vindle_fuzz::check(vindle_fuzz::is_strict_utf8(vindle_fuzz::bytes_of(text)),
                       "a loaded side is strict UTF-8");
}

void round_trip(XmlSerializer& xml, IZPConfigurationObject& object, IZPConfigurationObject& back,
                const char* name)
{
    if (object.load_from_xml(xml, utf8(name), nullptr) >= 1000)
        return;
    XmlSerializer report;
    vindle_fuzz::check(object.save_to_xml(report, utf8(name), nullptr, 1) == 0, "options report");
    XmlSerializer saved;
    vindle_fuzz::check(object.save_to_xml(saved, utf8(name), nullptr, 0) == 0, "options save");
    if (!vindle_fuzz::xml_representable(saved.GetXML()))
        return;
    XmlSerializer reread;
    vindle_fuzz::check(reread.Parse(saved.GetXML()) == 0, "saved options parse");
    vindle_fuzz::check(back.load_from_xml(reread, utf8(name), nullptr) == 0, "saved options load");
    vindle_fuzz::check(back == object, "options keep their values");
}

void load_options(vindle_fuzz::Input& input)
{
    const std::string_view text = input.rest();
    XmlSerializer xml;
    if (xml.Parse(ZubDescStr(text.data(), text.size(), ZubEnc::utf8)) >= 1000)
        return;
    ZPVDTextFileTypeOptions file_type;
    ZPVDTextFileTypeOptions file_type_back(file_type);
    round_trip(xml, file_type, file_type_back, "t");
    ZPVDTextDiffOptions options;
    ZPVDTextDiffOptions options_back;
    round_trip(xml, options, options_back, "o");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::Input input(data, size);
    if (input.pick(2) == 0)
        load_side(input);
    else
        load_options(input);
    return 0;
}
