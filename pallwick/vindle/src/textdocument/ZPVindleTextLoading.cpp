// Reading, converting and filtering one side's text; saving encodings; temporary sources.
#include "pallwick/vindle/src/textdocument/ZPVindleTextLoading.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/diff/ZubTextFilter.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQChoiceLists.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <string>

namespace
{
// Carries one side's text from bytes to memory and prepares its way back. Loading reads the stream
// with a given or detected encoding, converts the text to UTF-8 and runs the configured filters
// one after another, each on the result of the one before. For saving, the encoding is resolved
// from the loading and saving settings and from what the sources agree on, then labelled for
// display. Text with no file of its own can be written to a temporary one. Codes from 1000 up are
// failures, and thrown ZubErrors are turned into returned ones.
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// A thrown ZubError (with its pending description) as a descriptive error.
template <class F>
ZubDescriptiveError catching(F&& f)
{
    // Only ZubError is converted; any other exception passes through to the caller.
    try
    {
        return f();
    }
    catch (const ZubError& error)
    {
        return ZubDescriptiveError(error);
    }
}
} // namespace

ZubDescriptiveError fnReadSideText(ZubByteStream& stream, const SEncodingProperties& loading,
                                   ZubDescStr& text, SEncodingProperties& detected)
{
    ZubTextStreamReader reader(&stream, 0, loading.encoding, loading.use_signature);
    // The result is kept instead of returned at once, so that `detected` and the text's encoding
    // are filled in even when the read fails.
    const bool read = reader.read_text(text);
    // Reset first, so an undecided encoding leaves default values and not those of an earlier
    // read.
    detected = SEncodingProperties();
    if (reader.is_encoding_decided())
    {
        detected.encoding = reader.get_encoding();
        detected.use_signature = reader.is_signature_found();
    }
    // Text still marked automatic is labelled with the system's ANSI encoding, because later
    // conversion needs a concrete encoding to start from.
    if (text.get_encoding() == SEncodingProperties::automatic_encoding)
        text.set_encoding(ZubSystemEncoding::get_ansi_encoding());
    // A failed read is reported only if the reader's first error is 1000 or more; otherwise the
    // text obtained so far is accepted.
    if (!read)
    {
        ZubDescriptiveError error = reader.get_first_error();
        if (error.code() >= 1000)
            return error;
    }
    return ZubDescriptiveError();
}

// Gives the byte order mark that belongs at the start of a file in this encoding, or an empty
// string for encodings outside the cases below.
std::string fnSignatureBytes(EEncoding encoding)
{
    switch (encoding)
    {
    case ZubEnc::utf8:
        return "\xEF\xBB\xBF";
    case ZubEnc::utf16_le:
    case ZubEnc::ucs2_le:
        return "\xFF\xFE";
    case ZubEnc::utf16_be:
    case ZubEnc::ucs2_be:
        return "\xFE\xFF";
    case ZubEnc::utf32_le:
    case ZubEnc::ucs4_le:
        // The explicit length is needed because the mark contains NUL bytes. Built from the
        // literal alone, the string would stop after FF FE and equal the UTF-16 little-endian
        // mark; the big-endian one below would come out empty.
        return std::string("\xFF\xFE\0\0", 4);
    case ZubEnc::utf32_be:
    case ZubEnc::ucs4_be:
        return std::string("\0\0\xFE\xFF", 4);
    default:
        return std::string();
    }
}

ZubDescriptiveError fnConvertToMemoryEncoding(const SSourceDescription& description,
                                              ZubDescStr& text, ZubRunnableBreaker* breaker)
{
    // Empty text succeeds before the breaker is asked and before the description is used.
    if (text.is_empty())
        return ZubDescriptiveError();
    // A breaker that refuses to go on ends the work with 1004; the text has not been changed yet.
    if (breaker && !breaker->vrb_yield())
        return ZubDescriptiveError(1004, nullptr);
    ZubDescriptiveError error;
    // Text already marked UTF-8 is checked for validity here, since its label alone does not prove
    // that the bytes are well formed.
    if (text.get_encoding() == ZubEnc::utf8 && !text.check_encoding(&error))
        return error;
    // Remembered before the conversion, which can change the text's encoding; the message below
    // must name the source encoding.
    const EEncoding from = text.get_encoding();
    // Requires loading_encoding to be set, whereas a missing url is handled below. Conversion is
    // strict unless approximations are allowed.
    const bool strict = !description.loading_encoding->allow_approximations;
    const int code = text.convert_to(ZubEnc::utf8, strict);
    if (code < 1000)
    {
        // A strict conversion refuses what UTF-8 cannot hold, so only an approximated one
        // (a lone surrogate passed through, say) needs checking again.
        if (!strict && !text.check_encoding(&error))
            return error;
        return ZubDescriptiveError();
    }
    const ZubDescStr path = description.url ? description.url->get_editable_path()
                                            : zub_translate("(no name)");
    return ZubDescriptiveError(
        ZubError(code, zub_translate("could not convert file $0 from '$1' encoding to memory encoding"),
                 path, ZubMbcsTool::get_encoding_description(from)));
}

ZubDescriptiveError fnRunTextFilter(ZPVindleTextFilter& filter, ZubDescStr& text)
{
    // A filter without a text filter yields 1003, which counts as a failure and ends the run in
    // fnApplyTextFilters.
    ZubTextFilter* text_filter = filter.get_text_filter();
    if (!text_filter)
        return ZubDescriptiveError(1003, nullptr);
    // An identity filter is skipped as a success, which spares a pass over the whole text.
    if (text_filter->is_identity())
        return ZubDescriptiveError();
    return catching(
        [&]
        {
            text = ZubTextFilter::filter_whole_text(*text_filter, text);
            return ZubDescriptiveError();
        });
}

ZubDescriptiveError fnApplyTextFilters(ZPVindleApp* application, const SZPVindleFilters& filters,
                                       bool loading, const SSourceDescription& description,
                                       E3WayDifferentiationRole role,
                                       const ZPVindleFilterOptions::SApplicationCtxt& context,
                                       SFiltersSideEffectsByRole& side_effects, ZubDescStr& text)
{
    // The caller's flag picks one of two configurations, but both kinds of run share the
    // side-effect list of the role.
    const SZPVindleFilters::Configuration& configuration = loading ? filters.loading : filters.saving;
    SFiltersSideEffectsByRole::SEntry& entry = side_effects.roles[role];
    // The loading filters' entries come first; a kind's run replaces its own entries.
    auto drop_loading = [&]
    {
        // Removes from the front, where the loading entries are: with a count of 2 and entries A,
        // B, C, only C stays. The test for an empty list protects against a count larger than the
        // list.
        for (std::int32_t i = 0; i < entry.loading_count && !entry.list.is_empty(); ++i)
            entry.list.remove_node(entry.list.Begin().node());
        entry.loading_count = 0;
    };
    auto drop_saving = [&]
    {
        // Removes from the back until only the loading entries remain: five entries with a count
        // of 2 lose the last three.
        while (entry.list.Count() > entry.loading_count)
            entry.list.remove_node(entry.list.Last().node());
    };
    if (loading)
        drop_loading();
    else
        drop_saving();

    ZubDescriptiveError outcome;
    // Filters run in the order of their numbers and stop at the first failure. Changes made to the
    // text by earlier filters are not taken back.
    for (std::uint32_t n = 0; n < configuration.next_number() && outcome.code() < 1000; ++n)
    {
        // Members are looked up by their decimal number as name, "0", "1" and so on. A missing
        // number or a member of another type is skipped, so gaps are allowed.
        auto* options = dynamic_cast<ZPVindleFilterOptions*>(
            configuration.get_member(utf8(std::to_string(n).c_str()), false).pointer());
        if (!options)
            continue;
        outcome = catching(
            [&]
            {
                // The stream is set up anew for each filter, so should_apply() judges the text as
                // the previous filters left it, with its current encoding.
                ZubByteStream content;
                content.attach_memory(text.get_data(), text.get_length() * text.get_unit_size());
                ZubMime::SHints hints;
                hints.encoding = text.get_encoding();
                if (!options->should_apply(application, description, &content, hints, context,
                                           role, side_effects))
                    return ZubDescriptiveError();
                ZubSmartPtr<ZPVindleFilter> filter = options->create_filter(role, side_effects);
                auto* text_filter = dynamic_cast<ZPVindleTextFilter*>(filter.pointer());
                // Filters that do not work on text are passed over without an error.
                if (!text_filter)
                    return ZubDescriptiveError();
                ZubDescriptiveError error = fnRunTextFilter(*text_filter, text);
                if (error.code() >= 1000)
                    return error;
                // Recorded only after the filter has succeeded, and only if it has side effects to
                // offer.
                if (ZubSmartPtr<ZPVindleFilterSideEffects> effects = filter->get_side_effects())
                    entry.list.AddTail(effects);
                return ZubDescriptiveError();
            });
    }
    // The whole list can be counted because a saving run drops its own entries again at its end,
    // leaving only loading entries between runs. Later saving runs depend on this number to spare
    // them.
    if (loading)
        entry.loading_count = std::int32_t(entry.list.Count());
    else
        drop_saving();
    return outcome.code() >= 1000 ? outcome : ZubDescriptiveError();
}

bool fnCoherentDetectedEncoding(const SEncodingProperties (&detected)[4], const bool (&has_url)[4],
                                SEncodingProperties& coherent)
{
    // Points at the first usable role, with which all later ones are compared. `coherent` is
    // written only on success.
    const SEncodingProperties* first = nullptr;
    for (int role = 0; role < 4; ++role)
    {
        const SEncodingProperties& d = detected[role];
        // Roles without a URL or with an undecided encoding have no say, so they neither confirm
        // nor break agreement.
        if (!has_url[role] || d.encoding == SEncodingProperties::automatic_encoding)
            continue;
        // The signature counts as well: UTF-8 with a mark on one side and UTF-8 without one on
        // another do not agree.
        if (!first)
            first = &d;
        else if (first->encoding != d.encoding || first->use_signature != d.use_signature)
            return false;
    }
    if (first)
        coherent = *first;
    // False also when no role had a decided encoding, so the caller cannot mistake that for
    // agreement.
    return first != nullptr;
}

SEncodingProperties fnResolveSavingEncoding(const SSourceDescription& description,
                                            const SEncodingProperties* coherent,
                                            std::int32_t& origin)
{
    // Preset before the call, which receives its address and can replace it with another origin.
    origin = SEncodingProperties::origin_loading;
    SEncodingProperties resolved = SEncodingProperties::resolve_saving_properties(
        *description.loading_encoding, *description.saving_encoding, coherent, &origin);
    // Saving needs a concrete encoding, so one still automatic becomes the system's ANSI encoding.
    // The origin is not changed by this fallback.
    if (resolved.encoding == SEncodingProperties::automatic_encoding)
        resolved.encoding = ZubSystemEncoding::get_ansi_encoding();
    return resolved;
}

ZubDescStr fnSavingEncodingLabel(const SEncodingProperties& properties, std::int32_t origin)
{
    ZubDescStr label = fnGetEncodingLabel(properties.encoding, properties.use_signature);
    // Brought to UTF-8 before the translated suffix is appended below.
    label.convert_to(ZubEnc::utf8, false);
    // The suffix appears only when the encoding was derived from the sources, not when a setting
    // decided it.
    if (origin == SEncodingProperties::origin_sources)
    {
        ZubDescStr suffix = zub_translate(" (autodetected)");
        label += suffix;
    }
    return label;
}

// Returns the delimiter kind, 0 to 4, found on the most lines, or 100 when no line has a
// recognised one, as with an empty array.
int fnMostUsedLineDelimiter(const ZubTextArray& lines)
{
    std::uint32_t counts[5] = {};
    ZubTextArray::UsageCtxt cursor;
    ZubDescStr line;
    for (std::uint32_t i = 0; i < lines.get_token_count(); ++i)
    {
        lines.get_token_text(cursor, i, line);
        const int kind = ZubTextStreamIter::detect_line_delimiter(line);
        // The range test keeps lines without a known delimiter out of the count and the index
        // inside the array.
        if (kind >= 0 && kind <= 4)
            ++counts[kind];
    }
    int best = 100;
    // The comparison is strict, so a tie goes to the lower kind: counts of 3, 3, 0, 0, 0 give 0.
    // Testing for 100 first keeps counts[best] from being read outside the array.
    for (int kind = 0; kind <= 4; ++kind)
        if (counts[kind] > 0 && (best == 100 || counts[kind] > counts[best]))
            best = kind;
    return best;
}

ZubDescriptiveError fnWriteTextSource(const ZubDescStr& text, SSourceDescription& description)
{
    return catching(
        [&]
        {
            // Made exclusively with mode 0600 in the private folder; written in place.
            const ZubDescStr path = ZubFileSystem::get_temporary_file_name();
            const ZubError written =
                fnWriteTextFile(path, text, SEncodingProperties::automatic_encoding, true,
                                CZUBFile::access_write | CZUBFile::flag_open_existing |
                                    CZUBFile::flag_truncate_existing);
            if (written.code() >= 1000)
            {
                // The error is captured before the file is removed, so the removal cannot replace
                // its description. The caller's description is still untouched at this point.
                ZubDescriptiveError error(written);
                ZubFileSystem::remove(path, false, false);
                return error;
            }
            // Made before the description is reset, so if this throws the caller keeps its old
            // description.
            ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(path);
            // Clears every field, not just the URL, so nothing of a former source lingers. Callers
            // must set a title or other details after this function returns.
            description = SSourceDescription();
            description.url = url;
            return ZubDescriptiveError();
        });
}
