/*
 * Recognises folders from the kind in the hints, never from the name; content can only rule a
 * folder out.
 */
#include "Zub/zublib/text/ZubMimeFolderRecognizer.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"

namespace ZubMime
{

int FolderRecognizer::recognize_name(const CZUBFileName& name, const SHints& hints,
                                     EConfidence& confidence, ZubDescStr& mime) const
{
    (void)name;
    if (hints.kind != 1)
    {
        ZubError::clear_thread_description();
        return 1111;
    }
    confidence = Certain;
    mime = ZubDescStr("folder", ZUB_STR_END, ZubEnc::us_ascii);
    return 0;
}

int FolderRecognizer::recognize_content(ZubByteStream& stream, const SHints& hints,
                                        EConfidence& confidence, ZubDescStr& mime) const
{
    std::uint64_t length = 0;
    // Only a known, non-zero length rejects the item. An empty stream or one of unknown length
    // proves nothing, so the hints decide, and a length of 0 with kind 1 still gives "folder".
    if (stream.get_length(length) && length != 0)
    {
        ZubError::clear_thread_description();
        return 1111;
    }
    return recognize_name(hints.name, hints, confidence, mime);
}

} // namespace ZubMime
