// ZubMime::SystemRecognizer: recognition by name from the machine's MIME database,
// through wxWidgets' MIME types manager.
#pragma once

#include "Zub/zublib/text/ZubMimeRecognizer.h"

class ZubCriticalSection;

namespace ZubMime
{

// Holds nothing but the count; shareable between threads. Answers differ from one
// machine to the next (on GTK: mailcap, mime.types and the shared MIME-info database).
class SystemRecognizer : public Recognizer
{
public:
    // The name's extension (without the dot) is looked up: one MIME type gives it with
    // confidence 0; several the first with confidence 2. Nothing (or no extension): when
    // the hints ask to try without decorations, once more with the name stripped of
    // version-control decorations; else 1111. By content: the base (1091).
    int recognize_name(const CZUBFileName& name, const SHints& hints, EConfidence& confidence,
                       ZubDescStr& mime) const override;

    // The process-wide lock that every use of wxWidgets' MIME types manager must hold:
    // the manager is not thread-safe and loads its database on first use.
    static ZubCriticalSection& get_mime_types_manager_lock();

private:
    // 0 with the answer for `extension`, or 1111.
    static int lookup(const ZubDescStr& extension, EConfidence& confidence, ZubDescStr& mime);
};

} // namespace ZubMime
