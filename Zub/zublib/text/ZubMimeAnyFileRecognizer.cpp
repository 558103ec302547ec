/*
 * The last-resort recogniser: it gives every item except a folder the same MIME type, and both
 * entry points share the answer by name.
 */
#include "Zub/zublib/text/ZubMimeAnyFileRecognizer.h"

#include "Zub/zublib/core/ZubError.h"

namespace ZubMime
{

int AnyFileRecognizer::recognize_name(const CZUBFileName& name, const SHints& hints,
                                      EConfidence& confidence, ZubDescStr& mime) const
{
    (void)name;
    if (hints.kind == 1)
    {
        ZubError::clear_thread_description();
        return 1111;
    }
    // Possible (2) is a weak answer, so in a chain pass a recogniser with a lower confidence
    // number replaces it wherever this one stands.
    confidence = Possible;
    mime = ZubDescStr("application/octet-stream", ZUB_STR_END, ZubEnc::us_ascii);
    return 0;
}

int AnyFileRecognizer::recognize_content(ZubByteStream& stream, const SHints& hints,
                                         EConfidence& confidence, ZubDescStr& mime) const
{
    (void)stream;
    return recognize_name(hints.name, hints, confidence, mime);
}

} // namespace ZubMime
