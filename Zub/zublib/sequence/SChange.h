// Zub::Differentiation::Seq::SChange: one change of a change list, pairing the
// stretch [start[0], end[0]) of side 0 with [start[1], end[1]) of side 1, plus a
// 32-bit flag word. Positions are unsigned 64-bit item indices. Plain value,
// copied freely, any thread.
//
// Flag word, from the least significant bit: 0 ignored; 1-7 kind; 8
// needs_details; 9-24 diff_algo; 25 has_details; 26 details_asked; 27
// returned; 28 sub_associations; 29-30 detail_level; 31 free (writers keep it).
#pragma once

#include "Zub/zublib/sequence/SRange2.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

struct SChange : SRange2<unsigned long long>
{
    static constexpr uint32_t ignored_bit = 1u << 0;
    static constexpr uint32_t kind_shift = 1;
    static constexpr uint32_t kind_mask = 0x7Fu << kind_shift;
    static constexpr uint32_t needs_details_bit = 1u << 8;
    static constexpr uint32_t diff_algo_shift = 9;
    static constexpr uint32_t diff_algo_mask = 0xFFFFu << diff_algo_shift;
    static constexpr uint32_t has_details_bit = 1u << 25;
    static constexpr uint32_t details_asked_bit = 1u << 26;
    static constexpr uint32_t returned_bit = 1u << 27;
    static constexpr uint32_t sub_associations_bit = 1u << 28;
    static constexpr uint32_t detail_level_shift = 29;
    static constexpr uint32_t detail_level_mask = 3u << detail_level_shift;
    static constexpr uint32_t free_bit = 1u << 31;

    uint32_t flags = 0;

    SChange() = default;
    SChange(unsigned long long start0, unsigned long long start1, unsigned long long end0,
            unsigned long long end1, uint32_t flag_word = 0)
        : SRange2(start0, start1, end0, end1), flags(flag_word)
    {
    }
    SChange(const SRange2<unsigned long long>& range, uint32_t flag_word = 0)
        : SRange2(range), flags(flag_word)
    {
    }

    bool ignored() const { return (flags & ignored_bit) != 0; }
    void set_ignored(bool on) { set_bit(ignored_bit, on); }
    unsigned kind() const { return (flags & kind_mask) >> kind_shift; }
    void set_kind(unsigned value) { set_field(kind_mask, kind_shift, value); }
    bool needs_details() const { return (flags & needs_details_bit) != 0; }
    void set_needs_details(bool on) { set_bit(needs_details_bit, on); }
    unsigned diff_algo() const { return (flags & diff_algo_mask) >> diff_algo_shift; }
    void set_diff_algo(unsigned value) { set_field(diff_algo_mask, diff_algo_shift, value); }
    bool has_details() const { return (flags & has_details_bit) != 0; }
    void set_has_details(bool on) { set_bit(has_details_bit, on); }
    bool details_asked() const { return (flags & details_asked_bit) != 0; }
    void set_details_asked(bool on) { set_bit(details_asked_bit, on); }
    bool returned() const { return (flags & returned_bit) != 0; }
    void set_returned(bool on) { set_bit(returned_bit, on); }
    bool sub_associations() const { return (flags & sub_associations_bit) != 0; }
    void set_sub_associations(bool on) { set_bit(sub_associations_bit, on); }
    unsigned detail_level() const { return (flags & detail_level_mask) >> detail_level_shift; }
    void set_detail_level(unsigned value)
    {
        set_field(detail_level_mask, detail_level_shift, value);
    }

    // Same four positions, and same ignored, kind and sub_associations.
    bool is_same_change(const SChange& other) const
    {
        constexpr uint32_t mask = ignored_bit | kind_mask | sub_associations_bit;
        return SRange2::operator==(other) && (flags & mask) == (other.flags & mask);
    }
    // is_same_change, and also same needs_details, diff_algo, has_details,
    // details_asked and returned (detail_level and bit 31 are not compared).
    bool operator==(const SChange& other) const
    {
        constexpr uint32_t mask = ignored_bit | kind_mask | sub_associations_bit |
                                  needs_details_bit | diff_algo_mask | has_details_bit |
                                  details_asked_bit | returned_bit;
        return SRange2::operator==(other) && (flags & mask) == (other.flags & mask);
    }

private:
    void set_bit(uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    void set_field(uint32_t mask, uint32_t shift, unsigned value)
    {
        flags = (flags & ~mask) | ((uint32_t(value) << shift) & mask);
    }
};

} // namespace Zub::Differentiation::Seq
