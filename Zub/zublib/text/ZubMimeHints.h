// ZubMime::SHints: what a caller knows about a file-system item before its MIME type
// is recognised.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"

#include <cstdint>

namespace ZubMime
{

// Plain value; copy freely. Read-only during recognition.
struct SHints
{
    // EEncoding value used to read text content; 0xFFFF when the caller has none
    // (the text reader then detects it).
    std::uint32_t encoding = 0xFFFF;
    // When the name gives nothing, retry with version-control decorations removed
    // (strip_version_control_suffixes).
    bool try_without_decorations = false;
    // Never read the content: only the name decides.
    bool name_only = false;
    // The item's name or path.
    CZUBFileName name;
    // 1 when the item is a folder; other values for files.
    std::uint32_t kind = 0;
};

} // namespace ZubMime
