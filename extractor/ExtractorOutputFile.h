// ExtractorOutputFile: a destination file of an extraction, written so that an existing
// file that may be replaced (`force`) survives a failed run.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"

#include <string>
#include <sys/types.h>

// Without `force`, the destination is created exclusively (an existing one fails with 1049
// and is not touched); with `force` a missing destination is created. Both are written in
// place, and a failed run leaves what was written. With `force` over an existing file, the
// text goes to a sibling created exclusively with mode 0600 in the destination's folder;
// `commit` gives it the old file's permission bits and renames it over the destination,
// and any failure removes only the sibling.
//
// One thread at a time; the destructor abandons a file neither committed nor abandoned.
class ExtractorOutputFile
{
public:
    ExtractorOutputFile() = default;
    ExtractorOutputFile(const ExtractorOutputFile&) = delete;
    ExtractorOutputFile& operator=(const ExtractorOutputFile&) = delete;
    ~ExtractorOutputFile();

    // Opens the file for `destination` (UTF-8 path). The open failure (1049 for an existing
    // destination without `force`) with its description pending, else 0.
    ZubError open(const CZUBFileName& destination, bool force);
    // The stream writing the file (its own descriptor, owned).
    ZubByteStream& stream() { return m_stream; }
    // True while a sibling stands in for an existing destination.
    bool is_replacing() const { return !m_sibling.empty(); }

    // Flushes and closes the file; when replacing, syncs it, gives it the destination's
    // permission bits and renames it over the destination. The first failure (the sibling
    // then removed, the destination untouched), else 0.
    ZubError commit();
    // Closes the file; a sibling is removed, a file written in place stays. The pending
    // error description is kept.
    void abandon();
    // Closes the file and removes what this run wrote: the sibling, or the file written in
    // place (which this run created). The pending error description is kept.
    void discard();

private:
    ZubByteStream m_stream;
    std::string m_destination;
    std::string m_sibling;
    mode_t m_mode = 0;
    bool m_open = false;
};
