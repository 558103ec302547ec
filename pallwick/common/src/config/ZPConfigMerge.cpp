// Merging another configuration's members, matched by an index key derived from each member
// (a display name), with unique renaming of clashing members.
#include "pallwick/common/src/config/ZPConfig.h"

#include "Zub/zublib/text/ZubStringTools.h"

namespace
{
const ZubGuid none_guid;

// The index key without trailing white space and then trailing digits.
ZubDescStr name_base(const ZubDescStr& index_key)
{
    static const std::uint32_t digits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    ZubDescStr base = index_key;
    base.trim_spaces(false, true);
    base.trim_chars(false, true, digits, sizeof digits / sizeof digits[0]);
    return base;
}
} // namespace

void ZPConfig::merge_members(ZPConfig& source, bool mark_temporary, const CopyMember& copy_member,
                             const KeyFunction& index_key_of, const SetIndexKey& set_index_key,
                             const Keep& keep, int compare_flag)
{
    CZUBList<ZubDescStr> keys;
    source.get_sorted_keys(keys);
    // Every index key in use, collected once: names made below are not added.
    CZUBList<ZubDescStr> notes;
    FENoteKeys note(index_key_of, notes);
    for_each(note);
    source.for_each(note);
    FEIndexByKeys index(index_key_of);
    for_each(index);

    for (auto it = keys.Begin(); it != keys.End(); ++it)
    {
        const ZubDescStr& k = *it;
        const ObjectPtr object = source.get_member(k, true);
        const bool keep_it = keep ? keep(source, k, object.pointer()) : true;
        const Key ik = index_key_of(source, k, object.pointer());
        ZubGuid guid = source.get_guid(k);
        auto found_at = index.index.Find(ik);
        const bool found = found_at != index.index.End();
        const Key tk = found ? *found_at : Key();

        if (found)
        {
            const ObjectPtr mine = get_member(tk, true);
            if (mine && object && mine->is_subpart_equal(*object, compare_flag))
            {
                if (source.is_guid_indexed())
                    source.set_member_guid(k, get_guid(tk));
                continue;
            }
        }
        ObjectPtr copy;
        if (!found || keep_it)
            copy = copy_member(source, k, object.pointer());
        if (m_guid_indexed && guid == none_guid)
        {
            guid.generate();
            source.set_member_guid(k, guid);
        }
        ZubDescStr new_key;
        if (!found)
        {
            new_key = m_numbered ? ZubDescStr(number_key(m_next_number)) : ZubDescStr(ik);
            set_member(new_key, copy.pointer(), guid);
        }
        else if (keep_it)
        {
            const ZubDescStr base = name_base(ik);
            const ZubDescStr unique = make_unique_name(
                notes, base, base + ZubDescStr(" ", ZUB_STR_END, ZubEnc::utf8), ZubDescStr());
            if (!m_numbered)
            {
                // The added member carries its new name as well, or its index key would
                // clash with the member it was renamed away from.
                new_key = unique;
                set_member(new_key, copy.pointer(), guid);
                if (copy)
                    set_index_key(*this, new_key, copy.pointer(), unique);
            }
            else
            {
                std::uint32_t n = 0;
                tk.to_uint32(10, n);
                insert_member_at(n + 1, copy.pointer(), guid);
                // Index entries at or above the inserted number moved up with their members.
                for (auto entry = index.index.Begin(); entry != index.index.End(); ++entry)
                {
                    std::uint32_t m = 0;
                    if (entry->to_uint32(10, m) && m >= n + 1)
                        *entry = number_key(m + 1);
                }
                new_key = number_key(n + 1);
                set_index_key(*this, new_key, get_member(new_key, false).pointer(), unique);
            }
            set_index_key(source, k, object.pointer(), unique);
        }
        if (mark_temporary && !new_key.is_empty())
            set_temporary(new_key, true);
    }
}
