#include "Zub/zublib/text/ZubMimeSignatureExtensionRecognizer.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubMimeContentPrefix.h"
#include "Zub/zublib/text/ZubMimeTextSample.h"
#include "Zub/zublib/text/ZubMimeVersionControl.h"

#include <algorithm>

namespace ZubMime
{

void SignatureExtensionRecognizer::SSignature::clear()
{
    first_offset = 0;
    last_offset = 0;
    pattern.clear();
    mask.clear();
}

SignatureExtensionRecognizer::SignatureExtensionRecognizer() : m_extensions(80, 4) {}

ZubDescStr SignatureExtensionRecognizer::make_key(const ZubDescStr& extension)
{
    ZubDescStr key = extension.get_encoding() == ZubEnc::utf8
                         ? extension
                         : extension.converted(ZubEnc::utf8, false);
    key.fold_case(3);
    key.set_encoding(ZubEnc::utf8);
    return key;
}

void SignatureExtensionRecognizer::add_association(const SAssociation& association)
{
    m_extensions.AddLink(make_key(association.extension), association.mime);
}

void SignatureExtensionRecognizer::add_associations(const CZUBList<SAssociation>& associations)
{
    for (auto it = associations.Begin(); it != associations.End(); ++it)
        add_association(*it);
}

void SignatureExtensionRecognizer::add_signature(const SSignature& signature)
{
    m_signatures.push_back(signature);
    const std::uint64_t end =
        std::uint64_t(std::max(signature.first_offset, signature.last_offset)) +
        signature.mask.size();
    m_bytes_needed = std::min<std::uint64_t>(SAMPLE_BYTES, std::max(m_bytes_needed, end));
}

void SignatureExtensionRecognizer::add_signatures(const CZUBList<SSignature>& signatures)
{
    for (auto it = signatures.Begin(); it != signatures.End(); ++it)
        add_signature(*it);
}

int SignatureExtensionRecognizer::lookup(const ZubDescStr& extension, EConfidence& confidence,
                                         ZubDescStr& mime) const
{
    const auto found = m_extensions.Find(make_key(extension));
    if (found == m_extensions.End())
        return 1111;
    const Extensions::List& list = *found;
    if (list.is_empty())
    {
        confidence = NotRecognized;
        return 1111;
    }
    confidence = list.Count() == 1 ? Probable : Possible;
    mime = *list.Begin();
    return 0;
}

int SignatureExtensionRecognizer::recognize_name(const CZUBFileName& name, const SHints& hints,
                                                 EConfidence& confidence, ZubDescStr& mime) const
{
    return recognize_by_extension(
        name, hints, confidence, mime,
        [this](const ZubDescStr& extension, EConfidence& found, ZubDescStr& type)
        { return lookup(extension, found, type); });
}

int SignatureExtensionRecognizer::recognize_content(ZubByteStream& stream, const SHints& hints,
                                                    EConfidence& confidence, ZubDescStr& mime) const
{
    if (!m_signatures.empty())
    {
        std::vector<std::uint8_t> data;
        const int code = read_content_prefix(stream, m_bytes_needed, data);
        if (code >= 1000)
            return code;
        for (const SSignature& signature : m_signatures)
        {
            const std::size_t n = signature.mask.size();
            // An empty mask would match any content; a short pattern cannot be compared.
            if (n == 0 || signature.pattern.size() < n)
                continue;
            for (std::uint64_t offset = signature.first_offset;
                 offset <= signature.last_offset && offset + n <= data.size(); ++offset)
            {
                const std::uint8_t* at = data.data() + offset;
                bool match = true;
                for (std::size_t i = 0; i < n && match; ++i)
                    match = (signature.mask[i] & (at[i] ^ signature.pattern[i])) == 0;
                if (match)
                {
                    confidence = Probable;
                    mime = signature.mime;
                    return 0;
                }
            }
        }
    }
    if (!hints.name.is_empty())
        return recognize_name(hints.name, hints, confidence, mime);
    ZubError::clear_thread_description();
    return 1111;
}

} // namespace ZubMime
