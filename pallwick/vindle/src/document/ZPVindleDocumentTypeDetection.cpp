// The choice of a document type for a set of sources: file types first, then the recognisers
// in their order.
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include <string>
#include <vector>

namespace
{
// Position keys from this value on never decide.
constexpr std::uint32_t key_limit = 1073741824;

// A decimal key of at most 32 bits (digits only); false otherwise.
bool parse_position(const ZubDescStr& key, std::uint32_t& position)
{
    ZubDescStr text = key;
    if (text.is_empty() || text.convert_to(ZubEnc::utf8, false) != 0)
        return false;
    const auto* bytes = reinterpret_cast<const char*>(text.get_data());
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < text.get_byte_length(); ++i)
    {
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
        value = value * 10 + std::uint64_t(bytes[i] - '0');
        if (value > 0xFFFFFFFFu)
            return false;
    }
    position = std::uint32_t(value);
    return true;
}

// The handled document type of the file type `guid` in `options`, null when the file type does
// not exist or names no handled type; its position key in `position` (all ones when the key is
// not a number).
ZPVindleDocumentType* file_type_document_type(const SZPVindleAllDocumentsOptions& options,
                                              const ZubGuid& guid, std::uint32_t& position)
{
    position = 0xFFFFFFFFu;
    const ZPConfig& file_types = options.shared_options_cache.file_types_options;
    const ZPConfig::ObjectPtr object = file_types.get_member_by_guid(guid);
    const auto* file_type = dynamic_cast<const SZPVindleFileTypesOptions*>(object.pointer());
    if (!file_type)
        return nullptr;
    if (!parse_position(file_types.get_key_by_guid(guid), position))
        position = 0xFFFFFFFFu;
    return ZPVindleDocumentType::find_by_name(file_type->document_type_id);
}

// No file type: the null identifier (all zeros) of the source caches, or none (all ones).
bool is_null(const ZubGuid& guid)
{
    return guid == ZubGuid(ZubGuid::EZero) || guid == ZubGuid(ZubGuid::ENone);
}

// Step of the file types: the document type of the file type with the smallest usable key,
// the other sources' file types of other document types reset; null when no source decides.
ZPVindleDocumentType* choose_by_file_types(ZPVindleDocumentType::IDetectionSources& sources,
                                           const SZPVindleAllDocumentsOptions& options)
{
    ZPVindleDocumentType* candidate = nullptr;
    std::uint32_t best = key_limit;
    for (std::uint32_t i = 0; i < sources.count(); ++i)
    {
        const ZubGuid file_type = sources.get_file_type(i);
        if (is_null(file_type))
            continue;
        std::uint32_t position = 0;
        ZPVindleDocumentType* type = file_type_document_type(options, file_type, position);
        if (type && position < best)
        {
            best = position;
            candidate = type;
        }
    }
    if (!candidate)
        return nullptr;
    for (std::uint32_t i = 0; i < sources.count(); ++i)
    {
        const ZubGuid file_type = sources.get_file_type(i);
        if (is_null(file_type))
            continue;
        std::uint32_t position = 0;
        if (file_type_document_type(options, file_type, position) != candidate)
            sources.set_file_type(i, ZubGuid(ZubGuid::EZero));
    }
    return candidate;
}

void throw_failure(const ZubError& code)
{
    if (code.code() >= 1000)
        throw code;
}
} // namespace

bool ZPVindleDocumentType::source_recognized(const ZubMime::Recognizer& recognizer,
                                             const ZubMime::SHints& hints, ZubByteStream* stream)
{
    ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::NotRecognized;
    ZubDescStr mime;
    try
    {
        int code = 1091;
        if (stream && hints.kind != 1 && !hints.name_only)
            code = recognizer.recognize_content(*stream, hints, confidence, mime);
        if (code == 1091)
            code = recognizer.recognize_name(hints.name, hints, confidence, mime);
        return code < 1000 && confidence != ZubMime::Recognizer::NotRecognized;
    }
    catch (...)
    {
        // A recogniser that throws has not recognised the source; detection goes on.
        return false;
    }
}

ZPVindleDocumentType* ZPVindleDocumentType::detect_document_type(
    IDetectionSources& sources, const SZPVindleAllDocumentsOptions* options,
    const SMergeDocumentActivity& activity, CZUBList<const ZPVindleDocumentType*>& refused)
{
    const std::uint32_t n = sources.count();
    throw_failure(sources.apply_converters(activity));

    std::vector<char> folder(n, 0);
    std::vector<char> unavailable(n, 0);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (!sources.has_current_url(i) || !sources.current_url_has_path(i))
            continue;
        bool is_folder = false;
        const ZubError code = sources.check_is_folder(i, is_folder);
        if (code.code() == 1064)
            unavailable[i] = 1;
        else
            throw_failure(code);
        folder[i] = is_folder ? 1 : 0;
    }

    if (options)
        if (ZPVindleDocumentType* type = choose_by_file_types(sources, *options))
            return type;

    const Recognizers& recognizers = get_document_recognizers();
    for (auto it = recognizers.Begin(); it != recognizers.End(); ++it)
    {
        if (n == 0 || !try_accept(*it->type, true, activity, options, refused))
            continue;
        std::uint32_t recognized = 0;
        bool refused_by_a_source = false;
        for (std::uint32_t i = 0; i < n && !refused_by_a_source; ++i)
        {
            if (!sources.has_current_url(i) || sources.current_url_points_to_well(i) ||
                unavailable[i])
                continue;
            if (!folder[i])
                throw_failure(sources.open_stream(i));
            if (sources.recognize(i, *it->recognizer, folder[i] != 0))
                ++recognized;
            else
                refused_by_a_source = true;
        }
        if (!refused_by_a_source && recognized > 0)
            return it->type;
    }
    return nullptr;
}
