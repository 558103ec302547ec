#include "Zub/zublib/text/ZubMimeRecognizer.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubMimeVersionControl.h"

namespace ZubMime
{

int Recognizer::recognize_name(const CZUBFileName& name, const SHints& hints,
                               EConfidence& confidence, ZubDescStr& mime) const
{
    (void)name;
    (void)hints;
    (void)confidence;
    (void)mime;
    return 1091;
}

int Recognizer::recognize_content(ZubByteStream& stream, const SHints& hints,
                                  EConfidence& confidence, ZubDescStr& mime) const
{
    (void)stream;
    (void)hints;
    (void)confidence;
    (void)mime;
    return 1091;
}

int Recognizer::recognize_by_extension(
    const CZUBFileName& name, const SHints& hints, EConfidence& confidence, ZubDescStr& mime,
    const std::function<int(const ZubDescStr&, EConfidence&, ZubDescStr&)>& lookup)
{
    if (lookup(name.GetExtension(false), confidence, mime) == 0)
        return 0;
    if (hints.try_without_decorations)
    {
        const CZUBFileName stripped = strip_version_control_suffixes(name);
        if (stripped.get_length() != name.get_length() &&
            lookup(stripped.GetExtension(false), confidence, mime) == 0)
            return 0;
    }
    ZubError::clear_thread_description();
    return 1111;
}

int Recognizer::add_ref(int n) const
{
    (void)n;
    return m_ref_count.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool Recognizer::release(int n) const
{
    (void)n;
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

} // namespace ZubMime
