// ZubMime::matches: whether a MIME type fits a pattern such as "text/*".
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

namespace ZubMime
{

// True when the texts are equal, or when both hold a "/", their major types (before the
// first "/") are equal and either subtype (after it) is exactly "*". Exact comparisons;
// symmetric. Pure; any thread.
bool matches(const ZubDescStr& pattern, const ZubDescStr& mime);

} // namespace ZubMime
