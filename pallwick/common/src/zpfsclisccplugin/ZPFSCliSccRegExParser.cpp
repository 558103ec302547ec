// Loading and merging the tool description files.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"

#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublib/xml/XMLiteParsingDump.h"
#include "Zub/zublin/platform/CZUBSearchFile.h"
#include "pallwick/common/src/config/ZPXmlDictionary.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

wxIMPLEMENT_DYNAMIC_CLASS(ZPFSCliSccRegExParser, IZPFSCliScc);

using ZPXmlItem::utf8;

namespace
{
constexpr std::uint32_t folder_attribute = 0x10;

int format_failure()
{
    return ZubError(1090, "ZPFSCliSccRegExParser::load_parameters").code();
}
} // namespace

ZPFSCliSccRegExParser::ZPFSCliSccRegExParser()
{
    (void)load_all_parameters();
    ZubError::clear_thread_description();
}

const IZPFSCliScc::SToolBehaviour&
ZPFSCliSccRegExParser::find_behaviour(const ZubDescStr& tool_id, const SToolBehaviour& absent) const
{
    try
    {
        const auto it = m_behaviours.Find(Key(tool_id));
        return it == m_behaviours.End() ? absent : *it;
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
        return absent;
    }
}

int ZPFSCliSccRegExParser::load_all_parameters()
{
    const ZPApp* app = IZPDCFileSystemPlugin::get_application_services();
    const wxString resources = app ? app->get_resources_dir() : wxString();
    if (resources.empty())
        return 0;
    const ZubDescStr folder = ZubDescStr(resources) + utf8("/scc/");
    CZUBSearchFile search;
    ALFindFileData entry;
    ZubError code = search.FindFirst(CZUBFileName(folder + utf8("*.xml")), entry);
    if (code.code() >= 1000)
        return code.code();
    for (; code.code() < 1000; code = search.FindNext(entry))
    {
        if (entry.attributes & folder_attribute)
            continue;
        SDescription file_description;
        SBehaviours file_behaviours;
        if (load_parameters(file_description, file_behaviours, CZUBFileName(folder + entry.name)) <
            1000)
            merge_description(m_description, m_behaviours, file_description, file_behaviours);
    }
    ZubError::clear_thread_description();
    return 0;
}

int ZPFSCliSccRegExParser::load_parameters(SDescription& description, SBehaviours& behaviours,
                                           const CZUBFileName& file_name)
{
    ZubDescStr text;
    const ZubError read = fnReadTextFile(file_name, text, ZubEnc::utf8, false);
    if (read.code() >= 1000)
        return read.code();
    ZubDescriptiveError parse_error;
    const int code = load_text(description, behaviours, text, &parse_error);
    if (parse_error.code() >= 1000)
    {
        if (ZPApp* app = IZPDCFileSystemPlugin::get_application_services())
            app->log_message(parse_error, false, wxString());
    }
    return code;
}

int ZPFSCliSccRegExParser::load_text(SDescription& description, SBehaviours& behaviours,
                                     const ZubDescStr& text, ZubDescriptiveError* parse_error)
{
    int code = 0;
    try
    {
        XmlSerializer xml;
        XMLite::ParsingDump dump;
        code = xml.Parse(text.converted(ZubEnc::utf8, false), &dump);
        if (code >= 1000)
        {
            if (parse_error)
                *parse_error = ZubDescriptiveError(ZubError(code));
        }
        else
            code = load_description(description, behaviours, xml, utf8("scc"));
    }
    catch (const ZubError& error)
    {
        code = error.code();
    }
    if (code < 1000)
        return 0;
    return format_failure();
}

int ZPFSCliSccRegExParser::load_description(SDescription& description, SBehaviours& behaviours,
                                            XmlSerializer& xml, const ZubDescStr& root_name)
{
    Element root = nullptr;
    int code = xml.GetElement(nullptr, root_name, root);
    if (code >= 1000)
        return code;
    code = description.load_from_xml(xml, utf8("description"), root);
    if (code >= 1000)
        return code;
    code = LoadDictionaryFromXML(xml, root, utf8("behaviours"), behaviours, utf8("value"),
                                 utf8("key"), true);
    if (code >= 1000)
        return code;
    apply_handled_as_schemes(description, behaviours);
    return 0;
}

void ZPFSCliSccRegExParser::apply_handled_as_schemes(const SDescription& description,
                                                     SBehaviours& behaviours)
{
    for (auto it = description.schemes.Begin(); it != description.schemes.End(); ++it)
    {
        if (it->handled_as_scheme.is_empty())
            continue;
        SToolBehaviour& behaviour = *behaviours.FindAlways(Key(it->tool_id));
        // Cells stay where they are when others are added, so both references hold.
        SPathConstruction& target = *behaviour.path_constructions.FindAlways(Key(it->scheme));
        const SPathConstruction& source =
            *behaviour.path_constructions.FindAlways(Key(it->handled_as_scheme));
        if (&target != &source)
            target = source;
        target.command_path.scheme = it->command_scheme;
        target.command_path.encrypted_scheme = it->command_encrypted_scheme;
    }
}

void ZPFSCliSccRegExParser::merge_description(SDescription& description, SBehaviours& behaviours,
                                              const SDescription& file_description,
                                              const SBehaviours& file_behaviours)
{
    for (auto it = file_behaviours.Begin(); it != file_behaviours.End(); ++it)
        (void)behaviours.Add(it.GetKey(), *it);
    description.merge(file_description);
}
