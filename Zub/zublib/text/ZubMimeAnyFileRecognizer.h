// ZubMime::AnyFileRecognizer: the fallback that calls any file
// "application/octet-stream".
#pragma once

#include "Zub/zublib/text/ZubMimeRecognizer.h"

namespace ZubMime
{

// Holds nothing but the count; shareable between threads.
class AnyFileRecognizer : public Recognizer
{
public:
    // Kind 1 (folder): 1111; else "application/octet-stream", confidence 2.
    int recognize_name(const CZUBFileName& name, const SHints& hints, EConfidence& confidence,
                       ZubDescStr& mime) const override;
    // The answer by name for the hints' name; the stream is not read.
    int recognize_content(ZubByteStream& stream, const SHints& hints, EConfidence& confidence,
                          ZubDescStr& mime) const override;
};

} // namespace ZubMime
