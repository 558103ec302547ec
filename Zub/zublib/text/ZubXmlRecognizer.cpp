// ZubXmlRecognizer: sampling the content for the XML test.
#include "Zub/zublib/text/ZubXmlRecognizer.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingXmlAlgorithm.h"
#include "Zub/zublib/text/ZubMimeTextSample.h"

int ZubXmlRecognizer::recognize_content(ZubByteStream& stream, const ZubMime::SHints& hints,
                                        EConfidence& confidence, ZubDescStr& mime) const
{
    (void)confidence;
    (void)mime;
    ZubDescStr sample;
    const int code = ZubMime::read_text_sample(stream, hints, sample, ZubMime::SAMPLE_BYTES);
    // Codes below 1000 do not count as failures here: sampling that ends with one still goes on to
    // the breaker, while a code of 1000 or more is handed to the caller unchanged and ends the
    // test.
    if (code >= 1000)
        return code;
    ZubTextBreaking::XmlAlgorithm breaker;
    breaker.set_text(sample, 0);
    ZubError::clear_thread_description();
    return 1002;
}
