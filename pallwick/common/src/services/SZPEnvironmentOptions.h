// SZPEnvironmentOptions: the changes made to a child's environment, their application to a
// variable list, and their XML form.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <string>
#include <vector>

// The framework's process-environment record shares its name with the application's
// "environment_options" record (the commands of the Commands page); the namespace keeps the
// two apart.
namespace ZPProcesses
{
struct SZPEnvironmentOptions
{
    // True: the child's environment is built from the entries alone (it may be empty).
    bool reset = false;
    // "NAME=value" sets or replaces NAME; "NAME=" removes it; an entry without "=" is
    // ignored. Applied in list order.
    CZUBList<ZubDescStr> patched_variables;

    // True when the child needs an environment of its own (reset, or some entry).
    bool changes_environment() const { return reset || !patched_variables.is_empty(); }
    // The child's "NAME=value" entries (UTF-8): the program's environment unless `reset`,
    // then every entry applied. Order: the inherited variables in their order, new ones
    // appended.
    std::vector<std::string> build_environment() const;
};

// The element `name` under parent, with the attribute "reset" ("yes"/"no") and, when the list
// is not empty, "patched_variables" holding one "item" per entry. 0 or the first failure.
int SaveEnvironmentOptionsToXML(const SZPEnvironmentOptions& options, XmlSerializer& serializer,
                                XmlSerializer::Element parent, const ZubDescStr& name, int mode);
// A missing element gives 1116; a missing "reset" its read error, a word other than "yes" or
// "no" 1090; a missing list leaves the list empty. 0 or the first failure.
int LoadEnvironmentOptionsFromXML(SZPEnvironmentOptions& options, XmlSerializer& serializer,
                                  XmlSerializer::Element parent, const ZubDescStr& name);
} // namespace ZPProcesses
