// Saved comparisons may come from elsewhere: the commands and stylesheets their options set
// carries are not taken over unless the user's own configuration already holds them.
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"

#include <wx/log.h>

namespace
{
// An operator== may throw a ZubError instead of answering when the classes differ, as the one of
// ZPVindleUserFilterOptions does through of_class. That counts as different here, so callers treat
// an object of another class like a changed one.
bool same_object(const IZPConfigurationObject& a, const IZPConfigurationObject& b)
{
    try
    {
        return a == b;
    }
    catch (const ZubError&)
    {
        return false; // another class
    }
}

void keep_known_converters(ZPConfig& received, const ZPConfig* own)
{
    // The keys go into a list of their own before the loop, so remove_member below does not alter
    // what is being walked.
    CZUBList<ZubDescStr> keys;
    received.get_keys(keys);
    for (auto key = keys.Begin(); key != keys.End(); ++key)
    {
        const ZPConfig::ObjectPtr filter = received.get_member(*key, false);
        if (!filter)
            continue;
        // The match goes by GUID, so the user's converter may sit under another key. Without an
        // own configuration mine is null and each received converter is removed.
        const ZPConfig::ObjectPtr mine = own ? own->get_member_by_guid(received.get_guid(*key))
                                             : ZPConfig::ObjectPtr();
        // Whole objects are compared, not just the command. A received converter with the user's
        // program but the arguments "-a" instead of "-b" is removed, and for
        // ZPVindleUserFilterOptions a different active state is enough.
        if (mine && same_object(*mine, *filter))
            continue;
        const auto* options = dynamic_cast<const ZPVindleFilterOptions*>(filter.pointer());
        const ZubDescStr name = options ? options->get_name() : *key;
        wxLogWarning(zub_translate("The converter \"$0\" of the loaded comparison is not one of "
                                   "your own and was not taken over")
                         .parameterize(name)
                         .to_wx());
        received.remove_member(*key);
    }
}
// The script a file type's specific options carry (the binary fields' script); null when none.
ZubDescStr* carried_script(IZPConfigurationObject* object)
{
    // A null object stays null through dynamic_cast, so callers need not test for it. The result
    // points into the object itself, which lets keep_known_script clear the field in place.
    auto* binary = dynamic_cast<ZPVDBinaryFileTypeOptions*>(object);
    return binary && !binary->dynamic_fields_script.is_empty() ? &binary->dynamic_fields_script
                                                                : nullptr;
}

// Clears a received script that the user's own counterpart (null: none) does not carry as
// well, with a warning naming the file type.
void keep_known_script(IZPConfigurationObject* received, IZPConfigurationObject* own,
                       const ZubDescStr& name)
{
    ZubDescStr* script = carried_script(received);
    if (!script)
        return;
    // An own counterpart of another class or with an empty script gives null and counts as having
    // none. Otherwise the texts must be equal: a received "x = 1" against an own "x = 2" is
    // cleared.
    const ZubDescStr* mine = own ? carried_script(own) : nullptr;
    if (mine && mine->compare(*script) == 0)
        return;
    wxLogWarning(zub_translate("The script of the file type \"$0\" of the loaded comparison is "
                               "not one of your own and was not taken over")
                     .parameterize(name)
                     .to_wx());
    *script = ZubDescStr(ZubEnc::utf8);
}

// User file types match the user's by GUID; the defaults of the document types by key.
void keep_known_file_type_scripts(ZPConfig& received, const ZPConfig* own, bool by_guid)
{
    CZUBList<ZubDescStr> keys;
    received.get_keys(keys);
    for (auto key = keys.Begin(); key != keys.End(); ++key)
    {
        const ZPConfig::ObjectPtr member = received.get_member(*key, false);
        if (!member)
            continue;
        ZPConfig::ObjectPtr mine;
        if (own)
            mine = by_guid ? own->get_member_by_guid(received.get_guid(*key))
                           : own->get_member(*key, false);
        // Entries come in two shapes: a user file type wraps its specific options and has a label,
        // while a default entry is the options object itself. An own entry of the wrong shape
        // counts as none.
        if (auto* type = dynamic_cast<SZPVindleFileTypesOptions*>(member.pointer()))
        {
            auto* own_type = dynamic_cast<SZPVindleFileTypesOptions*>(mine.pointer());
            keep_known_script(type->options.pointer(),
                              own_type ? own_type->options.pointer() : nullptr,
                              type->label.is_empty() ? *key : type->label);
        }
        else
            keep_known_script(member.pointer(), mine.pointer(), *key);
    }
}
} // namespace

// Edits the set in place, part by part: converters, file type scripts, report style sheet, export
// style sheets. A null application leaves nothing to compare with, so converters, scripts and
// export entries with a style sheet are dropped and the report style falls back to
// default-constructed options.
void fnSanitizeReceivedOptions(SZPVindleAllDocumentsOptions& set, ZPVindleApp* application)
{
    ZPClientConfiguration* config = application ? application->get_config(0) : nullptr;
    const SZPVindleFilters* own = config ? &config->shared_documents_options.filters : nullptr;
    keep_known_converters(set.shared_options_cache.filters.loading, own ? &own->loading : nullptr);
    keep_known_converters(set.shared_options_cache.filters.saving, own ? &own->saving : nullptr);

    const SZPVindleAllDocumentsOptions* defaults = config ? config->get_default_options_set() : nullptr;
    keep_known_file_type_scripts(set.shared_options_cache.file_types_options,
                                 config ? &config->shared_documents_options.file_types_options
                                        : nullptr,
                                 true);
    keep_known_file_type_scripts(*set.default_file_types_options,
                                 defaults ? defaults->default_file_types_options.pointer() : nullptr,
                                 false);
    const SZPVindleReportsOptions own_reports =
        defaults ? defaults->reports_options : SZPVindleReportsOptions();
    // Mode and path are taken over together, so the user's path never ends up under the received
    // mode or the reverse.
    if (set.reports_options.css_path.compare(own_reports.css_path) != 0 ||
        set.reports_options.css != own_reports.css)
    {
        // The warning needs the received path, so it comes before the assignments. A path that
        // differs while the received mode is not css_external is replaced silently.
        if (set.reports_options.css == SZPVindleReportsOptions::css_external)
            wxLogWarning(zub_translate("The report style sheet \"$0\" of the loaded comparison "
                                       "was replaced by your own")
                             .parameterize(set.reports_options.css_path)
                             .to_wx());
        set.reports_options.css = own_reports.css;
        set.reports_options.css_path = own_reports.css_path;
    }

    CZUBList<ZubDescStr> keys;
    set.export_options.get_keys(keys);
    for (auto key = keys.Begin(); key != keys.End(); ++key)
    {
        const ZPConfig::ObjectPtr member = set.export_options.get_member(*key, false);
        const auto* options = dynamic_cast<const ZPVindleDocumentExportOptions*>(member.pointer());
        // An entry that is no export options object, or names no style sheet, is kept even if its
        // other settings differ from the user's.
        if (!options || options->get_stylesheet().is_empty())
            continue;
        const ZPConfig::ObjectPtr mine =
            defaults ? defaults->export_options.get_member(*key, false) : ZPConfig::ObjectPtr();
        // The whole entry is compared, so one with the user's style sheet but another differing
        // setting is replaced as well.
        if (mine && same_object(*mine, *member))
            continue;
        wxLogWarning(zub_translate("The style sheet \"$0\" of the loaded comparison was replaced "
                                   "by your own")
                         .parameterize(options->get_stylesheet())
                         .to_wx());
        // Stays false when the user has no entry under this key or when the assignment throws. The
        // entry is then removed, so the received style sheet does not remain in either case.
        bool replaced = false;
        if (mine)
        {
            try
            {
                *member = *mine;
                replaced = true;
            }
            catch (const ZubError&)
            {
            }
        }
        if (!replaced)
            set.export_options.remove_member(*key);
    }
}
