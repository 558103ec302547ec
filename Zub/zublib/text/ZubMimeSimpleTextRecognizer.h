// ZubMime::SimpleTextRecognizer: tells text from binary content by its first 16384
// bytes, and spots XML, HTML and scripts by how the text begins.
#pragma once

#include "Zub/zublib/text/ZubMimeRecognizer.h"

namespace ZubMime
{

// Holds nothing but the count; shareable between threads.
class SimpleTextRecognizer : public Recognizer
{
public:
    // Samples the content with read_text_sample (hints' encoding): a reader failure is
    // returned unchanged, a character with code point 0 gives 1111 (binary). After
    // leading white space the sample is compared, ignoring case, with "<?xml"
    // ("text/xml"), "<html" ("text/html") and "#!" ("text/plain"), confidence 0; any
    // other text is "text/plain" with confidence 1. By name: the base (1091).
    int recognize_content(ZubByteStream& stream, const SHints& hints, EConfidence& confidence,
                          ZubDescStr& mime) const override;
};

} // namespace ZubMime
