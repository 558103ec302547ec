// ZubMbcsInternalConversionCtxt: the conversion context of the system's own between the
// Unicode transformation formats and the single-byte sets 20127, 1252, 42 and 65567.
#pragma once

#include "Zub/zublib/text/ZubMbcsConversionCtxt.h"

class ZubSingleByteCodePage;

// Converts character by character, decoding and encoding exactly as the code-point
// iterators of both encodings do (inlined per pair of forms for speed). Stateless between
// steps, so `reset` does nothing and `convert` works on any split of the input. Invalid
// input is reported only for US-ASCII sources (a byte 0x80 or above); other input is
// decoded as the source iterator's `at` reads it, without validation. A character the
// target cannot hold stops a strict conversion with status 1; otherwise it is replaced by
// its approximation (Unicode character properties), or by '?' when the target cannot hold
// the approximation either, and counted. A character that the Unicode target form cannot
// encode (UTF-16 above 0x10FFFF, UTF-8 above 0x1FFFFF) stops the conversion with status 1
// in both modes.
class ZubMbcsInternalConversionCtxt final : public ZubMbcsConversionCtxt
{
public:
    // Both encodings must satisfy `is_internally_convertible`. Never throws for those
    // (their tables are built in).
    ZubMbcsInternalConversionCtxt(EEncoding source, EEncoding target, bool strict);

    // 65001, 65563..65566 (the Unicode forms except UTF-7), 20127, 1252, 42 and 65567.
    static bool is_internally_convertible(EEncoding encoding);

    int convert(const std::uint8_t*& input, std::size_t& input_left, std::uint8_t*& output,
                std::size_t& output_left, std::size_t& approximations) override;
    int get_capabilities() const override { return ZUB_CONV_CAP_STEPWISE | ZUB_CONV_CAP_NO_READER; }

private:
    // How code points are laid out in bytes: the five Unicode forms, or one byte.
    enum class Form
    {
        utf8,
        utf16_le,
        utf16_be,
        utf32_le,
        utf32_be,
        byte
    };
    static Form form_of(EEncoding encoding);
    // Bytes 00..7F are those characters in the encoding (UTF-8, 1252, US-ASCII).
    static bool maps_ascii_to_itself(EEncoding encoding);

    // The conversion loop for one pair of forms (defined and instantiated in the source).
    template <class SourceForm, class TargetForm>
    int run(const std::uint8_t*& input, std::size_t& input_left, std::uint8_t*& output,
            std::size_t& output_left, std::size_t& approximations) const;
    // The target byte of a Unicode character, or -1 when the single-byte target has none.
    int to_target_byte(std::uint32_t code_point) const;

    Form m_source_form;
    Form m_target_form;
    bool m_strict;
    bool m_source_is_unicode;
    bool m_target_is_unicode;
    // Byte mappings of single-byte sources and targets; null for Unicode and US-ASCII.
    const ZubSingleByteCodePage* m_source_page;
    const ZubSingleByteCodePage* m_target_page;
    // Source (UTF-8, 1252, US-ASCII or UTF-16LE) and target (UTF-8, 1252 or US-ASCII)
    // both hold ASCII as its own values: runs of it are copied.
    bool m_ascii_identity;
};
