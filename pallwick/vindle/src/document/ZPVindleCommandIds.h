// ZPVindleCommandIds: the process-wide table from a command's resource name ("ID_FILE_SAVE")
// to the numeric identifier that menus, toolbars, event tables and command dictionaries use.
//
// Headless documents cannot reach the toolkit's resource-identifier table (it lives in the
// XRC library, a GUI library), so the document framework keeps its own: every name the
// documents know is listed once, in one table, and numbered from `first_id` in table order.
// The GUI layer registers each pair with the toolkit's table before it loads any resource,
// so menus and commands agree.
//
// The identifiers lie in [20000, 32000): clear of the fixed identifiers of the program
// (6000-6199 favourite languages, 6249-9146 role, macro and pop-up commands, 15999-16049
// toolbar toggles, 32000 and above) and below the toolkit's limit of 32767 for explicit
// identifiers.
//
// Threads: the table is constant data; lookups build a name index once, on first use (a
// thread-safe static).
#pragma once

#include <cstdint>

namespace ZPVindleCommandIds
{
constexpr int first_id = 20000;
// What the toolkit's resource lookup gives for a name it does not know (wxID_NONE).
constexpr int unknown_id = -3;

// The identifier of the resource `name` (exact, case-sensitive); `unknown_id` for a name
// that is not in the table or null.
int get(const char* name);
// Number of names in the table; their identifiers are first_id .. first_id + count() - 1.
int count();
// The name at 0-based `index` (null out of range): the name of identifier first_id + index.
const char* name_at(int index);
} // namespace ZPVindleCommandIds
