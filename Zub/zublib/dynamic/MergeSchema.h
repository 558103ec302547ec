// Merge schemas of a live comparison: which controller files are merged and in
// which order (the merge's sides), which couples of files are compared, how
// many of them come first as compared couples (the rest are derived from
// them), and the merge decision of one zone. SingleFileSchema serves a single
// file; FourWayMergeSchema serves left and right with no ancestor, one common
// ancestor, or one ancestor per side.
//
// Two numberings meet here: controller file indices (unsigned 32-bit, all ones
// when absent), which the schema's arrays and couples hold, and schema files
// (EMergeSchemaFile, 0 to 5), which name the roles a four-way schema knows. A schema is created, configured and deleted by its document (as its
// concrete type: schemas have no virtual destructor); the merge controller
// only borrows it. Not locked: one thread at a time.
#pragma once

#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "Zub/zublib/dynamic/SCouple.h"

#include <cstdint>
#include <memory>

namespace Zub::Differentiation::DynamicText
{

constexpr uint32_t NO_FILE = ~0u;

// The files a four-way schema knows; 4 is a placeholder no operation produces.
enum EMergeSchemaFile : int32_t
{
    EMergeSchemaLeft = 0,
    EMergeSchemaRight = 1,
    EMergeSchemaAncestor = 2,      // the left side's ancestor, the only one in a three-way merge
    EMergeSchemaRightAncestor = 3, // the right side's ancestor
    EMergeSchemaUnused = 4,
    EMergeSchemaUndefined = 5
};

// The couples of schema files documents ask for (files in fnMergeSchemaCouple_get_files).
enum EMergeSchemaCouple : int32_t
{
    EMergeSchemaLeftRight = 0,         // left, right
    EMergeSchemaRightAncestorLeft = 1, // right-ancestor, left
    EMergeSchemaAncestorRight = 2,     // ancestor, right
    EMergeSchemaAncestors = 3          // ancestor, right-ancestor
};

class FourWayMergeSchema;

// Couple states handed to get_merge_decision, one per couple in couple order.
enum ECoupleState : uint32_t
{
    ECoupleDiffers = 0,
    ECoupleEqual = 1,
    ECoupleUnknown = 2
};

// Merge decisions.
enum EMergeDecision : uint32_t
{
    EMergeConflict = 0,
    EMergeFromPreferredSide = 1,
    EMergeUndecided = 2
};

class MergeSchema
{
public:
    // The merged files in side order, the array itself (valid until the
    // schema is set up again); count receives their number.
    virtual const uint32_t* get_files(uint32_t& count) const = 0;
    // The couples, compared ones first, the array itself.
    virtual const SCouple* get_couples(uint32_t& count) const = 0;
    // Index of the couple of a and b in either order, -1 when there is none.
    virtual int32_t find_couple(uint32_t a, uint32_t b) const;
    // Number of couples, from the start of get_couples, that are compared; the
    // couples from that index on are derived (equated only).
    virtual uint32_t couples_after_equated_only() const = 0;
    // The decision for one zone from its couple states (ECoupleState, one
    // per couple in couple order): EMergeConflict, EMergeFromPreferredSide
    // with preferred_side set to a position in get_files, or EMergeUndecided.
    virtual uint32_t get_merge_decision(const uint32_t* couple_states,
                                        uint32_t& preferred_side) const = 0;
    // The member (0 first, 1 second) that serves as the couple's reference,
    // -1 when neither does.
    virtual int32_t get_couple_reference_member(const SCouple& couple) const = 0;

    // The stored couple linking the controller files of the two schema files
    // of `couple`, in the order the schema stores it whatever the order
    // asked; false when the schema has no couple for them.
    static bool get_couple_files_pair(const FourWayMergeSchema& schema, EMergeSchemaCouple couple,
                                      SCouple& out);

protected:
    MergeSchema() = default;
    ~MergeSchema() = default;
};

// A single file, viewed or edited: no couple, nothing to merge.
class SingleFileSchema final : public MergeSchema
{
public:
    void set_file(uint32_t file) { m_file = file; }

    // The one file; none until set_file.
    const uint32_t* get_files(uint32_t& count) const override;
    const SCouple* get_couples(uint32_t& count) const override;
    uint32_t couples_after_equated_only() const override { return 0; }
    // EMergeConflict; preferred_side is left untouched.
    uint32_t get_merge_decision(const uint32_t* couple_states,
                                uint32_t& preferred_side) const override;
    int32_t get_couple_reference_member(const SCouple& couple) const override;

private:
    uint32_t m_file = NO_FILE;
};

// Left and right, with no ancestor, one, or one per side.
class FourWayMergeSchema final : public MergeSchema
{
public:
    struct SConfiguration
    {
        bool extended_couples = true;
        bool crossed_ancestors = false;
        uint32_t preferred_file = EMergeSchemaUndefined; // an EMergeSchemaFile
        uint32_t left = NO_FILE;                         // controller file indices
        uint32_t right = NO_FILE;
        uint32_t ancestor = NO_FILE;
        uint32_t right_ancestor = NO_FILE;
    };

    // Copies the configuration (a lone right-ancestor becomes the ancestor;
    // with one ancestor both entries name it) and builds the files and
    // couples: [left, right] with 1 compared couple; [left, ancestor, right]
    // with 2; [left, ancestor, right-ancestor, right] (ancestors exchanged
    // when crossed) with 3. The chain couples come first, then (left, right)
    // unless it is the only chain couple, then, with two different ancestors, extended and not crossed, (left,
    // right-ancestor) and (ancestor, right) in side order. The arrays are
    // reallocated only when they must grow; 1024 on exhausted memory (the
    // schema keeps its previous set-up).
    void set_up(const SConfiguration& configuration);
    const SConfiguration& get_configuration() const { return m_configuration; }

    const uint32_t* get_files(uint32_t& count) const override;
    const SCouple* get_couples(uint32_t& count) const override;
    uint32_t couples_after_equated_only() const override { return m_chain_couples; }
    uint32_t get_merge_decision(const uint32_t* couple_states,
                                uint32_t& preferred_side) const override;
    int32_t get_couple_reference_member(const SCouple& couple) const override;

    // The chain couple that starts at `file` (unless it is the last file),
    // then the one that ends at it (unless it is the first), into out[0..2);
    // their number, 0 for a file the schema does not list.
    uint32_t get_adjacent_couples(uint32_t file, SCouple out[2]) const;
    // The controller file of a schema file, NO_FILE for none.
    uint32_t get_controller_file(uint32_t schema_file) const;

private:
    bool has_ancestor() const { return m_configuration.ancestor != NO_FILE; }
    bool has_two_ancestors() const
    {
        return has_ancestor() && m_configuration.right_ancestor != m_configuration.ancestor;
    }

    SConfiguration m_configuration;
    std::unique_ptr<uint32_t[]> m_files;
    std::unique_ptr<SCouple[]> m_couples;
    uint32_t m_files_capacity = 0;
    uint32_t m_couples_capacity = 0;
    uint32_t m_nb_files = 0;
    uint32_t m_nb_couples = 0;
    uint32_t m_chain_couples = 0;
};

// The schema couple that realises a couple of roles: ancestor/left gives
// right-ancestor with left, ancestor/right ancestor with right, left/right
// left with right, any other value ancestor with right. With one ancestor both
// ancestor entries name the same file.
EMergeSchemaCouple fnNextE3WayDifferentiationCouple(int32_t couple);
// Left, right and ancestor map to the same schema files, every other role to
// EMergeSchemaUndefined.
EMergeSchemaFile fnMergeSchemaFile_from_role(int32_t role);
// The two schema files of a couple (first, second); false, outputs untouched,
// outside 0 to 3.
bool fnMergeSchemaCouple_get_files(int32_t couple, EMergeSchemaFile& first, EMergeSchemaFile& second);
// The three-way decision: a = the ancestors agree, b = right unchanged, c =
// left unchanged, d = the left/right state (ECoupleState). Outputs are cleared
// first. Equal sides (d = 1, or a, b and c) take both, all_equal when a, b and
// c; else an unchanged right takes the left and an unchanged left the right,
// ancestors_differ = not a; otherwise a conflict (nothing set) when d = 0.
// False (undecided) only when d is 2 and no side is unchanged.
bool fnDecide3WayMerge(bool ancestors_agree, bool right_unchanged, bool left_unchanged,
                       uint32_t left_right_state, bool& all_equal, bool& take_left,
                       bool& take_right, bool& ancestors_differ);

} // namespace Zub::Differentiation::DynamicText
