// Reading one side of a text comparison: the text decoded with its encoding found or given,
// converted to the memory encoding (UTF-8) and passed through the loading text filters; the
// encoding a side is written back with and its status label; the line delimiter most used
// by a text; and the temporary file that makes a pasted text a source.
//
// Units: texts are ZubDescStr tagged with their encoding; the memory encoding is 65001.
// Side texts are shared-buffer strings: these functions replace them whole, never byte by
// byte. Threads: the document's thread (the main thread); long reads poll the breaker.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"
#include "pallwick/vindle/src/document/ZPVindleFilterOptions.h"

#include <cstdint>
#include <string>

class SSourceDescription;
class ZubByteStream;
class ZubRunnableBreaker;
class ZubTextArray;
struct SZPVindleFilters;

// Reads the whole stream from byte 0 as a text. The reader starts from the loading
// properties: their encoding (0xffff: not fixed) and, when their `use_signature` is set, the
// request to detect it (a signature first, then the content); without that request nothing
// is detected. `detected` takes the encoding and the signature flag when the reader decided
// the encoding itself, else the defaults. A text whose encoding is still not fixed is taken
// as the platform's single-byte encoding (1252). Returns the reader's or the stream's
// failure (code 1000 or more; `text` then holds what was read), else 0.
ZubDescriptiveError fnReadSideText(ZubByteStream& stream, const SEncodingProperties& loading,
                                   ZubDescStr& text, SEncodingProperties& detected);

// The signature a reader skips at the start of a text in `encoding` (UTF-8, UTF-16 and
// UTF-32 in either order); empty for the other encodings.
std::string fnSignatureBytes(EEncoding encoding);

// Converts `text` in place to UTF-8. An empty text needs nothing; a breaker that says stop
// gives 1004; a UTF-8 text that does not conform fails with 1098 "The text does not conform
// to UTF encoding ($0) near binary position $1" (the first bad position). Approximations
// are allowed when the description's loading properties allow them. A failed conversion
// keeps its code with the description "could not convert file $0 from '$1' encoding to
// memory encoding" ($0 the URL's editable path or "(no name)", $1 the encoding's
// description); the text is then unchanged.
ZubDescriptiveError fnConvertToMemoryEncoding(const SSourceDescription& description,
                                              ZubDescStr& text, ZubRunnableBreaker* breaker);

// Runs one text filter over the whole text: 1003 when the filter offers no text filter; an
// identity filter leaves the text; a failing filter gives its code and description and
// leaves the text.
ZubDescriptiveError fnRunTextFilter(ZPVindleTextFilter& filter, ZubDescStr& text);

// Applies the loading (or saving) filters of a file type to the role's text, in key order
// "0", "1", ... up to the configuration's next number (missing keys skipped). Each filter
// whose options say they apply (asked over a read-only stream of the text's bytes with the
// text's encoding as hint) is created for the role; a text filter runs over the text (its
// failure ends the operation) and a copy of its side effects is appended to the role's list.
// The role's side effects of that kind are dropped first; loading records how many entries
// the loading filters left, saving drops its own entries again at the end.
ZubDescriptiveError fnApplyTextFilters(ZPVindleApp* application, const SZPVindleFilters& filters,
                                       bool loading, const SSourceDescription& description,
                                       E3WayDifferentiationRole role,
                                       const ZPVindleFilterOptions::SApplicationCtxt& context,
                                       SFiltersSideEffectsByRole& side_effects, ZubDescStr& text);

// The encoding the sides agree on, for a saving encoding that follows them: of the roles 0
// to 3 that have a source URL (`has_url`) and a fixed detected encoding, their detected
// properties when all agree on encoding and signature; false when none or two disagree.
bool fnCoherentDetectedEncoding(const SEncodingProperties (&detected)[4], const bool (&has_url)[4],
                                SEncodingProperties& coherent);

// The properties a side described by `description` is written with, and their origin (0
// loading, 1 saving properties, 2 the sides' coherent encoding with line delimiter 100);
// `coherent` (may be null) is used only while the saving properties let the encoding follow
// the sides. An encoding still not fixed becomes the platform's single-byte encoding.
SEncodingProperties fnResolveSavingEncoding(const SSourceDescription& description,
                                            const SEncodingProperties* coherent,
                                            std::int32_t& origin);

// The status label of a saving encoding: "$0 ($1)" or "$0 ($1) - without signature",
// followed by the translated " (autodetected)" for origin 2. UTF-8.
ZubDescStr fnSavingEncodingLabel(const SEncodingProperties& properties, std::int32_t origin);

// The line-delimiter kind (0 to 4) ending most lines of the array, the lowest kind among
// equal counts; 100 when no line ends with a delimiter.
int fnMostUsedLineDelimiter(const ZubTextArray& lines);

// Writes `text` in its own encoding with a signature into a new temporary file (created
// exclusively, mode 0600, in the program's private temporary folder), then resets the
// description and points its URL at that file. A failure returns its code and leaves the
// description as it was (and removes the file).
ZubDescriptiveError fnWriteTextSource(const ZubDescStr& text, SSourceDescription& description);
