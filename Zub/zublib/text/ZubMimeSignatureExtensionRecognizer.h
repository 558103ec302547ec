// ZubMime::SignatureExtensionRecognizer: recognises configured types by file-name
// extension and by byte signatures at given offsets.
#pragma once

#include "Zub/zublib/core/CZUBLink.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubMimeRecognizer.h"

#include <cstdint>
#include <vector>

namespace ZubMime
{

// Filled once after construction (associations and signatures), read afterwards: the
// add operations must not run while another thread recognises with this object.
class SignatureExtensionRecognizer : public Recognizer
{
public:
    // A byte signature: the content matches at offset o when, for every index i below
    // the mask's length, (mask[i] & (data[o + i] ^ pattern[i])) == 0. Every offset from
    // `first_offset` to `last_offset` (bytes, inclusive) is tried.
    struct SSignature
    {
        ZubDescStr mime;
        std::vector<std::uint8_t> pattern;
        // Same length as the pattern.
        std::vector<std::uint8_t> mask;
        std::uint32_t first_offset = 0;
        std::uint32_t last_offset = 0;

        // Both offsets 0, pattern and mask emptied (the MIME is kept).
        void clear();
    };

    // An extension (without the dot) and the MIME it stands for.
    struct SAssociation
    {
        ZubDescStr extension;
        ZubDescStr mime;
    };

    SignatureExtensionRecognizer();

    // Appends the MIME to the extension's list (an extension may stand for several).
    void add_association(const SAssociation& association);
    void add_associations(const CZUBList<SAssociation>& associations);
    // Copies the signature to the end of the list.
    void add_signature(const SSignature& signature);
    void add_signatures(const CZUBList<SSignature>& signatures);

    // The name's extension (without the dot, compared in the platform's file-name mode);
    // when absent and the hints ask for it, the extension of the name without
    // version-control decorations. One MIME: confidence 1; several: the first,
    // confidence 2; none: 1111.
    int recognize_name(const CZUBFileName& name, const SHints& hints, EConfidence& confidence,
                       ZubDescStr& mime) const override;
    // The signatures in list order, each at every offset from its first to its last;
    // the first match gives its MIME with confidence 1. Only the first 16384 bytes are
    // read: a signature needing a byte beyond them (or beyond the data) does not match
    // there, nor does a signature with an empty mask or a pattern shorter than its mask.
    // Without a match: the answer by name for the hints' name when it is not empty,
    // else 1111. A stream failure is returned.
    int recognize_content(ZubByteStream& stream, const SHints& hints, EConfidence& confidence,
                          ZubDescStr& mime) const override;

private:
    // Keys are UTF-8 (folded with the platform's file-name mode, exact here).
    using Extensions = CZUBLink<ZubDescStr, ZubDescStr>;

    static ZubDescStr make_key(const ZubDescStr& extension);
    // 0 with the answer for `extension`, or 1111.
    int lookup(const ZubDescStr& extension, EConfidence& confidence, ZubDescStr& mime) const;

    Extensions m_extensions;
    std::vector<SSignature> m_signatures;
    // The bytes of content that the signatures can look at (at most 16384).
    std::uint64_t m_bytes_needed = 0;
};

} // namespace ZubMime
