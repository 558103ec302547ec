// The registry of source-control tool families.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"

#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"

#include <atomic>
#include <mutex>

namespace
{
using Factory = IZPFSCliScc* (*)();

// The family classes, in registry order.
const Factory factories[] = {[]() -> IZPFSCliScc* { return new ZPFSCliSccRegExParser(); }};

std::mutex registry_lock;
std::mutex active_tools_lock;
ZPCliSccActiveToolsSource active_tools_source;
std::atomic<ZPCliSccFamilies*> registry{nullptr};

template <class Visit>
void for_each_family(Visit&& visit)
{
    const ZPCliSccFamilies& families = fnGetCliSccFamilies();
    for (auto it = families.Begin(); it != families.End(); ++it)
        if (!visit(**it))
            return;
}

template <class T, class Keep>
void list_entries(const CZUBList<T>& records, NQChoiceEntries& entries, Keep&& keep)
{
    for (auto it = records.Begin(); it != records.End(); ++it)
        if (keep(*it))
            entries.push_back({it->label.to_wx(), reinterpret_cast<wxUIntPtr>(&*it)});
}
} // namespace

const ZPCliSccFamilies& fnGetCliSccFamilies()
{
    if (ZPCliSccFamilies* built = registry.load(std::memory_order_acquire))
        return *built;
    const std::lock_guard<std::mutex> guard(registry_lock);
    ZPCliSccFamilies* built = registry.load(std::memory_order_relaxed);
    if (!built)
    {
        built = new ZPCliSccFamilies();
        for (const Factory factory : factories)
            built->AddTail(factory());
        registry.store(built, std::memory_order_release);
    }
    return *built;
}

void fnReleaseCliSccFamilies()
{
    const std::lock_guard<std::mutex> guard(registry_lock);
    ZPCliSccFamilies* built = registry.exchange(nullptr, std::memory_order_acq_rel);
    if (!built)
        return;
    while (!built->is_empty())
    {
        delete built->Begin().node()->value;
        built->remove_node(built->Begin().node());
    }
    delete built;
}

IZPFSCliScc* fnFindCliSccFamilyForScheme(const ZubDescStr& scheme,
                                         const IZPFSCliScc::ToolIds* allowed)
{
    IZPFSCliScc* found = nullptr;
    for_each_family([&](IZPFSCliScc& family) {
        if (family.handles_scheme(scheme, allowed))
            found = &family;
        return found == nullptr;
    });
    return found;
}

IZPFSCliScc* fnFindCliSccFamilyForTool(const ZubDescStr& tool_id)
{
    IZPFSCliScc* found = nullptr;
    for_each_family([&](IZPFSCliScc& family) {
        if (family.get_description().find_tool(tool_id))
            found = &family;
        return found == nullptr;
    });
    return found;
}

bool fnFindCliSccToolDescription(const ZubDescStr& tool_id, IZPFSCliScc::SToolDescription& out)
{
    const IZPFSCliScc* family = fnFindCliSccFamilyForTool(tool_id);
    if (!family)
        return false;
    out = *family->get_description().find_tool(tool_id);
    return true;
}

void fnSetCliSccActiveToolsSource(ZPCliSccActiveToolsSource source)
{
    const std::lock_guard<std::mutex> guard(active_tools_lock);
    active_tools_source = std::move(source);
}

bool fnGetCliSccActiveTools(IZPFSCliScc::ToolIds& tools)
{
    const std::lock_guard<std::mutex> guard(active_tools_lock);
    if (!active_tools_source)
        return false;
    tools.Empty();
    active_tools_source(tools);
    return true;
}

void fnListCliSccTools(NQChoiceEntries& entries)
{
    for_each_family([&](IZPFSCliScc& family) {
        list_entries(family.get_description().tools, entries, [](const auto&) { return true; });
        return true;
    });
}

void fnListCliSccSchemes(NQChoiceEntries& entries)
{
    for_each_family([&](IZPFSCliScc& family) {
        list_entries(family.get_description().schemes, entries, [](const auto&) { return true; });
        return true;
    });
}

void fnListCliSccToolSchemes(const ZubDescStr& tool_id, NQChoiceEntries& entries)
{
    for_each_family([&](IZPFSCliScc& family) {
        list_entries(family.get_description().schemes, entries,
                     [&](const IZPFSCliScc::SSchemeDescription& scheme)
                     { return scheme.tool_id.compare(tool_id) == 0; });
        return true;
    });
}
