// Arbitrary XML as one source-control tool description file: loading gives a code, never a
// crash or a hang; a file that loads merges into an empty description as itself, and every
// lookup of what it gave finds only what it holds.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRegExParser.h"

#include <string>

namespace
{
using Scc = IZPFSCliScc;
using vindle_fuzz::check;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Scc::SDescription description;
    Scc::SBehaviours behaviours;
    // The bytes go in as they are, labelled UTF-8 without a validity test, so malformed text has
    // to end in a code as well.
    const int code = ZPFSCliSccRegExParser::load_text(description, behaviours,
                                                      vindle_fuzz::text_of(bytes, ZubEnc::utf8),
                                                      nullptr);
    check(code == 0 || code == 1090, "a file loads or is refused with 1090");
    if (code != 0)
        return 0;

    Scc::SDescription merged;
    Scc::SBehaviours merged_behaviours;
    // Both targets start empty, so each loaded behaviour must arrive as an entry of its own.
    // Schemes and tools have only an upper bound: three loaded tools may merge to two, never to
    // four.
    ZPFSCliSccRegExParser::merge_description(merged, merged_behaviours, description, behaviours);
    check(merged_behaviours.Count() == behaviours.Count(), "every behaviour merges");
    check(merged.schemes.Count() <= description.schemes.Count() &&
              merged.tools.Count() <= description.tools.Count(),
          "merging adds nothing of its own");

    // Taken before any lookup, so that an entry added by a mere search shows up in the comparison
    // after the loop.
    const int entries = behaviours.Count();
    // Empty fallbacks for searches that find nothing. They are declared outside the loop because
    // `behaviour` below may be a reference to one of them.
    const Scc::SToolBehaviour no_behaviour;
    const Scc::SCommandBehaviour no_command;
    const Scc::SPathConstruction no_path;
    ZPCliSccMacroVariables variables;
    for (auto it = description.schemes.Begin(); it != description.schemes.End(); ++it)
    {
        (void)description.best_tool_for_scheme(it->scheme);
        // A scheme may name a tool that has no behaviour. The empty one then stands in, with both
        // counts expected to stay 0.
        const auto found = behaviours.Find(Scc::Key(it->tool_id));
        const Scc::SToolBehaviour& behaviour =
            found == behaviours.End() ? no_behaviour : *found;
        const int commands = behaviour.commands.Count();
        const int paths = behaviour.path_constructions.Count();
        (void)behaviour.find_command(it->label, no_command);
        (void)behaviour.find_path_construction(it->handled_as_scheme, no_path);
        // The resolved encodings are discarded, with no macro variable set: resolving only has to
        // return.
        for (auto c = behaviour.commands.Begin(); c != behaviour.commands.End(); ++c)
            for (auto d = c->commands.Begin(); d != c->commands.End(); ++d)
                (void)d->stdout_encoding.resolve(variables);
        check(behaviour.commands.Count() == commands &&
                  behaviour.path_constructions.Count() == paths,
              "lookups insert nothing");
    }
    check(behaviours.Count() == entries, "lookups insert no behaviour");
    return 0;
}
