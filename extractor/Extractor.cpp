/*
 * Gives extractors a common way to write text to a destination file and to match file names by
 * extension. Text runs from the caller's callback through a UTF-8 writer, the cached `output`
 * stream and the NUL-dropping filter into the file stream. Each stage points at the next, so the
 * cache is flushed before errors are read and cleared before the filter or the file iterator goes.
 * Codes of 1000 and up count as failures and decide whether the file is abandoned or committed.
 */
#include "extractor/Extractor.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubStaticStrS.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubEnumNames.h"
#include "extractor/ExtractorOutputFile.h"

#include <cstring>

wxIMPLEMENT_ABSTRACT_CLASS(Extractor, wxObject);

namespace
{
// A name's position here is cast straight to EExtractorFormat, so the order must follow the enum's
// values and the count in the table below must follow the number of names.
const ZubStaticStrS k_format_names[] = {
    zub_static_str("xml"), zub_static_str("text"), zub_static_str("html"),
    zub_static_str("binary"), zub_static_str("folder"),
};
const SZubEnumNameTable k_format_table = {k_format_names, 5};

// The shared text output drops every NUL byte and passes the others unchanged.
const Zub::IOByteFilter::SRule k_drop_nul[] = {{0x00, 1, 0x00}};

// The stored failure of `stream` with its description; code 0 while it is healthy.
ZubDescriptiveError stream_failure(const ZubByteStream& stream)
{
    if (stream.is_ok())
        return ZubDescriptiveError();
    return ZubDescriptiveError(stream.get_error().code(), stream.get_error_description());
}
} // namespace

// `format` is written only on success; for an unknown name the caller's value stays as it was.
bool fnEExtractorFormat_from_name(const ZubDescStr& name, EExtractorFormat& format)
{
    std::uint32_t index = 0;
    if (!fnEnumValue_from_name(name, index, k_format_table))
        return false;
    format = static_cast<EExtractorFormat>(index);
    return true;
}

Extractor::~Extractor()
{
    // `output` writes its cache through the filter before the filter goes.
    output.clear();
}

void Extractor::open_text_output(ZubByteStreamIter* file_iter,
                                 ZubByteStreamIter** output_iter_place, ZubTextStreamIter* writer)
{
    // An earlier output must let go of the old filter first, since the next line destroys that
    // filter.
    output.clear();
    m_filter = std::make_unique<Zub::IOByteFilter>(file_iter, k_drop_nul, std::size(k_drop_nul));
    output.attach_io(m_filter.get(), false);
    // The iterator is a member because the caller receives its address and uses it after this
    // method has returned.
    output_iter = output.begin_write();
    *output_iter_place = &output_iter;
    *writer = ZubTextStreamIter(&output_iter, ZubEnc::utf8, true, false, false,
                                ZubTextStreamIter::ELineDelimDefault);
}

ZubDescStr Extractor::get_lower_extension(const CZUBFileName& name)
{
    try
    {
        ZubDescStr extension = name.GetExtension(false);
        if (extension.is_empty())
            return extension;
        extension = extension.converted(ZubEnc::utf8, true);
        // Invalid text or a failed lowering gives an empty string, which has_extension takes as no
        // match.
        if (!extension.check_encoding() || !extension.to_lower())
            return ZubDescStr();
        return extension;
    }
    catch (const ZubError&)
    {
        // A name that cannot be lowered has no extension any extractor knows.
        ZubError::clear_thread_description();
        return ZubDescStr();
    }
}

// Only the first "%s" is replaced, and a message without one comes back unchanged. With "Cannot
// open %s" the mark is at byte 12, so 12 bytes are copied, then the value, then a tail of 14 - 12
// - 2 = 0 bytes.
ZubDescStr Extractor::fill_message(const char* id, const ZubDescStr& value)
{
    const ZubDescStr message = zub_translate(id);
    const char* text = reinterpret_cast<const char*>(message.get_data());
    const std::size_t length = message.get_byte_length();
    const char* mark = static_cast<const char*>(memmem(text, length, "%s", 2));
    if (mark == nullptr)
        return message;
    const ZubDescStr filler = value.converted(message.get_encoding(), false);
    ZubDescStr filled(message.get_encoding());
    filled.concatc_raw(text, mark - text, message.get_encoding());
    filled.concatc_raw(filler.get_data(), filler.get_byte_length(), message.get_encoding());
    filled.concatc_raw(mark + 2, text + length - mark - 2, message.get_encoding());
    return filled;
}

bool Extractor::has_extension(const CZUBFileName& name,
                              std::initializer_list<const char*> extensions)
{
    const ZubDescStr extension = get_lower_extension(name);
    if (extension.is_empty())
        return false;
    for (const char* candidate : extensions)
    {
        // The comparison is exact, so candidates must be given in lower case; the length test
        // keeps "htm" from matching "html".
        const std::size_t length = std::strlen(candidate);
        if (extension.get_byte_length() == length &&
            std::memcmp(extension.get_data(), candidate, length) == 0)
            return true;
    }
    return false;
}

ZubError Extractor::extract_text(const CZUBFileName& destination, bool force,
                                 EExtractorFormat format,
                                 const std::function<ZubError(ZubTextStreamIter&)>& write_text)
{
    // Refused before the destination is opened, so an unsupported format leaves an existing file
    // untouched.
    if (format != EExtractorFormatText)
    {
        ZubError::clear_thread_description();
        return 1091;
    }
    ExtractorOutputFile file;
    ZubError error = file.open(destination, force);
    if (error.is_failure())
        return error;

    ZubByteStreamIter file_iter = file.stream().begin_write();
    ZubByteStreamIter* text_iter = nullptr;
    ZubTextStreamIter writer(nullptr);
    open_text_output(&file_iter, &text_iter, &writer);
    ZubDescriptiveError failure;
    try
    {
        error = write_text(writer);
        if (error.is_failure())
            failure = ZubDescriptiveError(error);
    }
    catch (const ZubError& thrown)
    {
        failure = ZubDescriptiveError(thrown);
    }

    // Push the cached text through the filter into the file; the run's own failure comes
    // first, then the file stream's (where the chain's write errors are kept).
    text_iter->get_stream()->flush(true);
    if (failure.code() < 1000)
        failure = stream_failure(file.stream());
    if (failure.code() < 1000)
        failure = stream_failure(output);
    // The filter points at the local `file_iter`, so the chain is taken down here, while that
    // iterator still exists and before the file is committed or abandoned.
    output.clear();
    if (failure.code() >= 1000)
    {
        file.abandon();
        return failure.as_error();
    }
    return file.commit();
}
