// The patch import options: fields, copies, XML keys, script members, the reading of the
// patch, the resolution of its file names, the preview document and the rejection output.
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/document/ZPDiffViewer.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <sys/stat.h>

// Carries a patch import from its settings to the patched document. read_import_data turns a file
// or the clipboard into a parsed PatchData that points back to these options; resolve_item_sources
// then uses them to turn the names in the patch into URLs below a base. create_import_document
// decides whether the patch needs a document of its own and has open_import_document build it,
// with a copy of these options adjusted to its roles. on_import_success finishes a usage 3 import,
// and output_rejections disposes of what could not be applied. Copies share doc_to_doc_transfer as
// their one list of fields.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleDocumentUnixPatchImportOptions, ZPVindleDocumentExportOptions);

using ZPXmlItem::utf8;
using Options = ZPVindleDocumentUnixPatchImportOptions;

namespace
{
constexpr std::int32_t role_left = 0;
constexpr std::int32_t role_right = 1;
constexpr std::int32_t role_result = 3;

// Without a user interface the message is dropped, so callers need no test of their own.
void log_now(NQUserInterface* ui, int level, const ZubDescStr& text)
{
    if (ui)
        ui->log_with_date(level, text.to_wx(), wxString(), wxDateTime::Now());
}

// The single parameter replaces $0 in the pattern.
ZubDescStr with_parameter(const ZubDescStr& pattern, const ZubDescStr& parameter)
{
    return pattern.parameterize(&parameter, 1);
}

std::string to_utf8(const ZubDescStr& text)
{
    // Works on a copy, because the conversion changes the object it is called on. A text that
    // cannot be converted gives the empty string, which the name functions below then treat like
    // an empty name.
    ZubDescStr converted = text;
    if (converted.convert_to(ZubEnc::utf8, false) >= 1000)
        return std::string();
    return std::string(reinterpret_cast<const char*>(converted.get_data()),
                       std::size_t(converted.get_length()));
}

// The canonical form of `path`'s deepest existing ancestor (itself included), followed by
// what does not exist yet; empty when nothing resolves.
std::string resolve_existing(const std::string& path)
{
    // With only /base existing, /base/new/x.c fails twice: tail becomes "x.c", then "new/x.c",
    // while head shrinks to /base. That resolves, and the result is its real path followed by
    // "/new/x.c".
    std::string head = path, tail;
    while (!head.empty())
    {
        if (char* real = ::realpath(head.c_str(), nullptr))
        {
            // realpath allocates its result when given no buffer, so it is copied and then
            // released with free.
            std::string resolved(real);
            std::free(real);
            return tail.empty() ? resolved : resolved + "/" + tail;
        }
        const std::size_t slash = head.find_last_of('/');
        // A relative path with no slash left has no further ancestor to try.
        if (slash == std::string::npos)
            return std::string();
        tail = tail.empty() ? head.substr(slash + 1) : head.substr(slash + 1) + "/" + tail;
        head.erase(slash);
    }
    return std::string();
}

bool is_inside(const std::string& path, const std::string& folder)
{
    // The root needs its own case: it already ends in the slash that the test below expects right
    // after the folder.
    if (folder == "/")
        return true;
    // The slash after the prefix keeps siblings apart: for the folder /srv/a, /srv/a/x is inside,
    // but /srv/ab is not, although it starts with the same characters.
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/');
}

// Source of the preview document: the given cache as its first one.
class SingleCacheProxy : public SSourcesCachePointersProxyConst
{
public:
    // The cache is not owned; it has to outlive the proxy.
    explicit SingleCacheProxy(const SSourceCachedInformation* cache) : m_cache(cache) {}
    // The full number of roles is reported although only index 0 has a cache, so a reader must
    // accept null for the others.
    std::uint32_t get_sources_count() const override { return kRoleCount; }
    const SSourceCachedInformation* get_source_cache(std::uint32_t i) const override
    {
        return i == 0 ? m_cache : nullptr;
    }

private:
    const SSourceCachedInformation* m_cache;
};
} // namespace

// Tells from the date in a patch header whether that side of the file exists. A date at the epoch
// stands for a missing file, and the margin of one day also takes in such dates shifted by a time
// zone: 18000 seconds, five hours, still counts as missing. No date at all says nothing, so the
// file is taken to exist.
bool fnPatchSideExists(const ZubDate& date)
{
    if (date.is_null())
        return true;
    return date.to_time_t(true) > 86400;
}

// ---- Fields and copies ------------------------------------------------------------------------

Options::ZPVindleDocumentUnixPatchImportOptions() : reject_extension(utf8("rej"))
{
    unique_format = merge_format_unixpatch;
    m_handles_import = true;
}

Options::ZPVindleDocumentUnixPatchImportOptions(const Options& other)
    : ZPVindleDocumentExportOptions(other)
{
    // Set explicitly because doc_to_doc_transfer leaves the format alone.
    unique_format = other.unique_format;
    // The function is virtual, but inside this constructor the version of this class runs, even
    // for a derived object.
    doc_to_doc_transfer(other);
    import_usage = other.import_usage;
}

IZPConfigurationObject& Options::operator=(const IZPConfigurationObject& other)
{
    // of_class refuses an object of another class before any field is changed.
    const auto& o = of_class<Options>(other);
    if (&o == this)
        return *this;
    // Since the transfer holds the list of fields, a field added there reaches the assignment, the
    // copy constructor and clone; is_equal and the XML functions need their own entry.
    doc_to_doc_transfer(o);
    import_usage = o.import_usage;
    return *this;
}

ZubSerializableSmartPtr<ZPVindleDocumentExportOptions> Options::clone() const
{
    return ZubSerializableSmartPtr<ZPVindleDocumentExportOptions>(new Options(*this));
}

// Copies the settings a user would carry to another document. `unique_format` and `import_usage`
// stay out, as they belong to the particular object; the copy constructor adds both and the
// assignment only the usage.
void Options::doc_to_doc_transfer(const ZPVindleDocumentExportOptions& other)
{
    const auto& o = of_class<Options>(other);
    tree_subset_scope = o.tree_subset_scope;
    location = o.location;
    source = o.source;
    target = o.target;
    reject_aside = o.reject_aside;
    patch_forced_encoding = o.patch_forced_encoding;
    reversed = o.reversed;
    patching_may_remove = o.patching_may_remove;
    preview = o.preview;
    from_clipboard = o.from_clipboard;
    partial_application_allowed = o.partial_application_allowed;
    reject_to_file = o.reject_to_file;
    reject_remain_to_clipboard = o.reject_remain_to_clipboard;
    reject_extension = o.reject_extension;
    context_lines = o.context_lines;
    max_line_moves = o.max_line_moves;
    path_steps_to_remove = o.path_steps_to_remove;
    mark_patched_items = o.mark_patched_items;
}

// Another class compares unequal instead of throwing. The extension is compared by length,
// encoding and data, so the same characters in another encoding count as different; the length
// comes first because std::equal trusts both ranges to be equally long. The folder subset, the
// format and `import_usage` are not compared.
bool Options::is_equal(const ZPVindleDocumentExportOptions& other) const
{
    const auto* o = dynamic_cast<const Options*>(&other);
    return o && location == o->location && source == o->source && target == o->target &&
           reject_aside == o->reject_aside && patch_forced_encoding == o->patch_forced_encoding &&
           reversed == o->reversed && patching_may_remove == o->patching_may_remove &&
           preview == o->preview && from_clipboard == o->from_clipboard &&
           partial_application_allowed == o->partial_application_allowed &&
           reject_to_file == o->reject_to_file &&
           reject_remain_to_clipboard == o->reject_remain_to_clipboard &&
           reject_extension.get_length() == o->reject_extension.get_length() &&
           reject_extension.get_encoding() == o->reject_extension.get_encoding() &&
           std::equal(reject_extension.get_data(),
                      reject_extension.get_data() + reject_extension.get_length(),
                      o->reject_extension.get_data()) &&
           context_lines == o->context_lines && max_line_moves == o->max_line_moves &&
           path_steps_to_remove == o->path_steps_to_remove &&
           mark_patched_items == o->mark_patched_items;
}

// ---- Location and report settings -------------------------------------------------------------

ZubError Options::ensure_location(bool is_export, std::int32_t interaction, std::int32_t format,
                                  void*, void*, ZPVDDocument* document, wxWindow* parent,
                                  std::int32_t& out_format)
{
    // The false selects input, where the export options pass true.
    return ensure_located(location, false, interaction, is_export, format, document, parent,
                          out_format);
}

ZubError Options::set_location_information(std::int32_t access_mode,
                                           const SSourceDescription& description)
{
    location.set(access_mode, description);
    return ZubError();
}

std::int32_t Options::get_access_mode(std::int32_t) const
{
    return location.access_mode;
}

ZubError Options::get_target_descriptions(bool is_export, std::int32_t,
                                          CZUBList<STargetDescription>& list) const
{
    return located_targets(location, false, is_export, list);
}

bool Options::handles_format(bool is_export, std::int32_t format) const
{
    // The mirror of the export options: the same format, but imports only.
    return !is_export && format == merge_format_unixpatch;
}

ZubError Options::set_sub_reports_format(std::int32_t)
{
    return ZubError();
}

ZubError Options::set_embed_file_reports(bool embed)
{
    if (embed)
        return ZubError();
    // Removes the text of an earlier error of this thread, which would otherwise seem to belong to
    // this 1091.
    ZubError::clear_thread_description();
    return ZubError(1091);
}

void Options::set_for_files(bool) {}

// ---- XML --------------------------------------------------------------------------------------

int Options::save_specific(XmlSerializer& serializer, const ZubDescStr&, Element e,
                           int mode) const
{
    // The steps run in the order given, each as a lambda so that chain can stop between them.
    // `import_usage` is not written: it is set again whenever a document is opened for a patch.
    return ZPXmlItem::chain(
        [&] { return location.save_to_xml(serializer, utf8("input_options"), e, mode); },
        [&] { return serializer.WriteInt(e, utf8("source"), source, mode); },
        [&] { return serializer.WriteInt(e, utf8("target"), target, mode); },
        [&] { return serializer.WriteInt(e, utf8("reject_aside"), reject_aside, mode); },
        [&]
        {
            return serializer.WriteEncoding(e, utf8("patch_forced_encoding"),
                                            EEncoding(patch_forced_encoding), 0);
        },
        [&] { return serializer.WriteInt(e, utf8("context_lines"), context_lines, mode); },
        [&] { return serializer.WriteInt(e, utf8("max_line_moves"), max_line_moves, mode); },
        [&]
        { return serializer.WriteInt(e, utf8("path_steps_to_remove"), path_steps_to_remove, mode); },
        [&] { return serializer.WriteInt(e, utf8("reversed"), reversed, mode); },
        [&]
        { return serializer.WriteInt(e, utf8("patching_may_remove"), patching_may_remove, mode); },
        [&] { return serializer.WriteBool(e, utf8("preview"), preview, mode); },
        [&]
        {
            return serializer.WriteBool(e, utf8("partial_application_allowed"),
                                        partial_application_allowed, mode);
        },
        [&] { return serializer.WriteBool(e, utf8("from_clipboard"), from_clipboard, mode); },
        [&] { return serializer.WriteBool(e, utf8("reject_to_file"), reject_to_file, mode); },
        [&]
        {
            return serializer.WriteBool(e, utf8("reject_remain_to_clipboard"),
                                        reject_remain_to_clipboard, mode);
        },
        [&] { return serializer.WriteString(e, utf8("reject_extension"), reject_extension, mode); },
        [&]
        { return serializer.WriteBool(e, utf8("mark_patched_items"), mark_patched_items, mode); });
}

int Options::load_specific(XmlSerializer& serializer, const ZubDescStr&, Element e)
{
    // Only a format of none is replaced; any other value that was set before is kept.
    if (unique_format == merge_format_none)
        unique_format = merge_format_unixpatch;
    // Each key is read directly into its field, so after a failure the earlier fields are new and
    // the later ones still old.
    return ZPXmlItem::chain(
        [&] { return location.load_from_xml(serializer, utf8("input_options"), e); },
        [&] { return serializer.ReadInt(e, utf8("source"), source); },
        [&] { return serializer.ReadInt(e, utf8("target"), target); },
        [&] { return serializer.ReadInt(e, utf8("reject_aside"), reject_aside); },
        [&] { return serializer.ReadInt(e, utf8("patch_forced_encoding"), patch_forced_encoding); },
        [&] { return serializer.ReadInt(e, utf8("context_lines"), context_lines); },
        [&] { return serializer.ReadInt(e, utf8("max_line_moves"), max_line_moves); },
        [&] { return serializer.ReadInt(e, utf8("path_steps_to_remove"), path_steps_to_remove); },
        [&] { return serializer.ReadInt(e, utf8("reversed"), reversed); },
        [&] { return serializer.ReadInt(e, utf8("patching_may_remove"), patching_may_remove); },
        [&] { return serializer.ReadBool(e, utf8("preview"), preview); },
        [&]
        {
            return serializer.ReadBool(e, utf8("partial_application_allowed"),
                                       partial_application_allowed);
        },
        [&] { return serializer.ReadBool(e, utf8("from_clipboard"), from_clipboard); },
        [&] { return serializer.ReadBool(e, utf8("reject_to_file"), reject_to_file); },
        [&]
        {
            return serializer.ReadBool(e, utf8("reject_remain_to_clipboard"),
                                       reject_remain_to_clipboard);
        },
        [&] { return serializer.ReadString(e, utf8("reject_extension"), reject_extension); },
        [&] { return serializer.ReadBool(e, utf8("mark_patched_items"), mark_patched_items); });
}

// ---- Patch data -------------------------------------------------------------------------------

bool Options::PatchData::add_rejected_text(const ZubDescStr& text)
{
    // The lock covers the append, so that callers adding texts at the same time do not damage the
    // list. False means the text was not kept, be it for the lock or for memory, and the caller
    // still has it.
    ZubLocker locker(&lock);
    if (locker.lock(-1, 0) >= 1000)
        return false;
    try
    {
        rejected_texts.AddTail(text);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

// Adds one entry to `out` for each file of the patch, in patch order, with its URL, its patch and
// whether that side exists. Side 0 takes the left names and dates, side 1 the right ones. The
// first name that does not resolve ends the run.
ZubError Options::PatchData::resolve_item_sources(const ZPUrlPtr& base,
                                                  CZUBList<SPatchItemSource>& out,
                                                  std::int32_t side) const
{
    if (side != 0 && side != 1)
        return ZubError(1003, zub_translate("a patch has no side but 0 and 1"));
    for (auto it = patches.Begin(); it != patches.End(); ++it)
    {
        // The entry is appended before its URL is known, so after a failure `out` ends with an
        // unfinished entry and should not be used.
        SPatchItemSource& entry = out.NewEmptyTail()->value;
        const ZubDescStr& name = side == 0 ? it->left_name : it->right_name;
        const ZubDate& date = side == 0 ? it->left_date : it->right_date;
        // The number of steps to remove lives in the options, so data without them cannot resolve
        // any name.
        const ZubError code = options ? options->resolve_item_url(base, name, entry.url)
                                      : ZubError(1003);
        if (code.is_failure())
            return code;
        // Points into `patches` and is not a copy: the entries are valid only as long as this data
        // keeps its list.
        entry.patch = &*it;
        // Either sign is enough for a missing side. For /dev/null the resolution above succeeds
        // with a null URL, so added and deleted files do not end the loop.
        entry.exists = fnPatchSideExists(date) && to_utf8(name) != "/dev/null";
    }
    return ZubError();
}

ZubError Options::PatchData::get_patch_item(const ZubUnixDiff::SPatch* item,
                                            const ZubUnixDiff::SPatch*& out) const
{
    // The item already is the patch here, so this is a plain hand-over that cannot fail.
    out = item;
    return ZubError();
}

// ---- Names ------------------------------------------------------------------------------------

bool Options::strip_name(const ZubDescStr& name, ZubDescStr& out) const
{
    // As `patch -p`: each step removes everything up to and including the next run of
    // slashes.
    const std::string text = to_utf8(name);
    // Start of what is kept. With two steps, "/usr//src/x.c" moves it from 0 to 1 and then to 6,
    // past both slashes, leaving "src/x.c". With zero steps, or a negative number, the name stays
    // whole.
    std::size_t at = 0;
    for (std::int32_t step = 0; step < path_steps_to_remove; ++step)
    {
        // Fewer slashes than steps: the name would vanish, so the call fails and `out` is left as
        // it was.
        const std::size_t slash = text.find('/', at);
        if (slash == std::string::npos)
            return false;
        at = text.find_first_not_of('/', slash);
        if (at == std::string::npos)
            return false;
    }
    // After a step `at` stands on a character that is no slash, so the rest can be empty only when
    // no step was made on an empty name.
    const std::string rest = text.substr(at);
    if (rest.empty())
        return false;
    out = ZubDescStr(rest.data(), std::uint32_t(rest.size()), ZubEnc::utf8);
    return true;
}

// Turns a name from the patch into a URL below `base`. Success does not imply a URL: without a
// base, or for /dev/null, `out` is null and the result is still success, so callers must test it.
// Every failure leaves `out` null as well.
ZubError Options::resolve_item_url(const ZPUrlPtr& base, const ZubDescStr& name,
                                   ZPUrlPtr& out) const
{
    out.empty();
    if (!base || to_utf8(name) == "/dev/null")
        return ZubError();
    ZubDescStr stripped;
    if (!strip_name(name, stripped))
    {
        // Both the name and the number go into the message: three steps on "a/b.c" fail at the
        // second one, as no slash is left after the first.
        const std::string steps = std::to_string(path_steps_to_remove);
        const ZubDescStr parameters[2] = {name,
                                          ZubDescStr(steps.data(), steps.size(), ZubEnc::utf8)};
        return ZubError(
            1023,
            zub_translate("number of steps ($1) to remove too large for '$0', name totally removed")
                .parameterize(parameters, 2));
    }
    // The checks look at the stripped name, since that is what gets appended. "/usr/x.c" is
    // refused with zero steps but becomes the relative "usr/x.c" with one.
    const std::string rest = to_utf8(stripped);
    bool unsafe = rest.empty() || rest.front() == '/';
    // Goes through the name one component at a time. In "src/../x.c" the second component starts
    // at 4 and is exactly "..", so the name is refused; "..x" is longer and passes. At the last
    // component `slash` is the length, which puts `at` beyond it and ends the loop.
    for (std::size_t at = 0; !unsafe && at <= rest.size();)
    {
        const std::size_t slash = std::min(rest.find('/', at), rest.size());
        unsafe = rest.compare(at, slash - at, "..") == 0 && slash - at == 2;
        at = slash + 1;
    }
    if (unsafe)
        return ZubError(1023, with_parameter(zub_translate("invalid file name '$0' in patch"), name));
    const ZubSmartPtr<IZPDCFileSystem> fs = base->get_file_system();
    if (!fs)
        return ZubError(1003, zub_translate("URL with no file system associated in bind"));
    // Kept in a local until all checks are through, so a refused item never reaches `out`.
    ZPUrlPtr appended;
    const int code = fs->append_path(*base, stripped, appended);
    if (code >= 1000)
        return ZubError(code);
    // A symbolic link inside the base must not carry writes out of it.
    if (appended && (base->get_capabilities() & 0x800) != 0)
    {
        // Both sides are resolved, not just the item: a base that is itself reached through a link
        // would otherwise not be a prefix of its own items. The item may not exist yet, which
        // resolve_existing allows for.
        const std::string folder = resolve_existing(to_utf8(base->get_path()));
        const std::string item = resolve_existing(to_utf8(appended->get_path()));
        if (folder.empty() || item.empty() || !is_inside(item, folder))
            return ZubError(1023,
                            with_parameter(zub_translate("invalid file name '$0' in patch"), name));
    }
    out = appended;
    return ZubError();
}

// ---- The import -------------------------------------------------------------------------------

ZubError Options::read_import_data(bool, std::int32_t, ZPVDDocument&, SNQUserSettings*,
                                   NQUserInterface* ui,
                                   ZubSmartPtr<ZPDocumentImportExportData>& data,
                                   ZubSmartPtr<ZPDocumentImportExportState>& state)
{
    // Emptied first and filled only after the patch was parsed, so on failure the caller finds
    // both null.
    data.empty();
    state.empty();
    ZubDescStr text(ZubEnc::utf8);
    if (location.access_mode == access_mode_file)
    {
        // The encoding comes from the location's own loading properties.
        const SEncodingProperties& encoding = *location.location->loading_encoding;
        bool signature = false;
        const int read = IZPDCFileSystem::load_text(location.location->url.pointer(), ui, text,
                                                    encoding.encoding, encoding.use_signature,
                                                    signature, ~std::uint64_t(0));
        if (read >= 1000)
            return ZubError(read);
    }
    else if (location.access_mode == access_mode_clipboard)
    {
        // The clipboard is reached through a hook that may not be set; that case and a failing
        // read give the same error.
        const auto& read = ZPVDDocument::desktop_hooks().get_clipboard_text;
        wxString clipboard;
        bool has_text = false;
        if (!read || read(clipboard, has_text).is_failure())
            return ZubError(1007, zub_translate("could not open the clipboard"));
        // A clipboard without text is no error: `text` stays empty, as it also does for an access
        // mode that is neither file nor clipboard.
        if (has_text)
            text = ZubDescStr(clipboard);
    }

    ZubSmartPtr<PatchData> made;
    try
    {
        // An allocation failure is returned as a code like the other failures here.
        made = new PatchData();
    }
    catch (const std::bad_alloc&)
    {
        return ZubError(1024);
    }
    // The parser gets these start values and can replace them: first the format, then the context
    // lines. 4 lies outside the writer's formats 0 to 2, so it cannot be mistaken for one of them.
    std::int32_t information[2] = {4, 0};
    const int parsed = ZubUnixDiff::parse_patch(text, made->patches, information);
    if (parsed >= 1000)
        return ZubError(parsed);
    // An empty patch only earns a warning; the import goes on with an empty list.
    if (made->patches.is_empty())
        log_now(ui, 2, zub_translate("Warning: patch to apply is empty"));
    // Without this link resolve_item_sources could resolve no name. The format and context size
    // found in the patch are kept next to it for writing patch text in the same form.
    made->options = this;
    made->writer_options.format = information[0];
    made->writer_options.context_lines = information[1];
    data = ZubSmartPtr<ZPDocumentImportExportData>(made.pointer());
    state = ZubSmartPtr<ZPDocumentImportExportState>(new PatchState());
    return ZubError();
}

ZubError Options::create_import_document(bool, std::int32_t, ZPVDDocument& document,
                                         SNQUserSettings*, NQUserInterface* ui,
                                         ZubSmartPtr<ZPVDDocument>& out_document)
{
    // Collections, their types and the source caches exist only on this class, so any other
    // document is refused.
    auto* comparison = dynamic_cast<ZPVindleDocument*>(&document);
    if (!comparison)
        return ZubError(1003, zub_translate("patches are imported into comparison documents only"));
    out_document.empty();
    const ZPVindleDocumentType* type = comparison->get_document_type();
    bool other_kind = false;
    // Only asked for a single comparison without preview: any type but "texts", or none, means
    // that the patch cannot be applied in place. A collection never sets it.
    if (!preview && !comparison->is_collection())
        other_kind = !type || to_utf8(type->get_name()) != "texts";
    // Success with a null `out_document` means that no document had to be opened. This is the case
    // for a text comparison or a collection without preview.
    if (!preview && !other_kind)
        return ZubError();

    // Undefined roles stand for the patch going from left to right.
    const std::int32_t source_role = source >= 0 && source < kRoleCount ? source : role_left;
    const std::int32_t target_role = target >= 0 && target < kRoleCount ? target : role_right;
    const ZPVindleDocument::SOptions& options = comparison->get_document_options();
    const ZPSourcesCache* caches = comparison->get_sources_cache();
    // The cache list may be missing or shorter than the role needs; null then tells
    // open_import_document to work without a cache.
    const SSourceCachedInformation* cache =
        caches && std::uint32_t(source_role) < caches->nb_elem() ? &(*caches)[std::uint32_t(source_role)]
                                                                 : nullptr;
    const ZubSmartPtr<ZPVindleDocument::SFullDocOptions>& full =
        comparison->get_full_document_options();
    // The full options may be absent, in which case a null options set is passed on.
    const ZubSmartPtr<SZPVindleAllDocumentsOptions> set =
        full ? full->alldocs_options : ZubSmartPtr<SZPVindleAllDocumentsOptions>();
    // Only a collection hands on its own type. The empty name given otherwise makes
    // open_import_document choose "texts", so a comparison of another type has its file opened as
    // text for the patch.
    const ZubDescStr type_name =
        comparison->is_collection() && type ? type->get_name() : ZubDescStr(ZubEnc::utf8);
    ZPVindleApp* app = comparison->get_application();
    if (!app)
        return ZubError(1007, zub_translate("no application to open the patched comparison"));
    // Usage 2 is the file of a non-text comparison, 3 the preview. When `preview` is set,
    // `other_kind` was never computed, so the preview wins.
    return open_import_document(*app, ui, other_kind ? 2 : 3, type_name,
                                options.get_source(source_role), options.get_source(target_role),
                                cache, set, out_document);
}

ZubError Options::open_import_document(ZPVindleApp& application, NQUserInterface* ui,
                                       std::int32_t usage, const ZubDescStr& type_name,
                                       const SSourceDescription& source_description,
                                       const SSourceDescription& target_description,
                                       const SSourceCachedInformation* source_cache,
                                       const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options_set,
                                       ZubSmartPtr<ZPVDDocument>& out_document)
{
    // The calls below may throw a ZubError; it is turned into the return value so that callers
    // have one way to see failures.
    try
    {
        // The usage decides the kind of window: edit for 2, merge for 3.
        ZPVindleDocument::SOptions options(usage == 2 ? gui_type_edit : gui_type_merge2);
        options.document_type =
            ZPVindleDocumentType::find_by_name(type_name.get_length() ? type_name : utf8("texts"));
        SSourceDescription& left = options.get_source_w(role_left);
        left = source_description;
        // Two missing URLs count as the same source, one missing URL does not. Equality is by
        // value, not by pointer.
        const bool same = (!source_description.url && !target_description.url) ||
                          (source_description.url && target_description.url &&
                           source_description.url->compare_values(*target_description.url));
        if (same)
        {
            // Patching a file onto itself: the left source is also the output, and no result
            // source is set.
            if (left.url)
                left.output = true;
        }
        else
        {
            // The description was copied with its flag, so it is cleared here; otherwise the
            // source would be an output beside the target. The target goes to the result role
            // instead.
            left.output = false;
            SSourceDescription& result = options.get_source_w(role_result);
            result = target_description;
            result.output = true;
        }
        // A local object: the document may use it while it is being opened, but must not hold its
        // address after this function returns.
        const SingleCacheProxy proxy(source_cache);
        bool found = false;
        const SMergeDocumentActivity activity(SMergeDocumentActivity::kind_import, unique_format,
                                              false);
        ZubSmartPtr<ZPVindleDocument> created = application.open_document(
            options, activity, false, found, ui, true, options_set, source_cache ? &proxy : nullptr);
        // A null document carries no reason, so a general message is given.
        if (!created)
            return ZubError(1007, zub_translate("could not open the patched comparison"));
        const ZubError loaded = created->load(ui);
        // `out_document` is not set yet, so the caller gets no document that failed to load.
        if (loaded.is_failure())
            return loaded;
        ZubSmartPtr<ZPVindleDocumentExportOptions> inout;
        // The new document has its own patch import options, found or made here; the settings of
        // this object are copied into them.
        const ZubError code = created->find_or_create_inout_options(false, unique_format, inout, true);
        if (auto* mine = dynamic_cast<Options*>(inout.pointer()))
        {
            // Guards against copying the object onto itself when the document returns this very
            // object.
            if (mine != this)
                static_cast<IZPConfigurationObject&>(*mine) = *this;
            // The opened document already is the preview. With the flag still set, an import into
            // it would make create_import_document open yet another one.
            mine->preview = false;
            mine->source = role_left;
            // For usage 2 source and target are both the left side, as there is one file only; for
            // usage 3 the patched text goes to the right.
            mine->target = usage == 2 ? role_left : role_right;
            mine->import_usage = usage;
        }
        out_document = ZubSmartPtr<ZPVDDocument>(created.pointer());
        // A failure of the options lookup is returned although `out_document` is set, so the code
        // has to be looked at even when a document came back.
        return code;
    }
    catch (const ZubError& error)
    {
        return error;
    }
}

ZubError Options::on_import_success(std::int32_t usage, std::int32_t format,
                                    ZPVDDocument& document, SNQUserSettings* settings,
                                    NQUserInterface* ui, ZPDocumentImportExportState* state)
{
    // Only the preview needs finishing; the other usages are done at this point.
    if (usage != 3)
        return ZubError();
    // Showing comes before the conflicts are touched, and a failure here ends the work with
    // nothing resolved.
    const ZubError shown = document.apply_import_usage(import_usage_show, format, settings, ui,
                                                       this, state);
    if (shown.is_failure())
        return shown;
    auto* comparison = dynamic_cast<ZPVindleDocument*>(&document);
    if (!comparison)
        return ZubError();
    const CZUBList<ZPDiffCoordinator*>& coordinators = comparison->get_coordinators();
    // Only the first coordinator is used. There may be none, so it and its view are tested before
    // use below.
    ZPDiffCoordinator* coordinator = coordinators.is_empty() ? nullptr : *coordinators.Begin();
    ZPDiffViewer* view = coordinator ? coordinator->get_sview(role_left) : nullptr;
    if (coordinator)
        coordinator->set_last_object_of_interest(view);
    const int specific =
        comparison->do_specific_import_usage(usage, format, settings, ui, this, nullptr,
                                              state, coordinator);
    // 1091 is the document's answer for having no handling of its own. Any other code, 0 included,
    // is final and skips the general way below.
    if (specific != 1091)
        return ZubError(specific);
    // No way of its own: everything is taken from the patched side (right).
    if (coordinator && view)
    {
        view->select_all();
        // Switched off for the resolving and on again after it. The two calls belong together: a
        // return placed between them would leave it off.
        coordinator->set_follows_user(false);
        coordinator->resolve_selected_conflicts(role_right);
        coordinator->set_follows_user(true);
        view->select_none();
    }
    // Still 1091 after the general way, so the caller learns that the document itself did not
    // handle the usage.
    return ZubError(1091);
}

ZubError Options::output_rejections(NQUserInterface* ui, const ZubDescStr& text)
{
    // Nothing was rejected: nothing is logged, and the clipboard keeps what it holds.
    if (text.get_length() == 0)
        return ZubError();
    if (reject_remain_to_clipboard)
    {
        const ZubError copied = ZPVDDocument::fnCopyTextToClipboard(text.to_wx());
        if (!copied.is_failure())
        {
            log_now(ui, 5, utf8("rejected patch put in clipboard"));
            return ZubError();
        }
        // When the clipboard fails, the reason and then the rejected text itself go to the log, so
        // the text is not lost, and the error is still returned.
        const ZubDescriptiveError failure(copied);
        log_now(ui, 1,
                with_parameter(
                    utf8("could not put rejected patch in clipboard because of following error: $0"),
                    failure.get_full_text()));
        log_now(ui, 1, text);
        return failure.as_error();
    }
    // Without the clipboard setting the log is the only place the text goes to, and that counts as
    // success. `reject_to_file` is not looked at here.
    log_now(ui, 2, utf8("Warning: discarded some patch elements"));
    log_now(ui, 2, text);
    return ZubError();
}

// ---- Script members ---------------------------------------------------------------------------

namespace
{
using ZubInterpreter::native_offset;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SNativeTypeRegistration;

// `reversed` and `patching_may_remove` are saved as 32-bit numbers but bound to scripts as
// tri-state values, so both views need the same size.
static_assert(sizeof(std::int32_t) == sizeof(ZubTriState));
static_assert(sizeof(std::int32_t) == sizeof(int));

// Fixes the last two flags to false, since every member here is a plain field at a fixed offset.
constexpr SNativeMemberDesc member(const ZubStaticStrS& name, std::uint32_t offset,
                                   const SNativeTypeDesc* type)
{
    return {name, offset, type, false, false};
}

// Sorted by name.
const SNativeMemberDesc import_members[] = {
    member(zub_static_str("from"), native_offset(&Options::location), &native_type_in_out_location),
    member(zub_static_str("fuzzyness"), native_offset(&Options::context_lines),
           &ZubInterpreter::native_type_int32),
    member(zub_static_str("mark_patched_items"), native_offset(&Options::mark_patched_items),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("max_line_moves"), native_offset(&Options::max_line_moves),
           &ZubInterpreter::native_type_int32),
    member(zub_static_str("partial_application_allowed"),
           native_offset(&Options::partial_application_allowed), &ZubInterpreter::native_type_bool),
    member(zub_static_str("patching_may_remove"), native_offset(&Options::patching_may_remove),
           &ZubInterpreter::native_type_tri_state),
    member(zub_static_str("path_steps_to_remove"), native_offset(&Options::path_steps_to_remove),
           &ZubInterpreter::native_type_int32),
    member(zub_static_str("preview"), native_offset(&Options::preview),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("reject_aside"), native_offset(&Options::reject_aside),
           &ZubInterpreter::native_type_int32),
    member(zub_static_str("reject_extension"), native_offset(&Options::reject_extension),
           &ZubInterpreter::native_type_text),
    member(zub_static_str("reject_remain_to_clipboard"),
           native_offset(&Options::reject_remain_to_clipboard), &ZubInterpreter::native_type_bool),
    member(zub_static_str("reject_to_file"), native_offset(&Options::reject_to_file),
           &ZubInterpreter::native_type_bool),
    member(zub_static_str("reversed"), native_offset(&Options::reversed),
           &ZubInterpreter::native_type_tri_state),
    member(zub_static_str("source"), native_offset(&Options::source),
           &ZPVindleConfigurationScript::native_type_role),
    member(zub_static_str("target"), native_offset(&Options::target),
           &ZPVindleConfigurationScript::native_type_role),
};
// Some script names differ from the fields behind them: "from" is `location` and "fuzzyness" is
// `context_lines`. The count is taken from the table, so a new row needs no second change, only
// its place in the order.
const SNativeTypeDesc import_description = {
    ZPConfigurationScript::native_type_configuration_object.setter,
    ZPConfigurationScript::native_type_configuration_object.getter,
    nullptr,
    import_members,
    std::uint32_t(std::size(import_members)),
    false};
// Constructed during static initialisation, under the full class name rather than the short alias
// used in this file.
const SNativeTypeRegistration import_registration("ZPVindleDocumentUnixPatchImportOptions",
                                                  import_description);
} // namespace

const SNativeTypeDesc* Options::get_native_type_description() const
{
    return &import_description;
}
