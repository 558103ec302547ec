// Macros: loading the macro folders (sources and compiled files, in base-name order), the
// compilation option, the macro descriptions and command identifiers the main window asks
// for, and running a macro or a main-window command by name. Main thread.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubJavaScriptFunction.h"
#include "Zub/zublib/script/ZubScriptParser.h"
#include "Zub/zublib/text/ZubNaturalCompare.h"
#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublin/platform/CZUBSearchFile.h"
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/common/src/services/SNQMacroCommandUIInfosWithDocTypes.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/ZPSafeFileSave.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include <fstream>
#include <iterator>
#include <vector>

// One file found in a macros folder: its name and modification date.
struct SZPVDScriptFile
{
    // The name has no folder part; load_macros_from_folder puts the macros folder in front of it
    // again to get the full path.
    CZUBFileName name;
    ZubDate date;

    // Leaves out the extension, so "tidy.js" and "tidy.nqit" have the same base name. The loader
    // recognises a source and its compiled file as a pair by this.
    ZubDescStr base_name() const { return name.GetName(false); }

    // Base names in mixed-numbers order (digit runs by value, case-sensitive); of equal
    // base names the later modification date first.
    struct Order
    {
        int operator()(const SZPVDScriptFile& a, const SZPVDScriptFile& b) const
        {
            // For example "step2" sorts before "step10", which plain character order would
            // reverse. Macros run in this order, so number prefixes control which one runs first.
            static constexpr Zub::StringTools::MixedNumbersComparator names(true, 0, false);
            if (const int by_name = names(a.base_name(), b.base_name()); by_name != 0)
                return by_name;
            // The arguments are swapped to put the newer date first. The loader runs the first
            // file of a pair, so a source edited after its last compilation wins over the older
            // compiled file.
            return ZubDate::compare(b.date, a.date);
        }
    };
};

namespace
{
// Octal: the owner may read and write, everyone else may only read.
constexpr std::uint32_t compiled_macro_permissions = 0644;

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// 1023 with `message` (translated) where "$0" is `name`.
ZubError named_failure(const char* message, const ZubDescStr& name)
{
    return ZubError(1023, zub_translate(message, "nordtafel-pallwick-vindle").parameterize(name));
}

// Appends the files of `pattern` (a folder and a mask) to `files`; folders are left out.
void list_files(const CZUBFileName& pattern, CZUBList<SZPVDScriptFile>& files)
{
    CZUBSearchFile search;
    ALFindFileData record;
    // A folder that fails to list stops the listing; an entry that cannot be described is
    // passed over (a folder that only fails ends after a bounded number of tries).
    int failures = 0;
    // Code 1123 is the regular end of the listing, and also ends it at once when FindFirst reports
    // it.
    for (ZubError code = search.FindFirst(pattern, record); code.code() != 1123;
         code = search.FindNext(record))
    {
        if (code.code() >= 1000)
        {
            // Codes 1064 and 1038 stop the listing immediately. Other failures are counted over
            // the whole listing, not in a row: 64 of them are passed over and the 65th stops it,
            // which keeps a folder that fails on each call from looping forever. Files found so
            // far stay in the list.
            if (code.code() == 1064 || code.code() == 1038 || ++failures > 64)
                break;
            continue;
        }
        if ((record.attributes & 0x10) != 0)
            continue;
        files.AddTail(SZPVDScriptFile{CZUBFileName(record.name), record.modification_date});
    }
    // The loop ends on an error code even when all went well, so the thread's error description is
    // cleared before returning.
    ZubError::clear_thread_description();
}

// The run's outcome: 0 for success and for exit's 2006, else the script error.
ZubError outcome_of(const SZubInterpretResult& result)
{
    if (result.status == 0 || result.status == ZubInterpreter::status_exit)
        return 0;
    return ZubInterpreter::make_script_error(result);
}

// Compiles `source` into `script`; writes the compiled file `compiled` when asked. A failed
// write keeps the macro from running.
ZubError compile_source(SZubJavaScriptEnvironment& environment, const CZUBFileName& source,
                        ZubInterpretText& script, const ZubDescStr* compiled)
{
    ZubDescStr text;
    if (const ZubError read = fnReadTextFile(source, text, ZubEnc::windows_1252, true);
        read.code() >= 1000)
        return read;
    ZubJavaScript::SParseError error;
    // A parse failure is returned before any output is produced, so an existing compiled file is
    // not replaced by one made from a broken source.
    if (!ZubJavaScript::compile_text(&environment.language_features, text, script, error))
        return ZubJavaScript::make_parse_error(error);
    // Without a target path the script exists only in memory, ready for the caller to run.
    if (compiled == nullptr)
        return 0;
    ZubByteStream stream;
    ZubByteStreamIter out = stream.begin_write();
    if (const int saved = script.save(out, ZubEnc::utf8); saved >= 1000)
        return ZubError(saved);
    // The position of the write iterator after saving is the number of bytes produced. They are
    // copied into one contiguous block because the file writer takes a pointer and a size; an
    // empty result skips the copy.
    std::vector<std::uint8_t> bytes(out.get_position());
    if (!bytes.empty())
    {
        ZubByteStreamConstIter in = stream.begin_read();
        in.read(bytes.data(), bytes.size());
    }
    return fnSaveFileSafely(*compiled, bytes.data(), bytes.size(), compiled_macro_permissions);
}

// Loads the compiled file `path` into `script`.
ZubError load_compiled(const CZUBFileName& path, ZubInterpretText& script)
{
    std::ifstream file(path.to_wx().utf8_string(), std::ios::binary);
    // The error codes separate a file that cannot be opened, 1064, from one whose content fails to
    // load, and each carries the path for the log.
    if (!file)
        return ZubError(1064, path);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    if (file.bad())
        return ZubError(1001, path);
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubByteStreamConstIter in = stream.begin_read();
    const int loaded = script.load(in);
    return loaded >= 1000 ? ZubError(loaded, path) : ZubError(0);
}

// The Application object's member `name` into `value` (held by the caller).
RuntimeError read_macro(ZPVindleApp& app, SZubJavaScriptEnvironment& environment,
                        const ZubDescStr& name, ZubVariant& value)
{
    ZubScriptableObject* application = app.scripter_holder.value.get_object();
    if (application == nullptr)
        return 1003;
    ZubIGCVariant macros(&environment.stack);
    if (const RuntimeError error = ZubScriptableObject::get_member(
            application, SZubSOI::named("macros"), environment.stack, macros.value))
        return error;
    ZubScriptableObject* array = nullptr;
    // If `macros` is no longer an object, the lookup succeeds with an undefined value.
    // get_macro_ui_infos then answers that the macro is not found, and run_macro raises its "not a
    // function" error.
    if (!macros.value.as_object(array) || array == nullptr)
    {
        value.set_undefined();
        return 0;
    }
    SZubSOI id;
    // Building the member identifier can throw, while this function reports through its return
    // value, so the exception is turned into its code here.
    try
    {
        id.assign(name);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    return ZubScriptableObject::get_member(array, id, environment.stack, value);
}
} // namespace

void ZPVindleApp::reload_macros()
{
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    // The scripts add themselves to the Application object, so both the environment and the
    // scripter are needed before the old macros are dropped.
    if (environment == nullptr || get_scripter() == nullptr)
        return;
    // The array is replaced as a whole next, so macros whose files have gone disappear too, and
    // command ids handed out earlier by get_macro_command_ids may no longer match.
    count_macro_reload();
    (void)environment->evaluate_text(nullptr, ascii("Application.macros = new Array()"),
                                     environment->scope_chain, environment->global_object,
                                     nullptr, false, nullptr);
    // The result of the evaluation is ignored, so an exception it left pending is removed before
    // the first macro file runs.
    environment->stack.clear_pending_exception();
    // Resources load before the settings folder. The array is emptied only once, so a script in
    // the settings folder runs later and can replace a macro of the same name that came with the
    // program.
    load_macros_from_folder(CZUBFileName(ZubDescStr(fnGetResourcesDir())));
    load_macros_from_folder(get_settings_folder());
}

bool ZPVindleApp::is_macro_to_compile(const ZubDescStr& base) const
{
    // A lone "*" selects every macro. It is compared with the whole option, so it is not a
    // wildcard inside a list.
    if (macros_to_compile.compare("*", ZUB_STR_END, ZubEnc::us_ascii) == 0)
        return true;
    CZUBList<ZubDescStr> items;
    macros_to_compile.split(items, ascii(","));
    // An item has to equal the base name as a whole: with "alpha,beta" the base "alpha" is
    // compiled and "alp" is not.
    for (auto it = items.Begin(); it != items.End(); ++it)
        if (it->compare(base) == 0)
            return true;
    return false;
}

void ZPVindleApp::load_macros_from_folder(const CZUBFileName& folder)
{
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    if (environment == nullptr || folder.is_empty())
        return;
    wxString macros_folder = folder.to_wx();
    // Adds the slash only when it is missing, so "/data" and "/data/" both lead to
    // "/data/macros/".
    if (!macros_folder.EndsWith("/"))
        macros_folder += "/";
    macros_folder += "macros/";
    CZUBList<SZPVDScriptFile> files;
    list_files(CZUBFileName(ZubDescStr(macros_folder + "*.js")), files);
    list_files(CZUBFileName(ZubDescStr(macros_folder + "*.nqit")), files);
    // Sources and compiled files were listed separately; sorting them together puts files with the
    // same base name side by side, which the pair test in the loop relies on.
    files.Sort(SZPVDScriptFile::Order());

    // Pointers into `files` give the loop access by index to the following entry. The list must
    // not change while they are in use.
    std::vector<const SZPVDScriptFile*> ordered;
    for (auto it = files.Begin(); it != files.End(); ++it)
        ordered.push_back(&*it);
    for (std::size_t i = 0; i < ordered.size(); ++i)
    {
        // Bound before the index can move on. With a.js, a.nqit and b.js in this order, a.js is
        // taken, the index steps over a.nqit, and the next round takes b.js.
        const SZPVDScriptFile& file = *ordered[i];
        // Of two files with one base name the first, the newer, runs.
        if (i + 1 < ordered.size() && ordered[i + 1]->base_name().compare(file.base_name()) == 0)
            ++i;
        const CZUBFileName path(ZubDescStr(macros_folder + file.name.to_wx()));
        ZubSmartPtr<ZubInterpretText, 0> script(new ZubInterpretText(environment->heap));
        script->set_source_name(path);

        ZubIGCVariant url_value(&environment->stack);
        // Starts as null so that a path for which no URL can be made gives the script a null
        // `script_url`, not the value of the previous file.
        url_value.value.set_null();
        if (const ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(path))
            fnMakeVfsScriptValue(environment->stack, url.pointer(), url_value.value);
        set_script_global(*environment, "script_url", url_value.value);

        const wxString extension = file.name.GetExtension(false).to_wx().Lower();
        ZubError outcome = 0;
        if (extension == "js")
        {
            const wxString source = path.to_wx();
            // Cutting two characters removes "js" but keeps the dot, so "macros/tidy.js" becomes
            // "macros/tidy.nqit". The length is the same for "JS", which the lowercased extension
            // test also accepts.
            const ZubDescStr compiled(source.Left(source.length() - 2) + "nqit");
            outcome = compile_source(*environment, path, *script,
                                     is_macro_to_compile(file.base_name()) ? &compiled : nullptr);
        }
        else
            outcome = load_compiled(path, *script);
        // Runs the script only if it was compiled or loaded; otherwise the earlier error stays as
        // the outcome and is the one logged.
        if (outcome.code() < 1000)
            outcome = outcome_of(ZubInterpreter::run_text(nullptr, script.pointer(),
                                                          environment->scope_chain, *environment,
                                                          environment->global_object, nullptr,
                                                          false));
        // Cleared after each file, failed or not, so that an exception from one macro does not
        // reach the next one.
        environment->stack.clear_pending_exception();
        ZubVariant undefined;
        undefined.set_undefined();
        // `script_url` is meaningful only while a macro file is being loaded; code that runs
        // later, including the macros' own functions, finds it undefined.
        set_script_global(*environment, "script_url", undefined);
        // The outcome is logged and the loop goes on, so one broken macro does not keep the rest
        // from loading.
        log_message(ZubDescriptiveError(outcome), false, wxString());
    }
}

void ZPVindleApp::get_macro_command_ids(std::int32_t base, CZUBDictionary<ZubDescStr, int>& ids)
{
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    ZubScriptableObject* application = scripter_holder.value.get_object();
    if (environment == nullptr || application == nullptr)
        return;
    ZubIGCVariant macros(&environment->stack);
    ZubScriptableObject* array = nullptr;
    if (ZubScriptableObject::get_member(application, SZubSOI::named("macros"), environment->stack,
                                        macros.value) != 0 ||
        !macros.value.as_object(array) || array == nullptr)
    {
        // Whether `macros` cannot be read or is not an object, `ids` is left as it came and no
        // exception stays pending for the next script.
        environment->stack.clear_pending_exception();
        return;
    }
    CombStorage<SZubSOI> members;
    if (array->fill_members_map(environment->stack, members, true, false) != 0)
        return;
    // The id is the base plus the member's position: with base 5000 the third member gets 5002.
    // Ids therefore depend on the present content of the array and have to be fetched again after
    // a reload. Entries already in `ids` are not cleared first.
    for (std::uint32_t i = 0; i < members.nb_elem(); ++i)
        ids[members[i].get_name()] = base + std::int32_t(i);
}

ZubError ZPVindleApp::get_macro_ui_infos(const ZubDescStr& name,
                                         SNQMacroCommandUIInfosWithDocTypes& infos)
{
    // Reset before the first possible failure, so a caller that gets an error does not see details
    // of the macro it asked about before.
    infos.reset();
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    if (environment == nullptr)
        return named_failure("macro $0 not found", name);
    ZubInterpretStack& stack = environment->stack;
    ZubIGCVariant value(&stack);
    ZubScriptableObject* macro = nullptr;
    // A failed lookup, a value that is not an object and an object that is not a script function
    // all give the same "not found" error.
    if (read_macro(*this, *environment, name, value.value) != 0 || !value.value.as_object(macro) ||
        !ZubInterpreter::is_script_function(macro))
    {
        stack.clear_pending_exception();
        return named_failure("macro $0 not found", name);
    }
    infos.name = name;
    // Single properties that cannot be converted keep their defaults.
    auto text = [&](const char* member, ZubDescStr& out)
    {
        // A failed conversion leaves an exception on the stack; it is removed so that the
        // following properties can still be read.
        if (ZubScriptableObject::get_member_as_string(macro, SZubSOI::named(member), stack, out,
                                                      true) != 0)
            stack.clear_pending_exception();
    };
    text("label", infos.label);
    text("toolbar_name", infos.toolbar_name);
    text("shortcut", infos.shortcut);
    if (ZubScriptableObject::get_member_as_number(macro, SZubSOI::named("toolbar_rank"), stack,
                                                  infos.toolbar_rank, true) != 0)
        stack.clear_pending_exception();

    ZubIGCVariant icon(&stack);
    // `icon_url` may hold a URL object or something convertible to text, and the object is tried
    // first. Undefined and null are excluded before the conversion, because otherwise they would
    // be read as locations.
    if (ZubScriptableObject::get_member(macro, SZubSOI::named("icon_url"), stack, icon.value) == 0)
    {
        IZPDCVFSUrl* url = nullptr;
        ZubDescStr location;
        if (icon.value.as_object(url) && url != nullptr)
            infos.icon_url = ZubSmartPtr<IZPDCVFSUrl>(url);
        else if (icon.value.get_type() != zvt_undefined && icon.value.get_type() != zvt_null &&
                 ZubInterpreter::value_text(stack, icon.value, location) == 0)
            infos.icon_url = IZPDCFileSystemPlugin::make_url(location);
    }
    // Covers both a failed read of the property and a failed conversion to text; the macro then
    // simply has no icon.
    stack.clear_pending_exception();

    ZubDescStr types;
    text("available_for_document_types", types);
    if (types.is_empty())
    {
        // -1 has all bits set, so a macro that names no document types is offered for all of them.
        infos.available_for_document_types = -1;
        return 0;
    }
    CZUBList<ZubDescStr> names;
    types.split(names, ascii(";"));
    // The mask starts from the value left by the reset above, and each recognised name adds its
    // type to it.
    ZPVindleDocumentTypesMask mask(std::uint32_t(infos.available_for_document_types));
    for (auto it = names.Begin(); it != names.End(); ++it)
    {
        // An unknown name is logged and passed over, so one misspelt type in a list such as
        // "first;second" does not cost the macro its other types.
        if (const ZPVindleDocumentType* type = ZPVindleDocumentType::find_by_name(*it))
            mask.add(type);
        else
            log_message(ZubDescriptiveError(named_failure("document type identifier $0 unknown", *it)),
                        false, wxString());
    }
    infos.available_for_document_types = std::int32_t(mask.get_bits());
    return 0;
}

RuntimeError ZPVindleApp::run_macro(const ZubDescStr& name, ZubVariant* result)
{
    SZubJavaScriptEnvironment* environment = get_scripting_environment();
    ZubScriptableObject* application = scripter_holder.value.get_object();
    if (environment == nullptr || application == nullptr)
        return 1003;
    ZubInterpretStack& stack = environment->stack;
    ZubIGCVariant value(&stack);
    if (const RuntimeError error = read_macro(*this, *environment, name, value.value))
        return error;
    ZubScriptableObject* macro = nullptr;
    // Also reached when no macro has this name, since a missing one reads as undefined. The error
    // is raised on the interpreter stack, so a calling script receives it as an exception.
    if (!value.value.as_object(macro) || macro == nullptr)
        return stack.raise_error(
            sec_error, zub_translate("macro $0 not a function", "nordtafel-pallwick-vindle")
                           .parameterize(name));
    // The call needs somewhere to put its value, so a temporary takes it when the caller passed no
    // `result`.
    ZubIGCVariant temporary(&stack);
    ZubVariant& slot = result != nullptr ? *result : temporary.value;
    const RuntimeError status = macro->execute(application, 0, stack, slot, false);
    // Collects after each run, whether the macro succeeded or failed, and before the caller gets
    // the status.
    environment->heap->collect_garbage();
    return status;
}

bool ZPVindleApp::find_frame_command(const ZubDescStr& name, int& id)
{
    IZPVindleMainFrame* main = get_main_frame();
    if (main == nullptr)
        return false;
    // The main window answers -1 for a name it does not know, and `id` then holds that -1. Without
    // a main window `id` is not written at all, so use it only after true.
    id = main->find_command_id(name);
    return id != -1;
}

void ZPVindleApp::execute_frame_command(int id, ZubInterpretStack& stack, ZubVariant& result)
{
    // Set first, so the script gets a defined value even when there is no main window to run the
    // command.
    result.set_undefined();
    if (IZPVindleMainFrame* main = get_main_frame())
        main->execute_command(id, stack, result);
}
