/*
 * Builds a list of NAME=value environment strings from the options, and saves and loads those
 * options as XML. build_environment starts from this process's own variables unless reset is set,
 * then applies the patches in list order, so a later patch for a name acts on the result of an
 * earlier one.
 */
#include "pallwick/common/src/services/SZPEnvironmentOptions.h"

#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/ZPLaunch.h"

#include <unistd.h>

extern char** environ;

namespace ZPProcesses
{
std::vector<std::string> SZPEnvironmentOptions::build_environment() const
{
    std::vector<std::string> entries;
    if (!reset)
        for (char** entry = environ; entry && *entry; ++entry)
            entries.emplace_back(*entry);

    // The byte after the name must be '=', so a search for PATH does not stop at "PATHEXT=x". The
    // size test comes first to keep that index inside the string.
    auto find = [&entries](const std::string& name)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->size() > name.size() && it->compare(0, name.size(), name) == 0 &&
                (*it)[name.size()] == '=')
                return it;
        return entries.end();
    };
    for (auto it = patched_variables.Begin(); it != patched_variables.End(); ++it)
    {
        const std::string entry = ZPLaunch::utf8_bytes(*it);
        // The first '=' splits the entry: "OPTS=a=b" has the name OPTS and the value "a=b".
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = entry.substr(0, equals);
        // Looked up afresh for each patch, since erase and push_back can invalidate iterators into
        // the vector.
        auto existing = find(name);
        // Nothing after '=' means removal, not an empty value: in "LANG=" equals is 4 and the size
        // is 5, so LANG is dropped if present.
        if (equals + 1 == entry.size())
        {
            if (existing != entries.end())
                entries.erase(existing);
        }
        else if (existing != entries.end())
            *existing = entry;
        else
            entries.push_back(entry);
    }
    return entries;
}

int SaveEnvironmentOptionsToXML(const SZPEnvironmentOptions& options, XmlSerializer& serializer,
                                XmlSerializer::Element parent, const ZubDescStr& name, int mode)
{
    return ZPXmlItem::save_record(
        serializer, parent, name,
        [&](XmlSerializer::Element e)
        {
            return ZPXmlItem::chain(
                [&]
                { return serializer.WriteBool(e, ZPXmlItem::utf8("reset"), options.reset, mode); },
                [&]
                {
                    return SaveToXMLObject(serializer, e, ZPXmlItem::utf8("patched_variables"),
                                           options.patched_variables, mode,
                                           ZPXmlItem::utf8("item"));
                });
        });
}

int LoadEnvironmentOptionsFromXML(SZPEnvironmentOptions& options, XmlSerializer& serializer,
                                  XmlSerializer::Element parent, const ZubDescStr& name)
{
    return ZPXmlItem::load_record(
        serializer, parent, name,
        [&](XmlSerializer::Element e)
        {
            return ZPXmlItem::chain(
                [&] { return serializer.ReadBool(e, ZPXmlItem::utf8("reset"), options.reset); },
                [&]
                {
                    // The element names "reset", "patched_variables" and "item" must stay the same
                    // as in the save function, or stored options are no longer found.
                    return LoadFromXMLObject(serializer, e, ZPXmlItem::utf8("patched_variables"),
                                             options.patched_variables, ZPXmlItem::utf8("item"));
                });
        });
}
} // namespace ZPProcesses
