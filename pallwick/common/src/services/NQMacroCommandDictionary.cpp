/*
 * Keeps commands findable by identifier and by name in two separate dictionaries of copies. Adding
 * and merging update both, while lookups search one without creating entries. Replacing the
 * contents swaps whole dictionaries instead of copying entries, which keeps the order within them.
 */
#include "pallwick/common/src/services/NQMacroCommandDictionary.h"

namespace
{

constexpr int default_size = 200;

template <class Dictionary>
std::unique_ptr<Dictionary> sized_for(int size)
{
    return std::make_unique<Dictionary>(SNQMacroCommandInfo(), size);
}

// A fresh dictionary of the same bucket count (size `n` with factor 1 gives n buckets).
template <class Dictionary>
std::unique_ptr<Dictionary> sized_like(const Dictionary& dictionary)
{
    return std::make_unique<Dictionary>(SNQMacroCommandInfo(), dictionary.bucket_count(), 1);
}

// The merge rule: a nameless command never hides a named one.
void merge_entry(SNQMacroCommandInfo& own, const SNQMacroCommandInfo& other)
{
    // An own "file_save" survives a nameless entry, but if both names are empty the other entry
    // still wins.
    if (!own.name.is_empty() && other.name.is_empty())
        return;
    own = other;
}

template <class Dictionary>
void merge_dictionary(Dictionary& own, const Dictionary& other)
{
    // Indexing creates a missing entry with an empty name, so the rule above then lets the other
    // entry fill it.
    for (auto it = other.Begin(); it != other.End(); ++it)
        merge_entry(own[it.GetKey()], *it);
}

} // namespace

NQMacroCommandDictionary::NQMacroCommandDictionary()
    : m_by_id(sized_for<ById>(default_size)), m_by_name(sized_for<ByName>(default_size))
{
}

NQMacroCommandDictionary::NQMacroCommandDictionary(const SNQMacroCommandInfo* entries, int count)
    : m_by_id(sized_for<ById>(count)), m_by_name(sized_for<ByName>(count))
{
    // Later entries win: {5, "a"} followed by {5, "b"} leaves "b" under identifier 5, while both
    // names remain in the name dictionary and give 5.
    for (int i = 0; i < count; ++i)
        add_command(entries[i]);
}

NQMacroCommandDictionary::~NQMacroCommandDictionary() = default;

void NQMacroCommandDictionary::add_command(const SNQMacroCommandInfo& info)
{
    SNQMacroCommandInfo& stored = (*m_by_id)[info.id];
    stored = info;
    // The conversion can throw, and by then the identifier entry is already stored; the name
    // dictionary is still unchanged.
    const ZubDescStr name = info.name.to_system(false);
    if (!name.is_empty())
        (*m_by_name)[name] = stored;
}

int NQMacroCommandDictionary::get_command_id(const ZubDescStr& name) const
{
    const auto it = m_by_name->Find(name);
    return it != m_by_name->End() ? it->id : -1;
}

bool NQMacroCommandDictionary::get_command_group(int id, int& group) const
{
    const auto it = m_by_id->Find(id);
    if (it == m_by_id->End())
        return false;
    group = it->group;
    return true;
}

void NQMacroCommandDictionary::clear()
{
    m_by_id->Empty();
    m_by_name->Empty();
}

void NQMacroCommandDictionary::merge(const NQMacroCommandDictionary& other)
{
    merge_dictionary(*m_by_id, *other.m_by_id);
    merge_dictionary(*m_by_name, *other.m_by_name);
}

void NQMacroCommandDictionary::take_contents(NQMacroCommandDictionary& other)
{
    if (&other == this)
        return;
    // Both replacements first, so that a failed allocation changes nothing.
    auto other_by_id = sized_like(*other.m_by_id);
    auto other_by_name = sized_like(*other.m_by_name);
    // Only pointers move from here on, which cannot throw; the assignment destroys the own former
    // dictionary.
    m_by_id = std::exchange(other.m_by_id, std::move(other_by_id));
    m_by_name = std::exchange(other.m_by_name, std::move(other_by_name));
}

void NQMacroCommandDictionary::assign_table(const SNQMacroCommandInfo* entries, int count)
{
    // Built aside first, so a failure while filling leaves the present contents alone. A table of
    // 3 entries also replaces the former sizing with one for 3.
    NQMacroCommandDictionary built(entries, count);
    take_contents(built);
}
