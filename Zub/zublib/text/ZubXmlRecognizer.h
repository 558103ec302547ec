// ZubXmlRecognizer: the MIME recognizer meant to recognise XML by content. Its content
// test is unfinished: it samples the text and prepares the XML breaker, then answers 1002.
#pragma once

#include "Zub/zublib/text/ZubMimeRecognizer.h"

// By name: the base's answer (1091). Ownership and threads as ZubMime::Recognizer: the
// recognizer holds nothing, so concurrent calls are safe.
class ZubXmlRecognizer : public ZubMime::Recognizer
{
public:
    // Samples at most 16384 bytes of `stream` with ZubMime::read_text_sample and the hints'
    // encoding; a sample failure is returned (1111 for a character with code point 0).
    // Otherwise the XML breaker is set on the sample and 1002 ("Function not implemented")
    // is answered; `confidence` and `mime` are untouched.
    int recognize_content(ZubByteStream& stream, const ZubMime::SHints& hints,
                          EConfidence& confidence, ZubDescStr& mime) const override;
};
