// Zub::Compiler::RegExpr::Node::CharSetMap: the partition of an alphabet into character
// classes, each class the code points owned by exactly the same owners (characters, sets,
// Unicode categories, sets of terminals). Used by the automaton compiler and, on its own,
// by lexers that classify sets of terminals.
#pragma once

#include "Zub/zublib/grammar/ZubRegExprNode.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Zub::Compiler::RegExpr
{
// Owner keys (computed in uintptr_t, never cut to 32 bits): a CharSet by its address (a
// multiple of 4), category k by 4k + 1, character c by 4c + 2, a set of terminals by its
// address + 3.
class CharSetMap : public IClassMap
{
public:
    // One piece of the partition: code points [start, end) of class `class_number` (-1: no
    // owner, the default class).
    struct SPiece
    {
        std::uint64_t start;
        std::uint64_t end;
        std::int32_t class_number;
    };

    // The universe is [0, largest + 1) of the alphabet, except "full": [0, 0x7FFFFFFF).
    explicit CharSetMap(std::int32_t alphabet);

    std::uint64_t universe_end() const { return m_universe_end; }

    // Registering an owner twice does nothing. Every range is clipped to the universe.
    void register_character(std::uint32_t code_point);
    void register_charset(const CharSet& set);
    void register_category(int category);
    void register_terminal_set(const STerminalSet& terminals);
    // Registers every character, set and category leaf of a tree (explicit stack).
    void register_tree(const Node* root);

    // Numbers the classes by first occurrence in code-point order and fills each owner's
    // class list. No owner may be registered afterwards.
    void finalize_classes();
    std::int32_t class_count() const { return m_class_count; }
    // The pieces in ascending order (after finalize_classes).
    const std::vector<SPiece>& pieces() const { return m_pieces; }

    // Class lists of owners (empty for an owner never registered).
    std::vector<std::int32_t> classes_of_terminal_set(const STerminalSet& terminals) const;
    std::vector<std::int32_t> classes_of_owner(std::uintptr_t key) const;

    // IClassMap: -1 for a character without class (outside the universe).
    std::int32_t class_of_character(std::uint32_t code_point) const override;
    std::vector<std::int32_t> classes_of_set(const CharSet& set) const override;
    std::vector<std::int32_t> classes_of_category(int category) const override;

private:
    struct SOwner
    {
        std::uintptr_t key;
        std::int32_t parent;
    };
    struct SRange
    {
        std::uint64_t lo;
        std::uint64_t hi;
    };

    void add_owner(std::uintptr_t key, const std::vector<SRange>& ranges);
    void split_at(std::uint64_t x);
    void add_charset_ranges(const CharSet& set, std::vector<SRange>& ranges) const;
    void add_category_ranges(int category, std::vector<SRange>& ranges) const;

    std::uint64_t m_universe_end;
    // Piece start -> behaviour; a piece ends at the next start or at the universe end.
    std::map<std::uint64_t, std::int32_t> m_ranges;
    std::vector<SOwner> m_behaviours;
    std::map<std::uintptr_t, std::vector<std::int32_t>> m_owner_classes;
    std::vector<std::int32_t> m_remap;
    std::vector<SPiece> m_pieces;
    std::int32_t m_class_count = 0;
};
} // namespace Zub::Compiler::RegExpr
