// The document type, its registry, the recogniser list and MIME chain, the command tables and
// the statistics profiles.
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/text/ZubMimeMatches.h"
#include "Zub/zublib/text/ZubMimeSystemRecognizer.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"

#include <wx/defs.h>

namespace
{
using Type = ZPVindleDocumentType;

// The registry's process-wide state; each part is built on first request and freed by
// release_registry.
struct SRegistry
{
    // Owns the list but not the types in it: the entries are plain pointers that each type adds in
    // its constructor and removes in its destructor.
    std::unique_ptr<Type::HandledTypes> handled;
    std::unique_ptr<Type::Recognizers> recognizers;
    std::unique_ptr<ZubMime::Chain> mime_chain;
    std::unique_ptr<NQMacroCommandDictionary> common_commands;
    // Not owned, and left in place by release_registry.
    const ZubInterpreter::SModuleDesc* document_module = nullptr;
};

SRegistry& registry()
{
    // A function-local static exists from the first call on, so a type constructed during static
    // initialisation of another source file can already register itself.
    static SRegistry state;
    return state;
}

Type::HandledTypes& handled()
{
    // After release_registry the next call starts again with an empty list; types registered
    // before that are not put back.
    auto& list = registry().handled;
    if (!list)
        list = std::make_unique<Type::HandledTypes>();
    return *list;
}

// Shared by every type; ids resolved from the resource names when the dictionary is built.
const Type::SCommandEntry common_table[] = {
    {"ID_FILE_SWAP_L_A", 0, 0, "file_swap_left_ancestor", nullptr, nullptr},
    {"ID_FILE_SWAP_A_R", 0, 0, "file_swap_ancestor_right", nullptr, nullptr},
    {"ID_FILE_SWAP_L_R", 0, 0, "file_swap_left_right", nullptr, nullptr},
    {"ID_FILE_SAVE", 0, 0, "file_save", "Ctrl+S", "save"},
    {"ID_FILE_SAVEAS", 0, 0, "file_save_as", "F12", nullptr},
    {"ID_FILE_SAVE_COMPARISON", 0, 0, "file_save_comparison", "Ctrl+Shift+S", nullptr},
    {"ID_FILE_SAVEAS_COMPARISON", 0, 0, "file_save_comparison_as", "Shift+F12", nullptr},
    {"ID_FILE_SAVE_SOLVE", 0, 0, "file_save_and_solve", nullptr, "save-n-solve"},
    {"ID_FILE_IMPORT_PATCH", 0, 0, "file_import_patch", "Ctrl+Shift+I", nullptr},
    {"ID_FILE_SAVEAS_PATCH", 0, 0, "file_export_patch", "Ctrl+Shift+P", nullptr},
    {"ID_FILE_SAVEAS_GENERIC", 0, 0, "file_export_generic", nullptr, nullptr},
    {"ID_FILE_SAVEAS_HTML", 0, 0, "file_export_html", nullptr, nullptr},
    {"ID_FILE_SAVEAS_XML", 0, 0, "file_export_xml", nullptr, nullptr},
    {nullptr, wxID_UNDO, 0, "edit_undo", "Ctrl+Z", "undo"},
    {nullptr, wxID_REDO, 0, "edit_redo", "Ctrl+Y", "redo"},
    {nullptr, wxID_COPY, 0, "edit_copy", "Ctrl+C", "copy"},
    {nullptr, wxID_CUT, 0, "edit_cut", "Ctrl+X", "cut"},
    {nullptr, wxID_PASTE, 0, "edit_paste", "Ctrl+V", "paste"},
    {nullptr, wxID_SELECTALL, 0, "edit_select_all", "Ctrl+A", nullptr},
    {"ID_EDIT_WRITE_MODE", 0, 0, "swap_read_only_mode", nullptr, "edit"},
    {"ID_EDIT_SEARCH", 0, 0, "edit_search", "Ctrl+F", "search"},
    {"ID_EDIT_SEARCHNEXT", 0, 0, "edit_search_next", "F3", "search-next"},
    {"ID_EDIT_SEARCHPREVIOUS", 0, 0, "edit_search_previous", "Shift+F3", "search-prev"},
    {"ID_EDIT_REPLACE", 0, 0, "edit_search_replace", "Ctrl+H", "search-and-replace"},
    {"ID_CLOSE_FIND_BOX", 0, 0, "close_floating_windows", nullptr, nullptr},
    {"ID_GOTO_NEXT_DIFF", 0, 0, "goto_next_diff", "F7;Alt+DOWN", "next-diff"},
    {"ID_GOTO_PREV_DIFF", 0, 0, "goto_prev_diff", "Shift+F7;Alt+UP", "prev-diff"},
    {"ID_GOTO_NEXT_CONFLICT", 0, 0, "goto_next_conflict", "F8", "next-conflict"},
    {"ID_GOTO_PREV_CONFLICT", 0, 0, "goto_prev_conflict", "Shift+F8", "prev-conflict"},
    {"ID_GOTO_NEXT_UNRESOLVED_CONFLICT", 0, 0, "goto_next_unresolved_conflict", "F9",
     "next-unresolved-conflict"},
    {"ID_GOTO_PREV_UNRESOLVED_CONFLICT", 0, 0, "goto_prev_unresolved_conflict", "Shift+F9",
     "prev-unresolved-conflict"},
    {"ID_BOOKMARK_TOGGLE", 0, 0, "bookmark_toggle", "Ctrl+F2", "bookmark"},
    {"ID_BOOKMARK_NEXT", 0, 0, "bookmark_next", "F2", "bookmark-next"},
    {"ID_BOOKMARK_PREVIOUS", 0, 0, "bookmark_previous", "Shift+F2", "bookmark-prev"},
    {"ID_BOOKMARK_CLEAR", 0, 0, "bookmark_clear", "Ctrl+Shift+F2", "bookmark-delete"},
    {"ID_EDIT_XMLPRETTYPRINT", 0, 0, "edit_xml_pretty_print", "Ctrl+Shift+X", nullptr},
    {"ID_EDIT_XMLCOMPACT", 0, 0, "edit_xml_compact", "Ctrl+Shift+C", nullptr},
    {"ID_EDIT_SESSION_OPTIONS", 0, 0, "edit_session_options", "F11", "session-options"},
    {"ID_EDIT_FILE_TYPE_OPTIONS", 0, 0, "edit_file_type_options", nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_L", 0, 0, "resolve_left", "Ctrl+1;Ctrl+KP_1",
     "resolve-conflict-left"},
    {"ID_MERGE_RESOLVE_CONFLICT_O", 0, 0, "resolve_ancestor", "Ctrl+2;Ctrl+KP_2",
     "resolve-conflict-original"},
    {"ID_MERGE_RESOLVE_CONFLICT_R", 0, 0, "resolve_right", "Ctrl+3;Ctrl+KP_3",
     "resolve-conflict-right"},
    {"ID_MERGE_RESOLVE_CONFLICT_NONE", 0, 0, "unresolve", "Ctrl+0;Ctrl+KP_0",
     "resolve-conflict-none"},
    {"ID_VIEW_REFRESH", 0, 0, "view_refresh", "F5", "refresh"},
    {"ID_VIEW_FULL_REFRESH", 0, 0, "view_full_refresh", "Alt+F5", nullptr},
    {"ID_VIEW_HORIZONTAL", 0, 0, "view_toggle_orientation", nullptr, "window-diff2-horiz"},
    {"ID_VIEW_DIFF3", 0, 0, "view_toggle_ancestor_visibility", nullptr, "window-diff3"},
    {"ID_VIEW_SWAP_2_3", 0, 0, "view_swap_toggle_ancestor", nullptr, "swap-2-to-3"},
    {"ID_VIEW_COMPARISON_STATS", 0, 0, "view_comparison_stats", nullptr, nullptr},
    {"ID_VIEW_MORE_LANGUAGES", 0, 0, "view_languages_box", nullptr, nullptr},
};
// The assertion ties the table to its expected length, so adding or dropping a row stops the build
// until the number is changed too.
constexpr int common_count = int(sizeof(common_table) / sizeof(common_table[0]));
static_assert(common_count == 50);

ZubDescStr utf8_or_empty(const char* text)
{
    // The command tables use null for a missing shortcut or icon; it becomes an empty UTF-8 string
    // here.
    return text ? ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8) : ZubDescStr(ZubEnc::utf8);
}

void fill_dictionary(NQMacroCommandDictionary& dictionary, const Type::SCommandEntry* entries,
                     int count)
{
    // With a count of 0 `entries` is never read, so a type without commands may leave it null.
    for (int i = 0; i < count; ++i)
    {
        const Type::SCommandEntry& entry = entries[i];
        SNQMacroCommandInfo info;
        info.id = entry.get_id();
        info.group = entry.group;
        info.name = utf8_or_empty(entry.name);
        info.shortcuts = utf8_or_empty(entry.shortcuts);
        info.icon = utf8_or_empty(entry.image);
        dictionary.add_command(info);
    }
}

// ---- Statistics ------------------------------------------------------------------------

#define ZPV_MEMBER(id, text)                                                                       \
    {                                                                                              \
        id, -1, text, sizeof(text) - 1, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_INT32            \
    }
// The ids agree with those of `document_members` for the same counter, which is why 2 is left out
// here: it belongs to the conflicting count, kept for the document as a whole and not per pair.
const ZubDataSetProfile::SMemberTableEntry base_members[] = {
    ZPV_MEMBER(1, "granularity[@type='files']/@changed"),
    ZPV_MEMBER(3, "granularity[@type='files']/@unchanged"),
    ZPV_MEMBER(4, "granularity[@type='files']/@inserted"),
    ZPV_MEMBER(5, "granularity[@type='files']/@deleted"),
};
const ZubDataSetProfile::SMemberTableEntry document_members[] = {
    ZPV_MEMBER(1, "granularity[@type='files']/@changed"),
    ZPV_MEMBER(2, "granularity[@type='files']/@conflicting"),
    ZPV_MEMBER(3, "granularity[@type='files']/@unchanged"),
    ZPV_MEMBER(4, "granularity[@type='files']/@inserted"),
    ZPV_MEMBER(5, "granularity[@type='files']/@deleted"),
    ZPV_MEMBER(6, "granularity[@type='files']/@inerror"),
    ZPV_MEMBER(7, "granularity[@type='files']/@unknown"),
};
#undef ZPV_MEMBER

ZubSmartPtr<ZubDataSetProfile> make_profile(const ZubDataSetProfile::SMemberTable& built_in,
                                            const ZubDataSetProfile::SMemberTable& extra)
{
    // The extra members are merged with an offset of 0, so they keep their own ids and share the
    // number range of the built-in ones. A kind's table therefore has to choose its ids with the
    // built-in 1 to 7 in mind.
    ZubSmartPtr<ZubDataSetProfile> profile(new ZubDataSetProfile(built_in));
    if (extra.count != 0)
    {
        const ZubDataSetProfile extra_profile(extra);
        profile->merge(extra_profile.get_members(), 0, ZubDescStr(ZubEnc::us_ascii));
    }
    return profile;
}

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// ---- Recognisers -----------------------------------------------------------------------

struct SRecognizerDecl
{
    Type::RecognizerFactory factory = nullptr;
    std::uint32_t order = 0;
    Type* type = nullptr;

    // By order. Three-way, so that orders far apart cannot wrap around as a difference would.
    static int sort_by_order(const SRecognizerDecl& a, const SRecognizerDecl& b, void*)
    {
        // With orders 0 and 4294967295, the unsigned difference 0 - 4294967295 would wrap to 1 and
        // put 0 last; the comparisons give -1 and keep it first.
        return a.order < b.order ? -1 : a.order > b.order ? 1 : 0;
    }
};
} // namespace

std::int32_t ZPVindleDocumentType::SCommandEntry::get_id() const
{
    // A resource name takes precedence over `standard_id`; the rows for wxWidgets' standard
    // commands leave the name null so that their fixed id is used.
    return resource ? ZPVindleCommandIds::get(resource) : standard_id;
}

// The literals 4 and 7 are the lengths of `base_members` and `document_members` and must change
// together with those tables.
ZPVindleDocumentType::ZPVindleDocumentType(const SDefinition& definition)
    : m_definition(definition),
      m_base_profile(make_profile({base_members, 4}, definition.extra_base_statistics)),
      m_document_profile(make_profile({document_members, 7}, definition.extra_document_statistics))
{
    // Registration appends, so the list is in order of construction. The lookups by name, MIME
    // type and index depend on that order, as does the position used by the mask.
    handled().AddTail(this);
}

ZPVindleDocumentType::~ZPVindleDocumentType()
{
    // Reads the registry directly instead of through handled(), so that a type destroyed after
    // release_registry does not create a new list just to search it.
    SRegistry& state = registry();
    if (state.handled)
        for (auto it = state.handled->Begin(); it != state.handled->End(); ++it)
            if (*it == this)
            {
                state.handled->remove_node(it.node());
                // The loop has to end here, as the iterator's node has just been removed; a type
                // is registered once, so nothing further is left to find.
                break;
            }
    if (state.recognizers)
        for (auto it = state.recognizers->Begin(); it != state.recognizers->End();)
        {
            // The successor is taken before the removal, because `it` can't be advanced once its
            // node is gone.
            auto next = it;
            ++next;
            if (it->type == this)
                state.recognizers->remove_node(it.node());
            it = next;
        }
}

bool ZPVindleDocumentType::accepts_activity(bool, const SMergeDocumentActivity& activity,
                                            const SZPVindleAllDocumentsOptions*,
                                            bool& refuse_for_good) const
{
    // By default a refusal holds for this attempt alone, so try_accept does not put the type on
    // the refused list and may ask it again.
    refuse_for_good = false;
    return activity.kind != SMergeDocumentActivity::kind_import;
}

ZubError ZPVindleDocumentType::fill_paste_drop_source(const wxDataObject*, NQUserInterface*,
                                                      SSourceDescription&) const
{
    return ZubError(1091);
}

ZubError ZPVindleDocumentType::get_search_propositions(int, CZUBList<ZubDescStr>&, int&,
                                                       CZUBList<ZubDescStr>&, int&) const
{
    // The default reports success and leaves the lists and numbers as the caller set them.
    return 0;
}

// ---- Commands ----------------------------------------------------------------------------

const NQMacroCommandDictionary& ZPVindleDocumentType::get_own_commands() const
{
    // Built on the first request and not in the constructor, so that command ids are looked up
    // when they are needed and not while the type is being constructed. The member is set after
    // the dictionary is complete; if filling it throws, the next call starts afresh.
    if (!m_commands)
    {
        auto dictionary = std::make_unique<NQMacroCommandDictionary>();
        fill_dictionary(*dictionary, m_definition.commands, m_definition.command_count);
        m_commands = std::move(dictionary);
    }
    return *m_commands;
}

const NQMacroCommandDictionary& ZPVindleDocumentType::get_common_commands()
{
    auto& common = registry().common_commands;
    if (!common)
    {
        auto dictionary = std::make_unique<NQMacroCommandDictionary>();
        fill_dictionary(*dictionary, common_table, common_count);
        common = std::move(dictionary);
    }
    return *common;
}

const ZPVindleDocumentType::SCommandEntry*
ZPVindleDocumentType::get_common_command_table(int& count)
{
    count = common_count;
    return common_table;
}

bool ZPVindleDocumentType::has_command(int id) const
{
    // The type's own commands are tried first, then the shared ones, so a common id such as
    // wxID_COPY is accepted for any type.
    return get_own_commands().by_id().Find(id).GetCell() ||
           get_common_commands().by_id().Find(id).GetCell();
}

int ZPVindleDocumentType::get_command_group(int id) const
{
    // Just the type's own dictionary is asked. The shared commands, whose rows all have group 0,
    // are not looked up, and `group` is preset to -1 for an id that is not found.
    int group = -1;
    get_own_commands().get_command_group(id, group);
    return group;
}

int ZPVindleDocumentType::find_command_id(const ZubDescStr& name) const
{
    // The conversion changes the string in place, hence the copy. A name that can't be converted
    // is treated as unknown.
    ZubDescStr utf8 = name;
    if (utf8.convert_to_system(false) != 0)
        return -1;
    const int own = get_own_commands().get_command_id(utf8);
    // An own command hides a shared one of the same name, which lets a type replace a common
    // command by reusing its name.
    return own != -1 ? own : get_common_commands().get_command_id(utf8);
}

bool ZPVindleDocumentType::any_has_command(int id)
{
    // The shared commands are reached through has_command of a registered type, so with no types
    // registered even a common id gives false.
    for (auto it = handled().Begin(); it != handled().End(); ++it)
        if ((*it)->has_command(id))
            return true;
    return false;
}

void ZPVindleDocumentType::gather_all_commands(NQMacroCommandDictionary& dictionary)
{
    // Collects the types' own commands alone; a caller that wants the shared ones too has to merge
    // get_common_commands itself.
    for (auto it = handled().Begin(); it != handled().End(); ++it)
        dictionary.merge((*it)->get_own_commands());
}

// ---- Statistics ----------------------------------------------------------------------------

const ZubSmartPtr<ZubDataSetProfile>& ZPVindleDocumentType::get_statistics_profile() const
{
    if (m_statistics_profile)
        return m_statistics_profile;
    ZubSmartPtr<ZubDataSetProfile> profile(new ZubDataSetProfile());
    const ZubDataSetProfile::Members& base = m_base_profile->get_members();
    // The second argument shifts the member ids and the third goes in front of their paths. In the
    // group for roles 0 and 2, base id 3 becomes 10003 with the path
    // "all/pair[@roles='0,2']/granularity[@type='files']/@unchanged". The groups for the pairs lie
    // 10000 apart, so a kind's extra base ids must stay below 10000 to keep out of the next group.
    profile->merge(base, 0, ascii("all/pair[@roles='0,1']/"));
    profile->merge(base, 10000, ascii("all/pair[@roles='0,2']/"));
    profile->merge(base, 20000, ascii("all/pair[@roles='1,2']/"));
    // The document's own members start at 100000, so id 6 becomes 100006. They are merged before
    // the "conflicts/" groups, and that order matters: base ids 1, 3, 4 and 5 exist in both
    // tables, so 100001, 100003, 100004 and 100005 are already taken when the next merge arrives.
    profile->merge(m_document_profile->get_members(), 100000, ascii("all/"));
    // Shares the base of the "all/" group: where ids meet, merge keeps the "all/" member.
    profile->merge(base, 100000, ascii("conflicts/pair[@roles='0,1']/"));
    profile->merge(base, 110000, ascii("conflicts/pair[@roles='0,2']/"));
    m_statistics_profile = profile;
    return m_statistics_profile;
}

// ---- Registry ------------------------------------------------------------------------------

const ZPVindleDocumentType::HandledTypes& ZPVindleDocumentType::get_handled_document_types()
{
    return handled();
}

ZPVindleDocumentType* ZPVindleDocumentType::find_by_name(const ZubDescStr& name)
{
    for (auto it = handled().Begin(); it != handled().End(); ++it)
        if ((*it)->get_name().compare(name, 0) == 0)
            return *it;
    return nullptr;
}

ZPVindleDocumentType* ZPVindleDocumentType::find_by_mime_type(const ZubDescStr& mime)
{
    // Where the patterns of several types match, the one constructed first is returned.
    for (auto it = handled().Begin(); it != handled().End(); ++it)
        if (ZubMime::matches((*it)->get_mime_pattern(), mime))
            return *it;
    return nullptr;
}

ZPVindleDocumentType* ZPVindleDocumentType::get_by_index(int index)
{
    // An index past the end also gives null. Positions count as in
    // ZPVindleDocumentTypesMask::index_of, whose 31 for an unknown type therefore gives null here
    // while fewer than 32 types are registered.
    if (index < 0)
        return nullptr;
    int i = 0;
    for (auto it = handled().Begin(); it != handled().End(); ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

const ZPVindleDocumentType::Recognizers& ZPVindleDocumentType::get_document_recognizers()
{
    auto& list = registry().recognizers;
    // The list is kept once built, so a type constructed later is missing from it until
    // release_registry has dropped it.
    if (list)
        return *list;
    list = std::make_unique<Recognizers>();
    // The tree does the sorting: types are inserted in order of construction and read back by
    // ascending recogniser order. The recognisers themselves are created in the second loop, so
    // their factories run in that sorted order too.
    ZubRBTree<SRecognizerDecl> declarations{
        ZubComparator<SRecognizerDecl>(&SRecognizerDecl::sort_by_order)};
    // A type without a factory takes no part in recognition but stays reachable by name, index and
    // MIME type.
    for (auto it = handled().Begin(); it != handled().End(); ++it)
        if ((*it)->get_recognizer_factory())
            declarations.insert(
                {(*it)->get_recognizer_factory(), (*it)->get_recognizer_order(), *it});
    for (auto it = declarations.Begin(); it != declarations.End(); ++it)
    {
        ZubSmartPtr<ZubMime::Recognizer> recognizer(it->factory());
        // A factory may return null, and its type is then left out of the list.
        if (recognizer)
            list->AddTail(SDocumentRecognizer{recognizer, it->type});
    }
    return *list;
}

const ZubMime::Chain& ZPVindleDocumentType::get_mime_recognizers()
{
    auto& chain = registry().mime_chain;
    if (chain)
        return *chain;
    // Filled locally and stored when complete, so a failure on the way leaves no half-built chain
    // behind for later calls.
    auto built = std::make_unique<ZubMime::Chain>();
    const Recognizers& recognizers = get_document_recognizers();
    for (auto it = recognizers.Begin(); it != recognizers.End(); ++it)
        built->AddTail(it->recognizer);
    // Added last, so that the recognisers of the document types stand ahead of the system's
    // general one.
    built->AddTail(ZubSmartPtr<ZubMime::Recognizer>(new ZubMime::SystemRecognizer()));
    chain = std::move(built);
    return *chain;
}

void ZPVindleDocumentType::set_document_script_module(const ZubInterpreter::SModuleDesc* module)
{
    // Just the pointer is kept, so the module description has to outlive its use here; null clears
    // it.
    registry().document_module = module;
}

const ZubInterpreter::SModuleDesc* ZPVindleDocumentType::get_document_script_module()
{
    return registry().document_module;
}

void ZPVindleDocumentType::release_registry()
{
    // References handed out earlier by the getters are invalid after this. The recognisers are
    // shared between the list and the chain, so they are let go when both are gone, whichever is
    // reset first. The document types are not destroyed, just the list that names them.
    SRegistry& state = registry();
    state.recognizers.reset();
    state.mime_chain.reset();
    state.common_commands.reset();
    state.handled.reset();
}

bool ZPVindleDocumentType::try_accept(const ZPVindleDocumentType& type, bool from_detection,
                                      const SMergeDocumentActivity& activity,
                                      const SZPVindleAllDocumentsOptions* options,
                                      CZUBList<const ZPVindleDocumentType*>& refused)
{
    // The caller passes the same list from one attempt to the next; a type already on it is turned
    // down without being asked again.
    for (auto it = refused.Begin(); it != refused.End(); ++it)
        if (*it == &type)
            return false;
    bool refuse_for_good = false;
    const bool accepted = type.accepts_activity(from_detection, activity, options, refuse_for_good);
    // Recorded independently of `accepted`: a type that sets the flag while accepting is accepted
    // this once and refused from then on.
    if (refuse_for_good)
        refused.AddTail(&type);
    return accepted;
}

bool ZPVindleDocumentType::file_types_differ(const SZPVindleAllDocumentsOptions& a,
                                             const SZPVindleAllDocumentsOptions& b)
{
    const ZPConfig& first = a.shared_options_cache.file_types_options;
    const ZPConfig& second = b.shared_options_cache.file_types_options;
    // A cheap first test. Equal counts prove nothing yet, since the entries may sit at different
    // positions or differ in content.
    if (first.count() != second.count())
        return true;
    // Entries are keyed by position number and gaps are allowed, so the larger bound of the two is
    // needed. With entries 0 and 2 on one side and 0 and 1 on the other, both counts are 2 and the
    // difference shows at position 1.
    const std::uint32_t positions = std::max(first.next_number(), second.next_number());
    for (std::uint32_t n = 0; n < positions; ++n)
    {
        const ZubDescStr key = ascii(std::to_string(n).c_str());
        const ZPConfig::ObjectPtr x = first.get_member(key, false);
        const ZPConfig::ObjectPtr y = second.get_member(key, false);
        // True when exactly one side has an entry at this position; a gap on both sides is skipped
        // below.
        if (!x != !y)
            return true;
        if (!x)
            continue;
        const auto* fx = dynamic_cast<const SZPVindleFileTypesOptions*>(x.pointer());
        const auto* fy = dynamic_cast<const SZPVindleFileTypesOptions*>(y.pointer());
        if (!fx || !fy)
        {
            // At least one cast failed here, so the pointers differ exactly when the other one
            // succeeded. If neither entry is a file type, the position counts as equal.
            if (fx != fy)
                return true;
            continue;
        }
        // Just the patterns and the document type are compared, so a change to another option of a
        // file type does not count as a difference. The order of the entries does count, because
        // they are compared position by position.
        if (fx->patterns.compare(fy->patterns, 0) != 0 ||
            fx->document_type_id.compare(fy->document_type_id, 0) != 0)
            return true;
    }
    return false;
}

// ---- Mask ----------------------------------------------------------------------------------

int ZPVindleDocumentTypesMask::index_of(const ZPVindleDocumentType* type)
{
    int i = 0;
    const auto& types = ZPVindleDocumentType::get_handled_document_types();
    for (auto it = types.Begin(); it != types.End(); ++it, ++i)
        if (*it == type)
            return i;
    // Stands for null or a type that is not registered. It stays distinct from real positions as
    // long as no more than 31 types are registered, at 0 to 30. Positions shift when an earlier
    // type is destroyed, so a number should not be kept beyond that.
    return 31;
}
