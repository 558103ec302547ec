// ZubMime::read_text_sample: the text sampling shared by the content recognisers that
// look at text (the simple-text recogniser, the XML recogniser).
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubMimeHints.h"

#include <cstdint>

class ZubByteStream;

namespace ZubMime
{

// Default sample size in bytes: content is never read beyond it.
inline constexpr std::uint64_t SAMPLE_BYTES = 16384;

// Reads at most `byte_limit` bytes from position 0 of `stream` (borrowed) with a text
// reader in the hints' encoding (0xFFFF: detected) and signature detection, and checks
// them character by character in the reader's resulting encoding when that is a Unicode
// form or a single-byte code page, else as US-ASCII. An incomplete character at the very
// end of the sample ends the check without failure. Only `hints.encoding` is used.
// `text` receives the sample, tagged with the reader's encoding (signature skipped).
// Returns 0; 1111 when a character has code point 0 (binary content); a reader
// failure unchanged.
int read_text_sample(ZubByteStream& stream, const SHints& hints, ZubDescStr& text,
                     std::uint64_t byte_limit = SAMPLE_BYTES);

} // namespace ZubMime
