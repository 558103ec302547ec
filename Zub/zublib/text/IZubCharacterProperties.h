// IZubCharacterProperties: case mapping and approximation of the characters of one family
// of encodings; every encoding descriptor points to one such object.
#pragma once

#include <cstdint>

// Character properties as seen through one encoding. Code points in and out are the
// encoding's own character values (for Unicode encodings, Unicode scalar values).
// Implementations are static constant objects shared by every thread: callers hold plain
// non-owning pointers to them (`const IZubCharacterProperties*`) and never delete them.
// The shared instances are returned by the accessors at the top of
// "Zub/zublib/text/ZubTabulatedCharacterProperties.h".
class IZubCharacterProperties
{
public:
    // True when the character has properties and equals its upper-case mapping (a digit
    // does; a character without properties does not).
    virtual bool is_upper(std::uint32_t code_point) const = 0;
    // True when the character has properties and equals its lower-case mapping.
    virtual bool is_lower(std::uint32_t code_point) const = 0;
    // The lower-case mapping, or the character itself when it has none.
    virtual std::uint32_t to_lower(std::uint32_t code_point) const = 0;
    // The upper-case mapping, or the character itself when it has none.
    virtual std::uint32_t to_upper(std::uint32_t code_point) const = 0;
    // Not provided: always throws ZubError 1002.
    virtual std::uint32_t title_case(std::uint32_t code_point) const = 0;
    // The closest unaccented character (0xC9 gives 0x45), or the character itself; used
    // when a character cannot be represented in a target encoding.
    virtual std::uint32_t approximate(std::uint32_t code_point) const = 0;
    // to_lower(approximate(c)): the key of case- and accent-insensitive comparison.
    virtual std::uint32_t to_lower_approximated(std::uint32_t code_point) const = 0;

protected:
    // Instances are static; nobody deletes one through this interface.
    ~IZubCharacterProperties() = default;
};
