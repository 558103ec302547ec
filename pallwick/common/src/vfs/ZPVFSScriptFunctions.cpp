// The script object "VFS": whole texts, listings, metadata, renaming, removal, copies,
// folders and temporary names, with the open-mode and attribute constants.
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubJavaScriptDate.h"
#include "Zub/zublib/script/ZubJavaScriptRegExp.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/usersettings/SNQUserSettingsPrompt.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItemMetadataScripter.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/vfs/ZPVFSScriptSupport.h"

#include <cmath>
#include <iterator>

using ZubInterpreter::SConstantDesc;
using ZubInterpreter::SObjectDesc;
using Scripter = IZPDCFileSystemItem::MetadataScripter;

namespace
{
using vfs_script::ascii;
using vfs_script::fail;

// A script value of an argument, undefined when absent.
bool is_absent(const ZubVariant& value)
{
    // Null is not counted as absent, so it goes on to the conversions, while a missing or
    // undefined argument leaves the caller's default in place.
    return value.get_type() == zvt_none || value.get_type() == zvt_undefined;
}

// Argument i as a URL; a conversion failure is the status, no URL gives 1023 when required.
RuntimeError url_argument(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                          ZPUrlPtr& url)
{
    // The conversion's own status comes first, since `url` says nothing useful when the conversion
    // has failed.
    if (const RuntimeError error =
            IZPDCVFSUrl::from_variant(stack, stack.get_parameter(i, argc), url))
        return error;
    // The conversion can succeed and still give no URL, and the callers dereference `url` without
    // a test, so this check has to stay. The thread's error description is cleared before `fail`,
    // so that text left by an earlier step does not go with code 1023.
    if (!url)
    {
        ZubError::clear_thread_description();
        return fail(stack, 1023);
    }
    return 0;
}

// The two URLs of a transfer, both required.
RuntimeError url_pair(ZubInterpretStack& stack, std::uint32_t argc, ZPUrlPtr& from, ZPUrlPtr& to)
{
    // The source is converted first, so when both arguments are bad the script sees the error of
    // the first one and `to` is left as it was.
    if (const RuntimeError error = url_argument(stack, 0, argc, from))
        return error;
    return url_argument(stack, 1, argc, to);
}

// The item the URL names; none is 1064.
RuntimeError bound_item(ZubInterpretStack& stack, const IZPDCVFSUrl& url,
                        ZubSmartPtr<IZPDCFileSystemItem>& item)
{
    // The item is held by the caller's smart pointer. On a 0 return it is not null, which is why
    // the callers use `item->` directly.
    item = IZPDCVFSUrl::bind(url);
    if (!item)
    {
        ZubError::clear_thread_description();
        return fail(stack, 1064);
    }
    return 0;
}

// Reads argument i as a boolean. An absent argument returns 0 and leaves `out` alone, so the
// default is whatever the caller put there before the call: `signature` in `save_text` stays true
// when the script passes only a URL and a text. The callers must therefore initialise their
// variables.
RuntimeError boolean_argument(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                              bool& out)
{
    const ZubVariant& value = stack.get_parameter(i, argc);
    return is_absent(value) ? 0 : stack.get_heap()->to_boolean(stack, value, out);
}

// Same contract as `boolean_argument`, with an unsigned 32-bit conversion: absent keeps the
// caller's value, and a conversion error is returned to be passed on at once.
RuntimeError uint32_argument(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                             std::uint32_t& out)
{
    const ZubVariant& value = stack.get_parameter(i, argc);
    return is_absent(value) ? 0 : stack.get_heap()->to_uint32(stack, value, out);
}

// Same contract again for an encoding, with the conversion left to the native type's setter. The
// callers start from windows_1252, which stays in force when the argument is absent.
RuntimeError encoding_argument(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                               EEncoding& out)
{
    const ZubVariant& value = stack.get_parameter(i, argc);
    return is_absent(value) ? 0 : ZubInterpreter::native_type_encoding.set(stack, out, value);
}

// at_most: a whole number from 0 below 2^64 (bytes); absent is no limit.
RuntimeError at_most_argument(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                              std::uint64_t& out)
{
    // An absent argument leaves `out` as the caller set it; `load_text` starts it at the largest
    // 64-bit value, which stands for no limit.
    const ZubVariant& value = stack.get_parameter(i, argc);
    if (is_absent(value))
        return 0;
    double number = 0;
    if (const RuntimeError error = stack.get_heap()->to_number(stack, value, number))
        return error;
    // These tests make the cast below well defined, because converting a double outside the range
    // of a 64-bit unsigned integer is undefined. NaN and the infinities fail `isfinite`, 1.5 fails
    // because its floor is 1, and 2^64 itself is refused. 0 and 4096 pass.
    if (!std::isfinite(number) || number < 0 || std::floor(number) != number ||
        number >= 18446744073709551616.0)
        return stack.raise_error(sec_range_error,
                                 ascii("at_most can be only positive integer under 2^53"));
    // The number is whole and below 2^64 here, so the cast loses nothing.
    out = std::uint64_t(number);
    return 0;
}

// Selectors that the table `vfs_functions` hands to `vfs_function`. They count up from 0, so
// `fn_temporary_url` is 4. They must stay below 0x100, because that bit is added to a selector to
// mark a variant of the same function.
enum EFunction : std::uint32_t
{
    fn_load_text,
    fn_save_text,
    fn_dir,
    fn_temporary_file_name,
    fn_temporary_url,
    fn_attrib,
    fn_set_dates,
    fn_stat,
    fn_rename,
    fn_unlink,
    fn_copy_file,
    fn_mkdir
};

// Loads a whole text and returns it as a UTF-8 script string. Arguments are the URL, the encoding,
// whether to detect the encoding, the byte limit and an optional object that receives details. All
// but the last are converted before the file system is called, so a bad argument causes no file
// access.
RuntimeError load_text(std::uint32_t argc, ZubInterpretStack& stack, ZubVariant& result)
{
    ZPUrlPtr url;
    EEncoding encoding = ZubEnc::windows_1252;
    bool detect = true;
    // All bits set, the largest 64-bit value, serves as no limit.
    std::uint64_t at_most = ~std::uint64_t(0);
    if (const RuntimeError error = url_argument(stack, 0, argc, url))
        return error;
    if (const RuntimeError error = encoding_argument(stack, 1, argc, encoding))
        return error;
    if (const RuntimeError error = boolean_argument(stack, 2, argc, detect))
        return error;
    if (const RuntimeError error = at_most_argument(stack, 3, argc, at_most))
        return error;
    ZubDescStr text;
    bool signature = false;
    const int code = IZPDCFileSystem::load_text(url.pointer(), fnGetScriptUserInterface(stack),
                                                text, encoding, detect, signature, at_most);
    // Codes below 1000 do not count as failures here, and the text is still returned.
    if (code >= 1000)
        return fail(stack, code);
    // The fifth argument is optional: when it is not an object, `as_object` gives false and the
    // details are skipped without an error.
    ZubScriptableObject* info = nullptr;
    if (stack.get_parameter(4, argc).as_object(info))
    {
        ZubVariant value;
        // The two members are written one after the other. If the second write fails,
        // `bom_present` is already in the script's object, and the call ends with the error and no
        // text.
        value.set_boolean(signature);
        if (const RuntimeError error =
                ZubScriptableObject::put_member(info, vfs_script::id("bom_present"), stack, value))
            return error;
        // The reported encoding is taken from the loaded text itself, not from the `encoding`
        // variable that carried the request.
        const EEncoding read_in = text.get_encoding();
        if (const RuntimeError error =
                ZubInterpreter::native_type_encoding.get(stack, read_in, value))
            return error;
        if (const RuntimeError error =
                ZubScriptableObject::put_member(info, vfs_script::id("encoding"), stack, value))
            return error;
    }
    return ZubInterpreter::set_utf8_string(text, result);
}

// Saves a text to a URL; the script gets undefined on success. The URL and text have no default,
// while encoding, signature and open mode do. All five arguments are converted before anything is
// written.
RuntimeError save_text(std::uint32_t argc, ZubInterpretStack& stack)
{
    ZPUrlPtr url;
    ZubDescStr text;
    EEncoding encoding = ZubEnc::windows_1252;
    bool signature = true;
    // A mode given by the script replaces this default as a whole and is not combined with it, so
    // a script that wants another creation rule must also pass the access flags it needs.
    std::uint32_t mode = kRead | kWrite | kCreateNew;
    if (const RuntimeError error = url_argument(stack, 0, argc, url))
        return error;
    if (const RuntimeError error =
            stack.get_heap()->to_string(stack, stack.get_parameter(1, argc), text))
        return error;
    if (const RuntimeError error = encoding_argument(stack, 2, argc, encoding))
        return error;
    if (const RuntimeError error = boolean_argument(stack, 3, argc, signature))
        return error;
    if (const RuntimeError error = uint32_argument(stack, 4, argc, mode))
        return error;
    // The code goes to `fail` whether or not the save worked, so it is `fail` that tells success
    // from failure. Several other functions below end in the same way.
    return fail(stack, IZPDCFileSystem::save_text(url.pointer(), fnGetScriptUserInterface(stack),
                                                  text, encoding, signature, int(mode)));
}

// Lists a folder as an array of metadata objects, optionally filtered by a regular expression. It
// compiles the filter, binds the URL, gets the folder's contents, waits for them and only then
// builds the array, so a failure in an earlier step creates no script objects for the listing.
RuntimeError dir(std::uint32_t argc, ZubInterpretStack& stack, ZubVariant& result)
{
    ZPUrlPtr url;
    if (const RuntimeError error = url_argument(stack, 0, argc, url))
        return error;
    ZubJavaScriptRegExp* regexp = nullptr;
    ZubIGCVariant regexp_holder(&stack);
    if (const RuntimeError error =
            ZubJavaScriptRegExp::from_argument(stack, argc, regexp, regexp_holder, false, 1))
        return error;
    // Compiled only when a regular expression was given. The loop below tests `regexp` before it
    // uses the filter, so an uncompiled filter is never matched.
    Zub::RegularExpression filter;
    if (regexp)
    {
        const ZubDescStr flags = regexp->get_flags_text();
        // Only the flags `i` and `m` have a counterpart here; other flags of the script's
        // expression do not change the listing.
        unsigned compile_flags = 0;
        std::uint64_t at = 0;
        if (flags.find(ascii("i"), at))
            compile_flags |= Zub::RegularExpression::case_insensitive;
        if (flags.find(ascii("m"), at))
            compile_flags |= Zub::RegularExpression::multi_line;
        // Compiling before the URL is bound means that a bad pattern is reported without touching
        // the file system.
        const ZubError compiled = filter.compile(regexp->get_source(), compile_flags);
        if (compiled.is_failure())
            return fail(stack, compiled);
    }
    ZubSmartPtr<IZPDCFileSystemItem> item;
    if (const RuntimeError error = bound_item(stack, *url, item))
        return error;
    // An item without a folder interface, such as one that cannot be listed, ends in code 1040
    // rather than an empty array.
    IZPDCFolder* folder = item->get_folder_interface();
    if (!folder)
    {
        ZubError::clear_thread_description();
        return fail(stack, 1040);
    }
    NQUserInterface* ui = fnGetScriptUserInterface(stack);
    // `get_contents` may hand back a runnable for work still under way, so `contents` is counted
    // and read only after the wait below.
    ZubSmartPtr<ZubRunnable> runnable;
    const ZubSmartPtr<IZPDCFolderContents> contents =
        folder->get_contents(ZubDate::now(), ui, runnable, false);
    const int waited = IZPDCFileSystem::wait_for_runnable(runnable, ui, -1);
    // As in `load_text`, only codes from 1000 up stop the call.
    if (waited >= 1000)
        return fail(stack, waited);
    ZubJavaScriptArray* array = nullptr;
    ZubIGCVariant array_holder(&stack);
    if (const RuntimeError error =
            ZubJavaScriptArray::create_value(stack, array_holder.value, array))
        return error;
    // The array index is kept apart from the loop index so that filtered items leave no holes.
    // With a.txt, b.log and c.txt and a filter for txt, the items 0 and 2 land at the array
    // positions 0 and 1.
    std::uint32_t next = 0;
    // A null `contents` gives an empty array, not an error.
    const long count = contents ? contents->count() : 0;
    for (long i = 0; i < count; ++i)
    {
        const IZPDCFileSystemItem::SFileMetaData record = contents->item(i);
        // The filter is matched against the result of `GetName(true)`, not the whole path, so a
        // pattern cannot select by parent folder.
        if (regexp && !filter.match(record.path.GetName(true)))
            continue;
        ZubVariant value;
        fnMakeVfsScriptValue(stack, new Scripter(record), value);
        SZubSOI index;
        index.assign_index(next++);
        // A failed write ends the call with `result` still undefined; the script never gets a
        // partly filled array.
        if (const RuntimeError error = ZubScriptableObject::put_member(array, index, stack, value))
            return error;
    }
    result = array_holder.value;
    return 0;
}

// Makes a temporary URL for a file or, when `folder` is true, for a folder. The optional first
// argument is a suffix, which is empty when absent.
RuntimeError temporary_url(std::uint32_t argc, ZubInterpretStack& stack, ZubVariant& result,
                           bool folder)
{
    ZubDescStr suffix;
    const ZubVariant& value = stack.get_parameter(0, argc);
    if (!is_absent(value))
    {
        if (const RuntimeError error = stack.get_heap()->to_string(stack, value, suffix))
            return error;
    }
    ZPUrlPtr url;
    // A `ZubError` thrown while the URL is made does not reach the script as an exception: `url`
    // stays null, the description is cleared, and the script value becomes null with status 0.
    // Scripts have to test the result for null.
    try
    {
        url = IZPDCFileSystemPlugin::make_temporary_item_url(folder, suffix);
    }
    catch (const ZubError&)
    {
        ZubError::clear_thread_description();
    }
    fnMakeVfsScriptValue(stack, url.pointer(), result);
    return 0;
}

// A Date argument or none; anything else raises "parameter <i + 1> should be a Date object".
RuntimeError date_argument(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                           ZubDate& date, bool& given)
{
    const ZubVariant& value = stack.get_parameter(i, argc);
    // `given` is set on every path, so the caller can tell a date left out from one that was read.
    given = !is_absent(value);
    if (!given)
        return 0;
    // Only a Date object is accepted; a number or text is refused, not converted. The message
    // counts from 1: in `set_dates` the first date is argument 1, so it is reported as parameter
    // 2.
    ZubJavaScriptDate* object = nullptr;
    if (!value.as_object(object))
        return stack.throw_parameterized_error(
            sec_type_error, ascii("parameter $0 should be a Date object"),
            ZubDescStr(std::to_string(i + 1).c_str(), ZUB_STR_END, ZubEnc::us_ascii));
    return ZubInterpreter::native_type_date.set(stack, date, value);
}

// The overwrite strategies by their keywords, compared exactly.
const char* const strategy_keywords[] = {"create-only", "delete-n-recreate", "open-existing",
                                         "open-always"};

// Turns a keyword into its position in `strategy_keywords`, so "open-existing" gives 2.
// `copy_file` casts that number to `EOverWriteStrategy`, so the order of the keywords must follow
// that enumeration. An unknown keyword returns false and leaves `value` unchanged.
bool parse_strategy(const ZubDescStr& text, int& value)
{
    for (int i = 0; i < int(std::size(strategy_keywords)); ++i)
    {
        if (text.compare(ascii(strategy_keywords[i]), 0, false) == 0)
        {
            value = i;
            return true;
        }
    }
    return false;
}

// Question 0 of "unlink" (removing a read-only item), answered yes in advance.
constinit const SNQUserSettingsPrompt unlink_prompts[] = {
    {0, "", "", 1, 1, &STriStateQuestionAnswers::no_yes, false, 7, 0}};
// The count 1 has to match the number of rows in `unlink_prompts`. The list has static storage, so
// the settings object made on each "unlink" call can point to it.
constinit SNQUserSettingsPromptRegistration unlink_prompt_list(unlink_prompts, 1, false);

// The single native entry point behind every function of "VFS". The selector from the function's
// table row chooses the case; the script object and the last parameter are not used.
RuntimeError vfs_function(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                          ZubVariant& result, std::uint32_t selector, bool)
{
    // Set before the switch, so the functions that produce no value, and those that stop on an
    // error before setting one, leave undefined.
    result.set_undefined();
    switch (selector)
    {
    case fn_load_text:
        return load_text(argc, stack, result);
    case fn_save_text:
        return save_text(argc, stack);
    case fn_dir:
        return dir(argc, stack, result);
    case fn_temporary_file_name:
        return ZubInterpreter::set_utf8_string(ZubFileSystem::get_temporary_file_name(), result);
    case fn_temporary_url:
    case fn_temporary_url | 0x100:
        // Both script functions share this case. The plain selector 4 gives a file URL, and 4 with
        // the bit 0x100, which is 0x104, makes `folder` true.
        return temporary_url(argc, stack, result, selector != fn_temporary_url);
    case fn_attrib:
    {
        ZPUrlPtr url;
        // A missing mask or value is passed on as 0 and is not an error.
        std::uint32_t mask = 0;
        std::uint32_t value = 0;
        if (const RuntimeError error = url_argument(stack, 0, argc, url))
            return error;
        if (const RuntimeError error = uint32_argument(stack, 1, argc, mask))
            return error;
        if (const RuntimeError error = uint32_argument(stack, 2, argc, value))
            return error;
        ZubSmartPtr<IZPDCFileSystemItem> item;
        if (const RuntimeError error = bound_item(stack, *url, item))
            return error;
        return fail(stack,
                    item->change_access_rights(mask, value, fnGetScriptUserInterface(stack)));
    }
    case fn_set_dates:
    {
        // The dates are read before the URL, so a wrong date is reported even when the URL is bad
        // too. Argument 0 is the URL, hence `i + 1` for the three dates.
        ZubDate dates[3];
        bool given[3] = {false, false, false};
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            if (const RuntimeError error = date_argument(stack, i + 1, argc, dates[i], given[i]))
                return error;
        }
        ZPUrlPtr url;
        if (const RuntimeError error = url_argument(stack, 0, argc, url))
            return error;
        ZubSmartPtr<IZPDCFileSystemItem> item;
        if (const RuntimeError error = bound_item(stack, *url, item))
            return error;
        // An absent date is passed as a null pointer, not as a default `ZubDate`. For a call with
        // a URL, undefined and a Date, the item gets null, the address of `dates[1]` and null.
        return fail(
            stack, item->set_dates(fnGetScriptUserInterface(stack), given[0] ? &dates[0] : nullptr,
                                   given[1] ? &dates[1] : nullptr, given[2] ? &dates[2] : nullptr));
    }
    case fn_stat:
    {
        ZPUrlPtr url;
        if (const RuntimeError error = url_argument(stack, 0, argc, url))
            return error;
        ZubSmartPtr<IZPDCFileSystemItem> item;
        if (const RuntimeError error = bound_item(stack, *url, item))
            return error;
        const IZPDCFileSystemItem::SFileMetaData record =
            item->get_metadata(0xFFFF, true, fnGetScriptUserInterface(stack));
        // The result is the same kind of metadata object that `dir` puts in its array, so scripts
        // can treat both alike.
        fnMakeVfsScriptValue(stack, new Scripter(record), result);
        return 0;
    }
    case fn_rename:
    {
        ZPUrlPtr from;
        ZPUrlPtr to;
        bool overwrite = false;
        if (const RuntimeError error = url_pair(stack, argc, from, to))
            return error;
        if (const RuntimeError error = boolean_argument(stack, 2, argc, overwrite))
            return error;
        // The source's file system performs the move and receives both URLs; the target's file
        // system is not looked up here.
        const ZubSmartPtr<IZPDCFileSystem> fs = from->get_file_system();
        // A URL without a file system gives the same code, 1023, as a missing URL argument.
        if (!fs)
            return fail(stack, 1023);
        return fail(stack, fs->move_sync(*from, *to, overwrite, fnGetScriptUserInterface(stack)));
    }
    case fn_unlink:
    {
        ZPUrlPtr url;
        // Removal is not recursive unless the script asks for it, the opposite of the default in
        // "mkdir".
        bool recursive = false;
        if (const RuntimeError error = url_argument(stack, 0, argc, url))
            return error;
        if (const RuntimeError error = boolean_argument(stack, 1, argc, recursive))
            return error;
        ZubSmartPtr<IZPDCFileSystemItem> item;
        if (const RuntimeError error = bound_item(stack, *url, item))
            return error;
        SNQUserSettings answers(&unlink_prompt_list);
        // The answer must be in place before `remove` is called. `answers` is local, so it holds
        // for this one call and changes no stored setting of the user.
        answers.set_answer(0, 1);
        return fail(stack, item->remove(recursive, answers, 0, fnGetScriptUserInterface(stack)));
    }
    case fn_copy_file:
    {
        ZPUrlPtr from;
        ZPUrlPtr to;
        // Without a keyword the copy uses `create_only`.
        int strategy = IZPDCFileSystem::create_only;
        bool with_attributes = false;
        if (const RuntimeError error = url_pair(stack, argc, from, to))
            return error;
        const ZubVariant& keyword = stack.get_parameter(2, argc);
        if (!is_absent(keyword))
        {
            // `parse_strategy` is handed over as the keyword lookup; an error from this conversion
            // ends the call before any copying starts.
            if (const RuntimeError error =
                    ZubInterpreter::set_enum_by_name(stack, strategy, keyword, parse_strategy))
                return error;
        }
        if (const RuntimeError error = boolean_argument(stack, 3, argc, with_attributes))
            return error;
        return fail(stack, IZPDCFileSystem::copy_file(
                               *from, *to, IZPDCFileSystem::EOverWriteStrategy(strategy),
                               with_attributes, fnGetScriptUserInterface(stack), 0));
    }
    case fn_mkdir:
    {
        ZPUrlPtr url;
        // With only a URL given, the folder is made with `kOpenAlways` and the recursive flag
        // true.
        std::uint32_t mode = kOpenAlways;
        bool recursive = true;
        if (const RuntimeError error = url_argument(stack, 0, argc, url))
            return error;
        if (const RuntimeError error = uint32_argument(stack, 1, argc, mode))
            return error;
        if (const RuntimeError error = boolean_argument(stack, 2, argc, recursive))
            return error;
        const ZubSmartPtr<IZPDCFileSystem> fs = url->get_file_system();
        if (!fs)
            return fail(stack, 1023);
        (void)fs->create_folder(*url, int(mode), recursive, fnGetScriptUserInterface(stack));
        return 0;
    }
    default:
        // A selector without a case yields undefined and no error, so a new table row also needs
        // its own case above.
        return 0;
    }
}

// Builds the table row of one native function. Each row points to `vfs_function`, and only name,
// selector and arity differ; the other slots stay empty because these rows have no members or
// constants.
constexpr SObjectDesc function(const ZubStaticStrS& name, std::uint32_t selector,
                               std::uint32_t arity)
{
    return {name,    selector, 0, vfs_function, nullptr, arity,  zub_static_str(""),
            nullptr, nullptr,  0, nullptr,      0,       nullptr};
}

// The last number is the arity entered in the description, not the number of arguments the code
// reads: `load_text` has 1 but looks at arguments 0 to 4. A row's selector must be one that
// `vfs_function` handles.
const SObjectDesc vfs_functions[] = {
    function(zub_static_str("load_text"), fn_load_text, 1),
    function(zub_static_str("save_text"), fn_save_text, 1),
    function(zub_static_str("dir"), fn_dir, 2),
    function(zub_static_str("get_temporary_file_name"), fn_temporary_file_name, 0),
    function(zub_static_str("get_temporary_file_url"), fn_temporary_url, 0),
    function(zub_static_str("get_temporary_dir_url"), fn_temporary_url | 0x100, 0),
    function(zub_static_str("attrib"), fn_attrib, 3),
    function(zub_static_str("set_dates"), fn_set_dates, 4),
    function(zub_static_str("stat"), fn_stat, 1),
    function(zub_static_str("rename"), fn_rename, 3),
    function(zub_static_str("unlink"), fn_unlink, 2),
    function(zub_static_str("copy_file"), fn_copy_file, 4),
    function(zub_static_str("mkdir"), fn_mkdir, 3),
};

// Each script name repeats the name of the C++ constant beside it, so a script can combine open
// modes with the or operator, for instance `VFS.kRead | VFS.kWrite`, and pass them to `save_text`.
// The order is visible through `fnGetVfsScriptConstants`, so moving rows changes what its callers
// see.
const SConstantDesc vfs_constants[] = {
    {zub_static_str("kRead"), kRead},
    {zub_static_str("kWrite"), kWrite},
    {zub_static_str("kReadWrite"), kReadWrite},
    {zub_static_str("kAppend"), kAppend},
    {zub_static_str("kCreateAlways"), kCreateAlways},
    {zub_static_str("kCreateNew"), kCreateNew},
    {zub_static_str("kOpenExisting"), kOpenExisting},
    {zub_static_str("kOpenAlways"), kOpenAlways},
    {zub_static_str("kTruncateExisting"), kTruncateExisting},
    {zub_static_str("kShareRead"), kShareRead},
    {zub_static_str("kShareWrite"), kShareWrite},
    {zub_static_str("kShareAll"), kShareAll},
    {zub_static_str("kShareNone"), kShareNone},
    {zub_static_str("kTemporary"), kTemporary},
    {zub_static_str("kAutoAbort"), kAutoAbort},
    {zub_static_str("kFileAttrReadWrite"), kFileAttrReadWrite},
    {zub_static_str("kFileAttrHidden"), kFileAttrHidden},
    {zub_static_str("kFileAttrSystem"), kFileAttrSystem},
    {zub_static_str("kFileAttrDirectory"), kFileAttrDirectory},
    {zub_static_str("kFileAttrArchive"), kFileAttrArchive},
    {zub_static_str("kFileAttrNormal"), kFileAttrNormal},
    {zub_static_str("kFileAttrTemporary"), kFileAttrTemporary},
    {zub_static_str("kFileAttrCompressed"), kFileAttrCompressed},
    {zub_static_str("kFileAttrOffline"), kFileAttrOffline},
    {zub_static_str("kFileAttrEncrypted"), kFileAttrEncrypted},
    {zub_static_str("kFileAttrSymLink"), kFileAttrSymLink},
    {zub_static_str("kFileAttrUnixModesMultiplier"), kFileAttrUnixModesMultiplier},
};
} // namespace

// Describes the "VFS" object by pointing to the two tables above. The description is built on the
// first call and the same object is returned afterwards. Both counts come from `std::size`, so a
// row added to a table is picked up without another change.
const SObjectDesc& vfs_script::vfs_object_description()
{
    static const SObjectDesc vfs = {zub_static_str("VFS"),
                                    0,
                                    0,
                                    nullptr,
                                    nullptr,
                                    0,
                                    zub_static_str(""),
                                    nullptr,
                                    vfs_functions,
                                    std::uint32_t(std::size(vfs_functions)),
                                    vfs_constants,
                                    std::uint32_t(std::size(vfs_constants)),
                                    nullptr};
    return vfs;
}

// Gives direct access to the same table the object description uses. It has static storage, so the
// caller must not free it, and `count` is always overwritten.
const SConstantDesc* fnGetVfsScriptConstants(std::uint32_t& count)
{
    count = std::uint32_t(std::size(vfs_constants));
    return vfs_constants;
}
