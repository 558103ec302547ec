// Source-control command-line macros over arbitrary templates and variable values, version
// selectors over arbitrary paths, and arbitrary XML as site options: expansion ends (it is
// linear) and a failure leaves the result as it was; selectors written from what a path gave
// read back the same; whatever loads saves, loads back and saves the same text.
//
// Input: the template up to a NUL byte, then variables as "name=value" each ended by a NUL
// byte; the whole input is also the path (the database flag from its first byte) and the
// XML text, whose element "o" is read.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzXmlRecord.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccMacros.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRemoteSiteOptions.h"

#include <string>

namespace
{
using vindle_fuzz::check;
using Options = ZPFSCliSccRemoteSiteOptions;

int save_options(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                 const Options& options, int mode)
{
    return options.save_to_xml(s, name, parent, mode);
}

int load_options(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                 Options& options)
{
    return options.load_from_xml(s, name, parent);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const std::string whole(reinterpret_cast<const char*>(data), size);

    const std::string template_text(input.take_until('\0'));
    ZPCliSccMacroVariables variables;
    while (!input.at_end())
    {
        const std::string name(input.take_until('='));
        const std::string value(input.take_until('\0'));
        fnSetCliSccMacroVariable(variables, vindle_fuzz::text_of(name, ZubEnc::utf8),
                                 vindle_fuzz::text_of(value, ZubEnc::utf8));
    }
    const ZubDescStr sentinel = vindle_fuzz::text_of("sentinel", ZubEnc::utf8);
    ZubDescStr result = sentinel;
    if (fnExpandCliSccMacros(variables, vindle_fuzz::text_of(template_text, ZubEnc::utf8), result)
            .code() >= 1000)
        check(result.compare(sentinel) == 0, "a failed expansion leaves the result");

    const ZubDescStr path = vindle_fuzz::text_of(whole, ZubEnc::utf8);
    Options parsed;
    parsed.parse_version_parameters(path, size > 0 && (data[0] & 1));
    Options again;
    again.parse_version_parameters(
        vindle_fuzz::text_of("f" + vindle_fuzz::bytes_of(parsed.get_version_parameters()),
                             ZubEnc::utf8),
        false);
    check(again.label.compare(parsed.label) == 0 && again.branch.compare(parsed.branch) == 0 &&
              again.revision.compare(parsed.revision) == 0,
          "written selectors read back");

    XmlSerializer xml;
    if (xml.Parse(path) == 0)
        vindle_fuzz::round_trip_saved_text<Options>(xml, "o", save_options, load_options);
    return 0;
}
