// ZubMime::Recognizer: the base of every MIME recogniser. A recogniser answers by an
// item's name, by the first bytes of its content, or both, with a confidence.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubMimeHints.h"

#include <atomic>
#include <cstdint>
#include <functional>

class ZubByteStream;

namespace ZubMime
{

// Result codes (ZubError codes): 0 an answer was found (confidence and MIME set);
// 1111 no answer; 1091 the operation is not implemented by this recogniser; other
// codes of 1000 and above are failures. A chain passes over every failure.
//
// Ownership: reference counted, held through ZubSmartPtr<ZubMime::Recognizer>; a new
// recogniser starts at count 0.
//
// Threads: recognisers are immutable once filled and may be shared between threads;
// the count is atomic. The recognition operations must be callable concurrently.
class Recognizer
{
public:
    // Smaller is better. A chain stops at the first certain answer.
    enum EConfidence : int
    {
        Certain = 0,
        Probable = 1,
        Possible = 2,
        NotRecognized = 3,
    };

    Recognizer() = default;
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    // Answers by the item's name (or path) alone; never touches the file system.
    // On 0, `confidence` and `mime` (US-ASCII) are set. The base answers 1091.
    virtual int recognize_name(const CZUBFileName& name, const SHints& hints,
                               EConfidence& confidence, ZubDescStr& mime) const;
    // Answers by the content of `stream` (the item's first bytes; at most the
    // stream's length is read, from position 0). On 0, `confidence` and `mime`
    // (US-ASCII) are set. The base answers 1091.
    virtual int recognize_content(ZubByteStream& stream, const SHints& hints,
                                  EConfidence& confidence, ZubDescStr& mime) const;

    virtual ~Recognizer() = default;

    // Atomic increment of the count; the argument is ignored. Returns the new count.
    virtual int add_ref(int n = 0) const;
    // Atomic decrement; the release that brings the count to 0 deletes the
    // recogniser and returns true.
    virtual bool release(int n = 0) const;

protected:
    // Name recognition by extension for the recognizers that keep a table of them:
    // `lookup` (extension without dot, confidence, mime) answers 0 when it knows the
    // extension. The name's own extension is tried first, then, when the hints allow it
    // and the name carried version-control decorations, the stripped name's. 1111 (pending
    // description cleared) when neither is known.
    static int recognize_by_extension(
        const CZUBFileName& name, const SHints& hints, EConfidence& confidence, ZubDescStr& mime,
        const std::function<int(const ZubDescStr&, EConfidence&, ZubDescStr&)>& lookup);

private:
    mutable std::atomic<std::int32_t> m_ref_count{0};
};

} // namespace ZubMime
