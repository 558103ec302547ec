// ZubDescStrE: an encoded string kept in one fixed encoding, the key of most dictionaries,
// with its key functions Hash and Equal.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// A ZubDescStr whose text is always in `enc` (the instances used: 65001 and 65565).
// Values from other strings are made with `converted` (enc, strict clear), which throws a
// ZubError of 1000 or more when the text cannot be converted. Operations inherited from
// ZubDescStr that retag or convert must not be used on it.
template <EEncoding enc>
class ZubDescStrE : public ZubDescStr
{
public:
    static constexpr EEncoding encoding = enc;

    // Empty, tagged `enc`.
    ZubDescStrE() noexcept : ZubDescStr(enc) {}
    // The text converted to `enc` (shared when already in it). Throws as `converted`.
    explicit ZubDescStrE(const ZubDescStr& text) : ZubDescStr(text.converted(enc, false)) {}
    ZubDescStrE(const ZubDescStrE&) noexcept = default;
    ZubDescStrE(ZubDescStrE&&) noexcept = default;
    ZubDescStrE& operator=(const ZubDescStrE&) noexcept = default;
    ZubDescStrE& operator=(ZubDescStrE&&) noexcept = default;
    // Replaces the value by the text converted to `enc`. Throws as `converted` (the value is
    // then unchanged).
    ZubDescStrE& assign(const ZubDescStr& text)
    {
        ZubDescStr::operator=(text.converted(enc, false));
        return *this;
    }
};

// Key functions of the fixed-encoding strings: `ZubDescStr::hash` and `ZubDescStr::is_same`.
template <EEncoding enc>
std::uint32_t Hash(const ZubDescStrE<enc>& key) noexcept
{
    return key.hash();
}
template <EEncoding enc>
bool Equal(const ZubDescStrE<enc>& a, const ZubDescStrE<enc>& b)
{
    return a.is_same(b);
}

template <EEncoding enc>
struct CZUBDictionaryHash<ZubDescStrE<enc>>
{
    std::uint32_t operator()(const ZubDescStrE<enc>& key) const noexcept { return Hash(key); }
};
template <EEncoding enc>
struct CZUBDictionaryEqual<ZubDescStrE<enc>>
{
    bool operator()(const ZubDescStrE<enc>& a, const ZubDescStrE<enc>& b) const
    {
        return Equal(a, b);
    }
};
