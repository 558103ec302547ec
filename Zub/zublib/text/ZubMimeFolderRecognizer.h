// ZubMime::FolderRecognizer: answers "folder" for items that the hints call folders.
#pragma once

#include "Zub/zublib/text/ZubMimeRecognizer.h"

namespace ZubMime
{

// Holds nothing but the count; shareable between threads.
class FolderRecognizer : public Recognizer
{
public:
    // Kind 1 (folder): "folder", confidence 0; else 1111.
    int recognize_name(const CZUBFileName& name, const SHints& hints, EConfidence& confidence,
                       ZubDescStr& mime) const override;
    // Content of known, non-zero length: 1111 (a folder has none); else the answer by
    // name for the hints' name.
    int recognize_content(ZubByteStream& stream, const SHints& hints, EConfidence& confidence,
                          ZubDescStr& mime) const override;
};

} // namespace ZubMime
