#include "Zub/zublib/dynamic/MergeSchema.h"

#include "Zub/zublib/core/ZubError.h"

#include <new>

namespace Zub::Differentiation::DynamicText
{

namespace
{
bool equal_state(const uint32_t* states, uint32_t i)
{
    return states[i] == ECoupleEqual;
}

// Grows a fixed array to hold n elements; the old content is dropped.
template <class T>
void reserve_array(std::unique_ptr<T[]>& array, uint32_t& capacity, uint32_t n)
{
    if (capacity >= n)
        return;
    T* grown = new (std::nothrow) T[n];
    if (!grown)
        throw ZubError(1024, "in FourWayMergeSchema::set_up");
    array.reset(grown);
    capacity = n;
}
} // namespace

int32_t MergeSchema::find_couple(uint32_t a, uint32_t b) const
{
    uint32_t count = 0;
    const SCouple* couples = get_couples(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const SCouple& c = couples[i];
        if ((c.first == a && c.second == b) || (c.first == b && c.second == a))
            return int32_t(i);
    }
    return -1;
}

bool MergeSchema::get_couple_files_pair(const FourWayMergeSchema& schema, EMergeSchemaCouple couple,
                                        SCouple& out)
{
    EMergeSchemaFile first, second;
    if (!fnMergeSchemaCouple_get_files(couple, first, second))
        return false;
    const int32_t index =
        schema.find_couple(schema.get_controller_file(first), schema.get_controller_file(second));
    if (index < 0)
        return false;
    uint32_t count = 0;
    out = schema.get_couples(count)[index];
    return true;
}

// ---- SingleFileSchema ----------------------------------------------------------------------

const uint32_t* SingleFileSchema::get_files(uint32_t& count) const
{
    count = m_file == NO_FILE ? 0 : 1;
    return &m_file;
}

const SCouple* SingleFileSchema::get_couples(uint32_t& count) const
{
    count = 0;
    return nullptr;
}

uint32_t SingleFileSchema::get_merge_decision(const uint32_t* couple_states,
                                              uint32_t& preferred_side) const
{
    (void)couple_states;
    (void)preferred_side;
    return EMergeConflict;
}

int32_t SingleFileSchema::get_couple_reference_member(const SCouple& couple) const
{
    (void)couple;
    return -1;
}

// ---- FourWayMergeSchema --------------------------------------------------------------------

void FourWayMergeSchema::set_up(const SConfiguration& configuration)
{
    SConfiguration c = configuration;
    if (c.ancestor == NO_FILE)
    {
        c.ancestor = c.right_ancestor;
        c.right_ancestor = NO_FILE;
    }
    if (c.right_ancestor == NO_FILE)
        c.right_ancestor = c.ancestor;

    uint32_t files[4];
    uint32_t nb_files = 0;
    uint32_t chain = 0;
    const bool two = c.ancestor != NO_FILE && c.right_ancestor != c.ancestor;
    files[nb_files++] = c.left;
    if (c.ancestor == NO_FILE)
        chain = 1;
    else if (!two)
    {
        files[nb_files++] = c.ancestor;
        chain = 2;
    }
    else
    {
        files[nb_files++] = c.crossed_ancestors ? c.right_ancestor : c.ancestor;
        files[nb_files++] = c.crossed_ancestors ? c.ancestor : c.right_ancestor;
        chain = 3;
    }
    files[nb_files++] = c.right;

    SCouple couples[6];
    uint32_t nb_couples = 0;
    for (uint32_t i = 0; i < chain; ++i)
        couples[nb_couples++] = SCouple{files[i], files[i + 1]};
    if (nb_files > 2) // with two files (left, right) is the chain couple
        couples[nb_couples++] = SCouple{files[0], files[nb_files - 1]};
    if (two && c.extended_couples && !c.crossed_ancestors)
    {
        couples[nb_couples++] = SCouple{files[0], files[2]};
        couples[nb_couples++] = SCouple{files[1], files[3]};
    }

    reserve_array(m_files, m_files_capacity, nb_files);
    reserve_array(m_couples, m_couples_capacity, nb_couples);
    for (uint32_t i = 0; i < nb_files; ++i)
        m_files[i] = files[i];
    for (uint32_t i = 0; i < nb_couples; ++i)
        m_couples[i] = couples[i];
    m_nb_files = nb_files;
    m_nb_couples = nb_couples;
    m_chain_couples = chain;
    m_configuration = c;
}

const uint32_t* FourWayMergeSchema::get_files(uint32_t& count) const
{
    count = m_nb_files;
    return m_files.get();
}

const SCouple* FourWayMergeSchema::get_couples(uint32_t& count) const
{
    count = m_nb_couples;
    return m_couples.get();
}

uint32_t FourWayMergeSchema::get_merge_decision(const uint32_t* s, uint32_t& preferred_side) const
{
    if (m_nb_couples == 0)
        return EMergeUndecided; // not set up
    const uint32_t n = m_chain_couples;
    if (!has_ancestor())
    {
        preferred_side = 0;
        return s[0];
    }
    if (equal_state(s, n))
    {
        preferred_side = 0;
        return EMergeFromPreferredSide;
    }
    for (uint32_t i = 0; i < m_nb_couples; ++i)
        if (i != n && s[i] == ECoupleUnknown)
            return EMergeUndecided;

    bool ancestors_agree = true, right_unchanged = false, left_unchanged = false;
    if (!has_two_ancestors())
    {
        right_unchanged = equal_state(s, 1);
        left_unchanged = equal_state(s, 0);
    }
    else
    {
        ancestors_agree = equal_state(s, 1);
        if (m_configuration.extended_couples)
        {
            if (m_configuration.crossed_ancestors)
            {
                right_unchanged = equal_state(s, 2);
                left_unchanged = equal_state(s, 0);
            }
            else
            {
                right_unchanged = equal_state(s, n + 2);
                left_unchanged = equal_state(s, n + 1);
            }
        }
    }
    bool all_equal, take_left, take_right, ancestors_differ;
    if (!fnDecide3WayMerge(ancestors_agree, right_unchanged, left_unchanged, s[n], all_equal,
                           take_left, take_right, ancestors_differ))
        return EMergeUndecided;
    if (all_equal || take_left)
    {
        preferred_side = 0;
        return EMergeFromPreferredSide;
    }
    if (take_right)
    {
        preferred_side = m_nb_files - 1;
        return EMergeFromPreferredSide;
    }
    return EMergeConflict;
}

int32_t FourWayMergeSchema::get_couple_reference_member(const SCouple& couple) const
{
    if (has_ancestor())
    {
        auto is_ancestor = [this](uint32_t f) {
            return f == m_configuration.ancestor || f == m_configuration.right_ancestor;
        };
        const bool first = is_ancestor(couple.first);
        const bool second = is_ancestor(couple.second);
        if (first && second)
            return -1;
        if (first)
            return 0;
        if (second)
            return 1;
    }
    const uint32_t preferred = get_controller_file(m_configuration.preferred_file);
    if (preferred == NO_FILE)
        return -1;
    if (couple.first == preferred)
        return 0;
    if (couple.second == preferred)
        return 1;
    return -1;
}

uint32_t FourWayMergeSchema::get_adjacent_couples(uint32_t file, SCouple out[2]) const
{
    uint32_t p = 0;
    while (p < m_nb_files && m_files[p] != file)
        ++p;
    if (p == m_nb_files || file == NO_FILE)
        return 0;
    uint32_t count = 0;
    if (p + 1 < m_nb_files)
        out[count++] = m_couples[p];
    if (p > 0)
        out[count++] = m_couples[p - 1];
    return count;
}

uint32_t FourWayMergeSchema::get_controller_file(uint32_t schema_file) const
{
    switch (schema_file)
    {
    case EMergeSchemaLeft:
        return m_configuration.left;
    case EMergeSchemaRight:
        return m_configuration.right;
    case EMergeSchemaAncestor:
        return m_configuration.ancestor;
    case EMergeSchemaRightAncestor:
        return m_configuration.right_ancestor;
    default:
        return NO_FILE;
    }
}

// ---- Free functions ------------------------------------------------------------------------

EMergeSchemaCouple fnNextE3WayDifferentiationCouple(int32_t couple)
{
    switch (couple)
    {
    case E3WayAncestorLeft:
        return EMergeSchemaRightAncestorLeft;
    case E3WayLeftRight:
        return EMergeSchemaLeftRight;
    default: // ancestor/right and any unknown couple
        return EMergeSchemaAncestorRight;
    }
}

EMergeSchemaFile fnMergeSchemaFile_from_role(int32_t role)
{
    switch (role)
    {
    case E3WayLeft:
        return EMergeSchemaLeft;
    case E3WayRight:
        return EMergeSchemaRight;
    case E3WayAncestor:
        return EMergeSchemaAncestor;
    default:
        return EMergeSchemaUndefined;
    }
}

bool fnMergeSchemaCouple_get_files(int32_t couple, EMergeSchemaFile& first, EMergeSchemaFile& second)
{
    static const EMergeSchemaFile table[4][2] = {
        {EMergeSchemaLeft, EMergeSchemaRight},
        {EMergeSchemaRightAncestor, EMergeSchemaLeft},
        {EMergeSchemaAncestor, EMergeSchemaRight},
        {EMergeSchemaAncestor, EMergeSchemaRightAncestor},
    };
    if (couple < 0 || couple > 3)
        return false;
    first = table[couple][0];
    second = table[couple][1];
    return true;
}

bool fnDecide3WayMerge(bool a, bool b, bool c, uint32_t d, bool& all_equal, bool& take_left,
                       bool& take_right, bool& ancestors_differ)
{
    all_equal = take_left = take_right = ancestors_differ = false;
    if (d == ECoupleEqual || (a && b && c))
    {
        take_left = take_right = true;
        all_equal = a && b && c;
        return true;
    }
    if (b)
    {
        take_left = true;
        ancestors_differ = !a;
        return true;
    }
    if (c)
    {
        take_right = true;
        ancestors_differ = !a;
        return true;
    }
    return d == ECoupleDiffers;
}

} // namespace Zub::Differentiation::DynamicText
