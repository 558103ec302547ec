// Configuration-object files.
#include "pallwick/vindle/src/config/ZPConfigurationObjectFile.h"

#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using ZPXmlItem::utf8;

namespace
{
constexpr int unrecognized_code = 1090;
// Open flags of CZUBFile: write, create truncating.
constexpr std::uint32_t create_truncating = 0x08 | 0x02;

ZPConfigurationObjectFile::Selector& selector()
{
    static ZPConfigurationObjectFile::Selector hook;
    return hook;
}

ZPConfigurationObjectFile::ErrorReport& error_report()
{
    static ZPConfigurationObjectFile::ErrorReport hook;
    return hook;
}

// Reports a failure and answers false.
bool failed(const ZubError& error)
{
    if (error_report())
        error_report()(error);
    ZubError::clear_thread_description();
    return false;
}

std::string bytes_of(const ZubDescStr& text)
{
    const ZubDescStr u = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
}

// Writes the text beside the target first and renames it over the target once complete, so
// that a failure leaves the existing file as it was.
ZubError write_text_safely(const ZubDescStr& path, const ZubDescStr& text)
{
    const std::string target = bytes_of(path);
    const std::string scratch = target + ".vindle-new";
    const ZubDescStr scratch_name(scratch.data(), scratch.size(), ZubEnc::utf8);
    ZubError error = fnWriteTextFile(scratch_name, text, ZubEnc::utf8, true, create_truncating);
    std::error_code ignored;
    if (error.code() >= 1000)
    {
        std::filesystem::remove(scratch, ignored);
        return error;
    }
    std::error_code renamed;
    std::filesystem::rename(scratch, target, renamed);
    if (renamed)
    {
        std::filesystem::remove(scratch, ignored);
        return ZubError::from_system_error(renamed.value(), path);
    }
    return ZubError();
}
} // namespace

void ZPConfigurationObjectFile::set_selector(Selector hook)
{
    selector() = std::move(hook);
}

void ZPConfigurationObjectFile::set_error_report(ErrorReport report)
{
    error_report() = std::move(report);
}

bool save_configuration_object(wxWindow* parent, const IZPConfigurationObject& object,
                               std::int32_t version, const ZubDescStr& filter,
                               const ZubDescStr& initial, ZubDescStr* path)
{
    const ZPUrlPtr url = selector() ? selector()(parent, true, initial, filter) : ZPUrlPtr();
    if (!url)
        return false;
    XmlSerializer xml;
    XmlSerializer::Element root = nullptr;
    int code = xml.Clear(true);
    if (code < 1000)
        code = xml.CreateElement(nullptr, utf8("configuration-object"), root);
    if (code < 1000)
        code = xml.WriteString(root, utf8("class"),
                               ZubDescStr(wxString(object.GetClassInfo()->GetClassName())), 0);
    if (code < 1000)
        code = object.save_to_xml(xml, ZubDescStr(), root, 0);
    if (code < 1000)
        code = xml.WriteInt(root, utf8("version"), version, 0);
    if (code >= 1000)
        return failed(ZubError(code));
    const ZubError written = write_text_safely(url->get_path(), xml.GetXML());
    if (written.code() >= 1000)
        return failed(written);
    if (path)
        *path = url->get_path();
    return true;
}

bool load_configuration_object(const IZPDCVFSUrl& url, const wxClassInfo* expected,
                               ZPConfigurationObjectPtr& object,
                               const ZPConfigurationObjectFile::VersionHook& hook)
{
    ZubDescStr text;
    const ZubError read = fnReadTextFile(url.get_path(), text, ZubEnc::utf8, true);
    if (read.code() >= 1000)
        return failed(read);
    return load_configuration_object_text(text, expected, object, hook);
}

bool load_configuration_object_text(const ZubDescStr& text, const wxClassInfo* expected,
                                    ZPConfigurationObjectPtr& object,
                                    const ZPConfigurationObjectFile::VersionHook& hook)
{
    XmlSerializer xml;
    int code = text.is_empty() ? unrecognized_code : xml.Parse(text);
    if (code >= 1000)
        return failed(ZubError(code));
    XmlSerializer::Element root = nullptr;
    code = xml.GetElement(nullptr, utf8("configuration-object"), root);
    std::int32_t version = 0;
    if (code < 1000)
        code = xml.ReadInt(root, utf8("version"), version);
    if (code >= 1000)
        return failed(ZubError(code));
    if (hook)
        hook(version, xml);
    ZPConfigurationObjectPtr read_object;
    code = read_object.load_from_xml(xml, ZubDescStr(), root);
    if (code >= 1000)
        return failed(ZubError(code));
    if (!read_object)
        return failed(ZubError(unrecognized_code, "no object to load"));
    const wxClassInfo* info = read_object->GetClassInfo();
    if (expected && !info->IsKindOf(expected))
        return failed(ZubError(unrecognized_code, utf8("unexpected object type $0"),
                               ZubDescStr(wxString(info->GetClassName()))));
    object = read_object;
    return true;
}

bool import_configuration_object(wxWindow* parent, const wxClassInfo* expected,
                                 ZPConfigurationObjectPtr& object, const ZubDescStr& filter,
                                 const ZubDescStr& initial, ZubDescStr* path,
                                 const ZPConfigurationObjectFile::VersionHook& hook)
{
    const ZPUrlPtr url = selector() ? selector()(parent, false, initial, filter) : ZPUrlPtr();
    if (!url)
        return false;
    if (!load_configuration_object(*url, expected, object, hook))
        return false;
    if (path)
        *path = url->get_path();
    return true;
}

bool export_file_type(wxWindow* parent, const IZPConfigurationObject& object,
                      const ZubDescStr& initial)
{
    const ZubDescStr filter = utf8(ZPConfigurationObjectFile::file_type_filter);
    const std::int32_t version = ZPConfigurationObjectFile::file_type_version;
    if (dynamic_cast<const SZPVindleFileTypesOptions*>(&object))
        return save_configuration_object(parent, object, version, filter, initial);
    const auto* specific = dynamic_cast<const SZPVindleSpecificFileTypeOptions*>(&object);
    if (!specific)
        return failed(ZubError(unrecognized_code, utf8("unexpected object type $0"),
                               ZubDescStr(wxString(object.GetClassInfo()->GetClassName()))));
    SZPVindleFileTypesOptions wrapper;
    wrapper.active = true;
    const ZubDescStr type_name = specific->get_document_type_name();
    if (const ZPVindleDocumentType* type = ZPVindleDocumentType::find_by_name(type_name))
    {
        wrapper.set_document_type(*type);
        wrapper.label = type->get_label(true);
    }
    else
        wrapper.document_type_id = type_name;
    // A copy: the wrapper owns its options.
    wrapper.options.set(
        static_cast<SZPVindleSpecificFileTypeOptions*>(ZPConfig::clone_object(*specific)));
    return save_configuration_object(parent, wrapper, version, filter, initial);
}

bool import_file_type(wxWindow* parent, ZPConfigurationObjectPtr& object, const ZubDescStr& initial)
{
    return import_configuration_object(parent, wxCLASSINFO(SZPVindleFileTypesOptions), object,
                                       utf8(ZPConfigurationObjectFile::file_type_filter), initial);
}

void import_factory_file_types(SZPVindleSharedDocumentsOptions& shared, const ZubDescStr& folder)
{
    if (shared.file_types_options.count() > 0)
        return;
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(bytes_of(folder), error), end; !error && it != end;
         it.increment(error))
    {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == std::string(".") + ZPConfigurationObjectFile::file_type_extension)
            names.push_back(it->path().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const IZPFileSystemDCUrl url(ZubDescStr(name.data(), name.size(), ZubEnc::utf8));
        ZPConfigurationObjectPtr object;
        if (!load_configuration_object(url, wxCLASSINFO(SZPVindleFileTypesOptions), object))
            continue;
        const ZubDescStr key = utf8(std::to_string(shared.file_types_options.next_number()).c_str());
        shared.file_types_options.set_member(key, object.pointer(), ZubGuid(ZubGuid::ENone));
    }
}
