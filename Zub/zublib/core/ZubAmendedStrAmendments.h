// ZubAmendedStrAmendments: the shared amendment layer of ZubAmendedStr (known there as
// ZubAmendedStr::Amendments): one value per code unit and the registered amendments.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>

// Values are `bits` wide (1 to 32) and stored little-endian in (bits + 7) / 8 bytes per
// code unit. Registered element k describes amendment value k + 6.
//
// Ownership: shared by the strings that hold it (atomic count, ZubRefCounted); a holder
// writes it only while it is the sole holder (ZubAmendedStr makes it private first).
// Failures: exhausted memory throws ZubError 1024 with the texts given below.
class ZubAmendedStrAmendments : public ZubRefCounted
{
public:
    // How a registered value reads: type 6 as `value` (a code point of the text's
    // encoding), type 1 as nothing (the unit is skipped).
    struct SAmendment
    {
        std::int32_t type = 0;
        std::int32_t value = 0;
    };

    explicit ZubAmendedStrAmendments(std::uint32_t bits) : m_bits(bits) {}

    // Stores `bits` and replaces the values by `count` zero values. Throws 1024 "not enough
    // memory in ZubAmendedStr::Amendments::set_amendment_bits".
    void set_amendment_bits(std::uint32_t bits, std::uint32_t count);
    // Stores `amendment` for amendment value `value` (at least 6), growing the list. Throws
    // 1024 "not enough memory in ZubAmendedStr::Amendments::set_amendment_type".
    void set_amendment_type(std::uint32_t value, const SAmendment& amendment);
    // A new layer with the same bits, values and registered list (count 0). Throws 1024
    // "while cloning ZubAmendedStr::Amendments".
    ZubSmartPtr<ZubAmendedStrAmendments> clone() const;

    std::uint32_t get_bits() const { return m_bits; }
    // Bytes per value: 1 to 4.
    std::uint32_t get_value_size() const { return (m_bits + 7) / 8; }
    bool has_values() const { return !m_values.is_empty(); }
    // Number of values held.
    std::uint32_t get_value_count() const { return m_values.nb_elem() / get_value_size(); }
    // Value of unit `unit` (below the value count).
    std::uint32_t get_value(std::uint32_t unit) const;
    // Stores the low (bits + 7) / 8 bytes of `value` for unit `unit` (below the value count).
    void set_value(std::uint32_t unit, std::uint32_t value);
    // The registered amendment of value `value`, null when none is registered.
    const SAmendment* get_amendment(std::uint32_t value) const;

private:
    std::uint32_t m_bits;
    FixedStorageS<unsigned char> m_values;
    CombStorage<SAmendment> m_registered;
};
