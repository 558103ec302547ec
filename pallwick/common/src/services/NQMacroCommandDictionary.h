// NQMacroCommandDictionary: the commands a window offers (SNQMacroCommandInfo), kept in a
// pair of dictionaries, by identifier and by name, with their lookups and merge rule.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>
#include <memory>
#include <utility>

// One command; a plain record copied member by member.
struct SNQMacroCommandInfo
{
    // The identifier of the command's menu item.
    std::int32_t id = 0;
    // Shared by related commands (all zoom commands, say); 0 for none.
    std::int32_t group = 0;
    // The name by which configured shortcuts, scripts and toolbars refer to the command
    // ("file_save"); may be empty.
    ZubDescStr name;
    // Default accelerator texts separated by ";" ("F7;Alt+DOWN"); may be empty.
    ZubDescStr shortcuts;
    // Name of the toolbar icon ("save"); may be empty.
    ZubDescStr icon;
};

// Two hash dictionaries of the same commands: by `id`, and by `name` converted to the
// file-system encoding (UTF-8), the latter holding a copy of every command whose converted
// name is not empty. A name entry is a copy of the identifier entry at the time it was
// stored; the two are not re-synchronised, so a later command with the same identifier and
// another name leaves the old name entry in place.
//
// Iteration order is the foundation dictionary's (buckets ascending, newest first within a
// bucket); the accelerator builder relies on it, so nothing here copies a dictionary (a
// copy reverses each bucket).
//
// Owns its entries. No locking: the owner's lock protects it. Failure: allocation failures
// of the dictionaries pass to the caller as std::bad_alloc; conversion failures of names as
// ZubError (1000 or more).
class NQMacroCommandDictionary
{
public:
    using ById = CZUBDictionary<int, SNQMacroCommandInfo>;
    // Keys tagged 65001.
    using ByName = CZUBDictionary<ZubDescStr, SNQMacroCommandInfo>;

    // Both dictionaries empty, sized for 200 entries.
    NQMacroCommandDictionary();
    // Sized for `count` entries, then `add_command` of each entry in table order.
    NQMacroCommandDictionary(const SNQMacroCommandInfo* entries, int count);
    NQMacroCommandDictionary(const NQMacroCommandDictionary&) = delete;
    NQMacroCommandDictionary& operator=(const NQMacroCommandDictionary&) = delete;
    ~NQMacroCommandDictionary();

    // Stores the command under its `id`, replacing any entry of that identifier; then, when
    // its name converted to UTF-8 is not empty, a copy under that name, replacing any entry
    // of that name.
    void add_command(const SNQMacroCommandInfo& info);
    // The `id` stored under `name` (UTF-8, tagged 65001, converted by the caller); -1 when
    // none, also for an empty name.
    int get_command_id(const ZubDescStr& name) const;
    // True and the entry's `group` in `group` when an entry exists for `id`; otherwise
    // false with `group` untouched (callers preset it to -1).
    bool get_command_group(int id, int& group) const;
    // Empties both dictionaries.
    void clear();
    // Walks other's identifier dictionary, then its name dictionary; for each entry E under
    // key K, the own entry under K (created empty when absent) keeps its fields when its name
    // is not empty and E's is; otherwise it takes E's id, group, name, shortcuts and icon.
    void merge(const NQMacroCommandDictionary& other);
    // Discards the own entries and takes over other's dictionaries with their sizing; other
    // is left empty with the same sizing. Nothing when other is this.
    void take_contents(NQMacroCommandDictionary& other);
    // Becomes the dictionary the table constructor builds; the previous contents are
    // discarded.
    void assign_table(const SNQMacroCommandInfo* entries, int count);

    const ById& by_id() const { return *m_by_id; }
    const ByName& by_name() const { return *m_by_name; }

private:
    // Never null.
    std::unique_ptr<ById> m_by_id;
    std::unique_ptr<ByName> m_by_name;
};
