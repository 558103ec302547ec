#include "Zub/zublib/text/ZubMimeRecognizer.h"

#include "Zub/zublib/core/ZubByteStream.h"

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
