// fnReadTextFile, fnWriteTextFile: read or write a whole text file through a
// ZubTextStreamReader or ZubTextStreamIter.
//
// Units: limits are bytes. Threads: any thread; the functions share nothing.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/EEncoding.h"

#include <cstdint>

// Opens `file_name` for reading (CZUBFile flags 0x221: read, existing file, shared read)
// and reads its text up to `limit` bytes (all ones: the whole file) into `text`, in
// `encoding` (0xFFFF: not chosen), looking for a signature and guessing with `detect`.
// `signature_found` (optional) tells whether a signature was found. Returns the open
// failure (1064 for a missing file), else the reader's failure, else the stream's, else 0.
ZubError fnReadTextFile(const ZubDescStr& file_name, ZubDescStr& text, EEncoding encoding,
                        bool detect, bool* signature_found = nullptr,
                        std::uint64_t limit = ~std::uint64_t(0));

// Writes `text` converted strictly to `encoding` (0xFFFF: the text's own) into
// `file_name`, opened with the CZUBFile `open_flags`, with a signature first when
// `signature` is set, line delimiters unchanged. The text is converted before the file
// is opened, so a conversion failure (1098, 1097, ...) leaves the file untouched and is
// returned. Returns the open failure, else the stream's failure, else the close result.
ZubError fnWriteTextFile(const ZubDescStr& file_name, const ZubDescStr& text, EEncoding encoding,
                         bool signature, std::uint32_t open_flags);
