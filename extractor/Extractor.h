// Extractor: the abstract document converter that the program picks by file-name
// extension, the output formats, and the shared text output (UTF-8 with a byte-order mark,
// CR LF line ends, NUL bytes removed) through which every text extractor writes.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "extractor/ZubIOByteFilter.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <wx/object.h>

// The output format of a run; the values index the name table ("xml", "text", "html",
// "binary", "folder").
enum EExtractorFormat : std::uint32_t
{
    EExtractorFormatXml = 0,
    EExtractorFormatText = 1,
    EExtractorFormatHtml = 2,
    EExtractorFormatBinary = 3,
    EExtractorFormatFolder = 4,
};

// True with `format` set when `name` is one of the five names (exact, case-sensitive);
// false, `format` untouched, otherwise.
bool fnEExtractorFormat_from_name(const ZubDescStr& name, EExtractorFormat& format);

// One instance per concrete class and run, created by the registry (ExtractorRegistry.h)
// and owned by the program; used on the main thread only. Every concrete class is a
// wxWidgets dynamic class with a default constructor and registers itself with
// NQ_REGISTER_EXTRACTOR.
class Extractor : public wxObject
{
    wxDECLARE_ABSTRACT_CLASS(Extractor);

public:
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;
    // Destroys `output` (its cache is written through the filter), then the filter.
    ~Extractor() override;

    // True when this extractor handles a file of that name; decided on the extension alone.
    virtual bool accepts(const CZUBFileName& name) = 0;
    // Converts `input` into `destination` (a file for text, a folder for "folder"); an
    // existing destination file is replaced only with `force`. 0 on success, else a
    // failure (1000 and above) with its description pending.
    virtual ZubError extract(const CZUBFileName& input, const CZUBFileName& destination,
                             bool force, EExtractorFormat format) = 0;

    // Prepares a text output over `file_iter` (a writing position at the start of the
    // opened destination, borrowed for the extractor's life): a byte filter dropping NUL
    // over it, `output` attached to the filter, `output_iter` at its start (its address
    // stored in `*output_iter_place`), and `*writer` set to write UTF-8 with a byte-order
    // mark and CR LF line ends through `output_iter`.
    void open_text_output(ZubByteStreamIter* file_iter, ZubByteStreamIter** output_iter_place,
                          ZubTextStreamIter* writer);

    // The lower-cased extension of `name` (after its last dot, in UTF-8); empty without a
    // dot or when the name cannot be lowered or converted (invalid UTF-8).
    static ZubDescStr get_lower_extension(const CZUBFileName& name);
    // The message `id` translated (no domain), its first "%s" then filled with `value` as
    // it is (placeholders in the value stay text).
    static ZubDescStr fill_message(const char* id, const ZubDescStr& value);
    // True when the lower-cased extension of `name` is one of `extensions` (ASCII).
    static bool has_extension(const CZUBFileName& name,
                              std::initializer_list<const char*> extensions);

protected:
    Extractor() = default;

    // A whole text extraction into `destination`: 1091 unless `format` is "text"; opens
    // the destination (ExtractorOutputFile: without `force` only a new file, with it an
    // existing file is replaced once the run succeeded), prepares the text output, runs
    // `write_text` (its thrown ZubError is its result), pushes everything through the chain
    // and closes. The first failure, with its description pending.
    ZubError extract_text(const CZUBFileName& destination, bool force, EExtractorFormat format,
                          const std::function<ZubError(ZubTextStreamIter&)>& write_text);

    // The extractor's own output stream, attached to the filter by open_text_output.
    ZubByteStream output;
    // The writing position over `output`; unattached until open_text_output.
    ZubByteStreamIter output_iter;

private:
    // The NUL-dropping filter under `output` (owned here: `output` does not own it).
    std::unique_ptr<Zub::IOByteFilter> m_filter;
};
