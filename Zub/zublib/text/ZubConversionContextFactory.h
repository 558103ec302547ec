// get_conversion_context: the factory that picks the conversion context for a pair of
// encodings (internal, iconv, or paired through UTF-16LE).
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubMbcsConversionCtxt.h"

// A new context converting `source` to `target`, or null when no conversion is possible.
// `strict` makes characters the target cannot hold fail with status 1 instead of being
// approximated. `required` is a mask of ZUB_CONV_CAP_* bits; from 4 up no context
// qualifies. Tried in order: the internal context when both encodings are internally
// convertible; an iconv context when both have names iconv accepts; else, unless one of
// them is 65563, a paired context through 65563 built from two contexts of this factory.
// Any thread; never throws (null when memory runs out).
ZubSmartPtr<ZubMbcsConversionCtxt> get_conversion_context(EEncoding source, EEncoding target,
                                                          bool strict, int required);

// Whether an ASCII-only text reads the same in `encoding` as in UTF-8: UTF-8, US-ASCII and
// the stateless single-byte sets whose lower half is ASCII (in a stateful set such as
// ISO-2022-JP, ASCII bytes may be escapes and double-byte characters). Between two of
// them `ZubDescStr::convert_to` retags such a text, once a context exists, copying nothing.
bool zub_ascii_reads_alike(EEncoding encoding);
