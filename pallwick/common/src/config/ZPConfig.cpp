// The keyed configuration: members, numbered and GUID-indexed behaviour, comparison, copy
// and transfer.
#include "pallwick/common/src/config/ZPConfig.h"

#include "Zub/zublib/text/ZubNaturalCompare.h"

#include <algorithm>
#include <atomic>
#include <vector>

// Keeps configuration objects under text keys, optionally numbered from 0 and optionally indexed
// by GUID. m_members maps a key to its entry, m_guid_index maps a GUID back to a key, and
// m_next_number is the first number past those noted so far. An entry may exist without an object;
// make_present creates the object on demand from the recorded class, even during const reads and
// comparisons. Renaming, shifting and compacting are built on set_member and remove_member, which
// update the index along with the entry. Assignment makes this configuration follow another, while
// the two transfer methods take over only part of it.
wxIMPLEMENT_ABSTRACT_CLASS(ZPConfig, IZPConfigurationObject);

namespace
{
// A default GUID stands for "none given" in arguments and "none assigned" in entries.
const ZubGuid none_guid;

ZPConfig::Key wide(const ZubDescStr& text)
{
    return ZPConfig::Key(text);
}
} // namespace

// ---- Doers -------------------------------------------------------------------------

bool ZPConfig::FENoteKeys::operator()(const ZPConfig& configuration, const ZubDescStr& key,
                                      IZPConfigurationObject* object)
{
    m_notes.AddTail(m_key_of(configuration, key, object));
    return true;
}

// Builds a map from a computed key to the member's native key. When two members compute the same
// key, the one visited last wins. Returning true keeps for_each going.
bool ZPConfig::FEIndexByKeys::operator()(const ZPConfig& configuration, const ZubDescStr& key,
                                         IZPConfigurationObject* object)
{
    *index.FindAlways(m_key_of(configuration, key, object)) = wide(key);
    return true;
}

ZPConfig::Key ZPConfig::ete_native_keying(const ZPConfig&, const ZubDescStr& key,
                                          IZPConfigurationObject*)
{
    return wide(key);
}

// ---- Construction ------------------------------------------------------------------

ZPConfig::ZPConfig(bool numbered, bool guid_indexed)
    : m_key_attribute(ZubDescStr("key", ZUB_STR_END, ZubEnc::utf8)),
      m_value_element(ZubDescStr("value", ZUB_STR_END, ZubEnc::utf8)), m_numbered(numbered),
      m_guid_indexed(guid_indexed)
{
}

// Delegates to the default constructor instead of the base's copy constructor, so a copy of a
// read-only configuration starts writable, and so do the members cloned into it. The numbered and
// GUID flags come over with the assignment.
ZPConfig::ZPConfig(const ZPConfig& other) : ZPConfig()
{
    operator=(static_cast<const IZPConfigurationObject&>(other));
}

ZPConfig& ZPConfig::operator=(const ZPConfig& other)
{
    // The cast selects the virtual overload for the base type; without it this operator would call
    // itself without end.
    operator=(static_cast<const IZPConfigurationObject&>(other));
    return *this;
}

ZubDescStr ZPConfig::get_class() const
{
    return ZubDescStr("Configuration", ZUB_STR_END, ZubEnc::utf8);
}

std::uint64_t ZPConfig::fresh_revision()
{
    // One counter serves the whole process, so two configurations do not draw the same number.
    // Relaxed order is enough because only the distinctness of the values matters.
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void ZPConfig::clear()
{
    touch();
    m_members.Empty();
    m_guid_index.Empty();
    m_next_number = 0;
}

// Returns a new object that nobody holds yet: the caller must put it into a counted pointer or
// delete it. Null when the class is unknown, cannot be created dynamically or is no configuration
// object.
IZPConfigurationObject* ZPConfig::create_object(const wxClassInfo* info)
{
    if (!info || !info->IsDynamic() || !info->IsKindOf(wxCLASSINFO(IZPConfigurationObject)))
        return nullptr;
    wxObject* created = info->CreateObject();
    auto* object = dynamic_cast<IZPConfigurationObject*>(created);
    if (!object)
        delete created;
    return object;
}

IZPConfigurationObject* ZPConfig::clone_object(const IZPConfigurationObject& object)
{
    // The copy gets the run-time class of the source, so the virtual assignment below copies the
    // fields of derived classes too.
    IZPConfigurationObject* copy = create_object(object.GetClassInfo());
    if (!copy)
        return nullptr;
    try
    {
        *copy = object;
    }
    catch (...)
    {
        delete copy; // count 0: nobody holds it yet
        throw;
    }
    return copy;
}

// ---- Members -----------------------------------------------------------------------

ZPConfig::SMember* ZPConfig::find(const Key& key) const
{
    auto it = m_members.Find(key);
    return it == m_members.End() ? nullptr : &*it;
}

ZPConfig::SMember& ZPConfig::find_always(const Key& key) const
{
    // Adds an empty entry when the key is absent, so even a lookup from a const method can make
    // the configuration grow. Use find where that is unwanted.
    return *m_members.FindAlways(key);
}

ZPConfig::Key ZPConfig::number_key(std::uint32_t n)
{
    return wide(ZubDescStr::from_integer(n, 10));
}

void ZPConfig::note_number(const Key& key)
{
    std::uint32_t n = 0;
    // Only raises the counter: with 3 as the next number, key "7" makes it 8 and key "1" leaves
    // it. Keys that are not numbers are ignored, and the largest 32-bit value is left out because
    // adding 1 would wrap to 0.
    if (key.to_uint32(10, n) && n != 0xFFFFFFFFu && n >= m_next_number)
        m_next_number = n + 1;
}

IZPConfigurationObject* ZPConfig::make_present(const Key& key, SMember& member) const
{
    if (member.object)
        return member.object.pointer();
    // The entry's own class takes precedence; the default class applies only to a constrained
    // configuration. With neither, no object can be made and the result is null.
    const wxClassInfo* info = member.member_class;
    if (!info && m_constrained)
        info = m_default_class;
    IZPConfigurationObject* created = create_object(info);
    if (!created)
        return nullptr;
    member.object = created;
    touch();
    // A GUID assigned earlier is kept, so an entry that had its identity before its object does
    // not change it here.
    if (m_guid_indexed && member.guid == none_guid)
    {
        member.guid.generate();
        *m_guid_index.FindAlways(member.guid) = key;
    }
    created->set_read_only(is_read_only(), true);
    return created;
}

ZPConfig::ObjectPtr ZPConfig::get_member(const ZubDescStr& key, bool create) const
{
    const Key k = wide(key);
    if (!create)
    {
        // Null here means either an absent key or an entry without an object; has_member tells the
        // two apart.
        const SMember* member = find(k);
        return member ? ObjectPtr(member->object.pointer()) : ObjectPtr();
    }
    return ObjectPtr(make_present(k, find_always(k)));
}

void ZPConfig::set_member(const ZubDescStr& key, IZPConfigurationObject* object,
                          const ZubGuid& guid)
{
    const Key k = wide(key);
    SMember& member = find_always(k);
    member.object = object;
    touch();
    if (m_numbered)
        note_number(k);
    if (m_guid_indexed)
    {
        // The GUID passed in wins, then the one the entry already has, and only then is a new one
        // generated. Replacing an object without naming a GUID therefore keeps the member's
        // identity.
        if (guid != none_guid)
            member.guid = guid;
        else if (member.guid == none_guid)
            member.guid.generate();
        *m_guid_index.FindAlways(member.guid) = k;
    }
    // A member follows the read-only state of the configuration that receives it, whatever its
    // state was before.
    if (object)
        object->set_read_only(is_read_only(), true);
}

void ZPConfig::remove_member(const ZubDescStr& key)
{
    const Key k = wide(key);
    const SMember* member = find(k);
    if (!member)
        return;
    // The GUID has to be read before the entry is removed, since member points into it.
    // m_next_number stays as it is, so removing a numbered member leaves a hole until compact
    // runs.
    if (m_guid_indexed)
        m_guid_index.Remove(member->guid);
    m_members.Remove(k);
    touch();
}

bool ZPConfig::has_member(const ZubDescStr& key) const
{
    return find(wide(key)) != nullptr;
}

ZubGuid ZPConfig::get_guid(const ZubDescStr& key) const
{
    const SMember* member = find(wide(key));
    return member ? member->guid : none_guid;
}

void ZPConfig::set_member_guid(const ZubDescStr& key, const ZubGuid& guid)
{
    const Key k = wide(key);
    find_always(k).guid = guid;
    *m_guid_index.FindAlways(guid) = k;
}

ZubDescStr ZPConfig::get_key_by_guid(const ZubGuid& guid) const
{
    auto it = m_guid_index.Find(guid);
    return it == m_guid_index.End() ? ZubDescStr() : ZubDescStr(*it);
}

ZPConfig::ObjectPtr ZPConfig::get_member_by_guid(const ZubGuid& guid) const
{
    auto it = m_guid_index.Find(guid);
    // Looks up without creating, so an indexed GUID whose entry has no object gives null.
    return it == m_guid_index.End() ? ObjectPtr() : get_member(*it, false);
}

void ZPConfig::set_member_class(const ZubDescStr& key, const wxClassInfo* info)
{
    // Only records the class for a later make_present; an object already there stays as it is.
    find_always(wide(key)).member_class = info;
}

const wxClassInfo* ZPConfig::get_member_class(const ZubDescStr& key) const
{
    const SMember* member = find(wide(key));
    return member ? member->member_class : nullptr;
}

void ZPConfig::set_temporary(const ZubDescStr& key, bool temporary)
{
    SMember* member = find(wide(key));
    // Unlike get_guid or get_member_class, which answer with a neutral value, the temporary flag
    // of an unknown key is an error.
    if (!member)
        throw ZubError(inconsistency_code, "Inconsistency found");
    member->temporary = temporary;
}

bool ZPConfig::is_temporary(const ZubDescStr& key) const
{
    const SMember* member = find(wide(key));
    if (!member)
        throw ZubError(inconsistency_code, "Inconsistency found");
    return member->temporary;
}

void ZPConfig::rename_member(const ZubDescStr& old_key, const ZubDescStr& new_key)
{
    const ObjectPtr object = get_member(old_key, true);
    // Read after get_member, because creating the object may have generated the GUID.
    const ZubGuid guid = get_guid(old_key);
    // Removal must come before set_member: it erases the GUID from the index, and in the other
    // order it would erase the mapping just made for the new key. The local pointer keeps the
    // object alive in between.
    remove_member(old_key);
    set_member(new_key, object.pointer(), guid);
}

void ZPConfig::swap_members(const ZubDescStr& a, const ZubDescStr& b)
{
    const ObjectPtr object_a = get_member(a, true);
    const ObjectPtr object_b = get_member(b, true);
    const ZubGuid guid_a = get_guid(a);
    const ZubGuid guid_b = get_guid(b);
    // Both objects and both GUIDs are read before the first write, which overwrites the entry of
    // b.
    set_member(b, object_a.pointer(), guid_a);
    set_member(a, object_b.pointer(), guid_b);
}

void ZPConfig::get_keys(CZUBList<ZubDescStr>& keys, const Predicate& predicate) const
{
    keys.Empty();
    // The predicate receives a null object for an entry without one. An empty predicate selects
    // every key.
    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
        if (!predicate || predicate(it.GetKey(), it->object.pointer()))
            keys.AddTail(it.GetKey());
}

void ZPConfig::get_sorted_keys(CZUBList<ZubDescStr>& keys, const Predicate& predicate) const
{
    get_keys(keys, predicate);
    // Numbered keys need a comparator for integers, since plain text order puts "10" before "9".
    if (m_numbered)
        keys.Sort(Zub::StringTools::Int64StrComparator());
    else
        keys.Sort(ZubDescStr::Comparator());
}

bool ZPConfig::for_each(Doer& doer) const
{
    // The first doer that answers false ends the walk and makes the result false; an empty
    // configuration gives true.
    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
        if (!doer(*this, it.GetKey(), it->object.pointer()))
            return false;
    return true;
}

// ---- Numbered configurations -------------------------------------------------------

void ZPConfig::insert_member_at(std::uint32_t n, IZPConfigurationObject* object,
                                const ZubGuid& guid)
{
    // Works from the top down so that no member is overwritten before it has moved. With 3 as the
    // next number and n = 1, member 2 goes to 3, then 1 to 2, and key 1 is free for the new
    // object. An n at or past the end moves nothing.
    for (std::uint32_t i = m_next_number; i-- > n;)
    {
        const Key from = number_key(i);
        set_member(number_key(i + 1), get_member(from, false).pointer(),
                   m_guid_indexed ? get_guid(from) : none_guid);
    }
    const Key at = number_key(n);
    // The member now at n+1 carries the old GUID: the new member must not keep it.
    if (m_guid_indexed && guid == none_guid)
        if (SMember* member = find(at))
            member->guid = none_guid;
    set_member(at, object, guid);
}

void ZPConfig::compact()
{
    std::uint32_t target = 0;
    const std::uint32_t end = m_next_number;
    for (std::uint32_t i = 0; i < end; ++i)
    {
        const SMember* member = find(number_key(i));
        if (!member || !member->object)
            continue;
        // Closes the gaps while keeping the order: objects at 0, 2 and 3 end up at 0, 1 and 2, and
        // the next number becomes 3. An entry without an object counts as a gap.
        if (i != target)
            rename_member(number_key(i), number_key(target));
        ++target;
    }
    // Set by hand because note_number never lowers the counter.
    m_next_number = target;
}

// ---- Comparison, copy and transfer -------------------------------------------------

bool ZPConfig::equals(const ZPConfig& other) const
{
    // With equal counts, finding each of our keys on the other side proves that both key sets are
    // the same.
    if (m_guid_indexed != other.m_guid_indexed || count() != other.count())
        return false;
    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
    {
        SMember* theirs = other.find(it.GetKey());
        if (!theirs)
            return false;
        SMember& mine = *it;
        if (!mine.object && !theirs->object)
            continue;
        // Compared before make_present, which may generate a fresh GUID and so make the two sides
        // differ.
        if (mine.guid != theirs->guid)
            return false;
        // When only one side has an object, the other creates its own, so a member never touched
        // compares like one with default content. Comparing can thus add objects to either
        // configuration.
        IZPConfigurationObject* a = make_present(it.GetKey(), mine);
        IZPConfigurationObject* b = other.make_present(it.GetKey(), *theirs);
        if (a && a != b && (!b || !(*a == *b)))
            return false;
    }
    return true;
}

bool ZPConfig::is_subpart_equal(const IZPConfigurationObject& other, int flag) const
{
    const auto* config = dynamic_cast<const ZPConfig*>(&other);
    // The other side must be exactly a ZPConfig, where operator== also accepts derived classes. A
    // mismatch answers false instead of throwing, and GUIDs play no part in this comparison.
    if (!config || other.GetClassInfo() != wxCLASSINFO(ZPConfig) || count() != config->count())
        return false;
    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
    {
        SMember* theirs = config->find(it.GetKey());
        if (!theirs)
            return false;
        SMember& mine = *it;
        if (!mine.object && !theirs->object)
            continue;
        IZPConfigurationObject* a = make_present(it.GetKey(), mine);
        IZPConfigurationObject* b = config->make_present(it.GetKey(), *theirs);
        if (a && a != b && (!b || !a->is_subpart_equal(*b, flag)))
            return false;
    }
    return true;
}

bool ZPConfig::operator==(const IZPConfigurationObject& other) const
{
    return equals(of_class<ZPConfig>(other));
}

IZPConfigurationObject& ZPConfig::operator=(const IZPConfigurationObject& object)
{
    const ZPConfig& other = of_class<ZPConfig>(object);
    if (&other == this)
        return *this;
    const STouchOnExit touched{*this};
    m_key_attribute = other.m_key_attribute;
    m_value_element = other.m_value_element;
    m_default_class = other.m_default_class;
    m_constrained = other.m_constrained;
    m_numbered = other.m_numbered;
    m_next_number = other.m_next_number;

    // The keys are collected first, because removing entries during the walk would disturb the
    // iterator.
    std::vector<Key> gone;
    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
        if (!other.find(it.GetKey()))
            gone.push_back(it.GetKey());
    for (const Key& key : gone)
        m_members.Remove(key);

    for (auto it = other.m_members.Begin(); it != other.m_members.End(); ++it)
    {
        const SMember& theirs = *it;
        SMember& mine = find_always(it.GetKey());
        if (theirs.object)
        {
            // An object of the same class is assigned in place, so pointers to it held elsewhere
            // stay valid and see the new content. Another class cannot be assigned and calls for a
            // clone.
            if (mine.object && mine.object->GetClassInfo() == theirs.object->GetClassInfo())
                *mine.object = *theirs.object;
            else
                mine.object = clone_object(*theirs.object);
            if (mine.object)
                mine.object->set_read_only(is_read_only(), true);
            mine.guid = theirs.guid;
            mine.temporary = theirs.temporary;
        }
        mine.member_class = theirs.member_class;
    }
    m_guid_indexed = other.m_guid_indexed;
    // The index can be copied whole because after the loop each key of the source exists here too.
    m_guid_index.copy(other.m_guid_index);
    return IZPConfigurationObject::operator=(other);
}

void ZPConfig::doc_to_doc_transfer(const IZPConfigurationObject& object)
{
    const ZPConfig& other = of_class<ZPConfig>(object);
    if (&other == this)
        return;
    const STouchOnExit touched{*this};
    m_next_number = other.m_next_number;
    // A numbered configuration is rebuilt from the source, as a number does not identify the same
    // member in both documents. A named one is merged: members the source lacks stay.
    if (m_numbered)
    {
        m_members.Empty();
        m_guid_index.Empty();
    }
    for (auto it = other.m_members.Begin(); it != other.m_members.End(); ++it)
    {
        SMember& theirs = *it;
        bool existed = false;
        SMember& mine = *m_members.FindAlways(it.GetKey(), &existed);
        if (mine.object)
        {
            if (IZPConfigurationObject* source = other.make_present(it.GetKey(), theirs))
                mine.object->doc_to_doc_transfer(*source);
        }
        else if (theirs.object)
        {
            if (IZPConfigurationObject* created = create_object(theirs.object->GetClassInfo()))
            {
                // The new object counts 0, so this pointer owns it during the transfer and frees
                // it if that throws. Afterwards the entry holds its own reference.
                ObjectPtr hold(created);
                created->doc_to_doc_transfer(*theirs.object);
                mine.object = created;
            }
        }
        if (!m_guid_indexed)
            continue;
        // Numbered members are all recreated and take the other side's GUIDs; named ones
        // that existed here take it, new ones stay unmapped.
        if ((m_numbered || existed) && theirs.guid != none_guid)
        {
            mine.guid = theirs.guid;
            *m_guid_index.FindAlways(mine.guid) = it.GetKey();
        }
    }
}

void ZPConfig::transfer_members(const ZPConfig& source, const Predicate& predicate)
{
    // With itself as the source, the selected members would be removed before they could be read.
    if (&source == this)
        return;
    if (!m_numbered)
    {
        CZUBList<ZubDescStr> keys;
        get_keys(keys, predicate);
        for (auto it = keys.Begin(); it != keys.End(); ++it)
            remove_member(*it);
        source.get_keys(keys, predicate);
        // Named members are handed over as they are, so both configurations then hold the same
        // object; the numbered branch below clones instead.
        for (auto it = keys.Begin(); it != keys.End(); ++it)
            set_member(*it, source.get_member(*it, false).pointer(), source.get_guid(*it));
        return;
    }
    std::uint32_t target = 0;
    const std::uint32_t end = m_next_number;
    for (std::uint32_t i = 0; i < end; ++i)
    {
        const Key key = number_key(i);
        if (!find(key))
        {
            ++target; // a hole stays a hole
            continue;
        }
        const ObjectPtr object = get_member(key, false);
        // Called without a test for an empty predicate, so a numbered configuration must be given
        // one.
        const bool selected = predicate(key, object.pointer());
        const ZubGuid guid = m_guid_indexed ? get_guid(key) : none_guid;
        // Object and GUID were saved above, so the entry can go first; set_member then maps the
        // GUID to its new number. With members 0 to 3 and only 1 selected, 2 moves to 1 and 3 to
        // 2, and the source's members follow from 3 on.
        if (target != i || selected)
            remove_member(key);
        if (selected)
            continue;
        if (target != i)
        {
            ObjectPtr copy(object ? clone_object(*object) : nullptr);
            set_member(number_key(target), copy.pointer(), guid);
        }
        ++target;
    }
    for (std::uint32_t j = 0; j < source.m_next_number; ++j)
    {
        const Key key = number_key(j);
        // Holes in the source are not carried over: the selected members are appended without
        // gaps, in number order.
        if (!source.find(key))
            continue;
        const ObjectPtr object = source.get_member(key, false);
        if (!predicate(key, object.pointer()))
            continue;
        ObjectPtr copy(object ? clone_object(*object) : nullptr);
        // Without a GUID from the source, set_member generates one if this configuration is
        // indexed.
        set_member(number_key(target), copy.pointer(),
                   source.m_guid_indexed ? source.get_guid(key) : none_guid);
        ++target;
    }
    m_next_number = target;
}

void ZPConfig::set_read_only_with_members(bool read_only)
{
    if (read_only == is_read_only())
        return;
    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
        if (it->object)
            it->object->set_read_only(read_only, true);
    // The members were handled by the loop, so only this object's own flag is left to set, without
    // the recursive walk.
    set_read_only(read_only, false);
}
