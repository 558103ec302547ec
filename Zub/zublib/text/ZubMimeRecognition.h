// ZubMime chain operations: recognition of a file-system item's MIME type by a chain
// of recognisers, by name, by content, or both.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubMimeHints.h"
#include "Zub/zublib/text/ZubMimeRecognizer.h"

class ZubByteStream;

namespace ZubMime
{

// A chain: recognisers asked in order; the earlier wins a tie.
using Chain = CZUBList<ZubSmartPtr<Recognizer>>;

// Codes: 0 with `mime` (US-ASCII) and `confidence` (when given) set; 1111 when no
// recogniser answered (confidence 3); other failures as stated per operation.
// Threads: the chain is only read; concurrent calls over one chain are safe.

// Asks every recogniser `recognize_name` on `path` converted to the system encoding.
// Failing answers (thrown ones included) are passed over; a certain answer returns at once; otherwise the
// lowest confidence wins.
int recognize_by_name(const Chain& chain, const CZUBFileName& path, const SHints& hints,
                      ZubDescStr& mime, Recognizer::EConfidence* confidence = nullptr);

// The same with `recognize_content` over `stream` (borrowed; read from position 0).
int recognize_by_content(const Chain& chain, ZubByteStream& stream, const SHints& hints,
                         ZubDescStr& mime, Recognizer::EConfidence* confidence = nullptr);

// Full recognition of the item at `path`: an existing folder is "folder" (certain,
// no recogniser asked); else the name pass, then, when the hints allow content and the
// name pass failed or was not certain, a content pass over the first 16384 bytes of a
// regular file (other items are never opened). The content answer replaces the name
// answer when it is not less certain. Open and read failures are returned.
int recognize(const Chain& chain, const CZUBFileName& path, const SHints& hints, ZubDescStr& mime,
              Recognizer::EConfidence* confidence = nullptr);

// Appends a SystemRecognizer, a SimpleTextRecognizer and a SignatureExtensionRecognizer
// associating "html" and "htm" with "text/html" and "xml" with "text/xml", in this order.
void add_default_recognizers(Chain& chain);

} // namespace ZubMime
