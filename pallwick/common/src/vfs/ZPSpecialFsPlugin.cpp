// The special file system: the singleton, URL recognition, creating and opening, items,
// standard-stream streams and the copy of standard input.
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"

#include "Zub/zublib/core/ZubErrorDescriptionSaver.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/ZPMemoryFileStream.h"

#include <atomic>
#include <poll.h>
#include <vector>

// Serves named memory files and the process's standard streams through one file-system object,
// made on first use and kept until it is explicitly destroyed. Creating and opening both end in
// `create_or_open`, which checks the URL class, then the mode, then the object, and either turns
// to the memory-file registry or builds a `ZPSpecialFsFileStream`. Standard output and error write
// to a duplicated descriptor, while standard input is first drained into a private file that its
// openers read. The instance pointer and the state of the input copy are shared between threads
// under separate locks; the closed-reader mark is atomic.
wxIMPLEMENT_ABSTRACT_CLASS(ZPSpecialFsFileSystemItem, IZPDCFileSystemItem);
wxIMPLEMENT_ABSTRACT_CLASS(ZPSpecialFsFileStream, IZPDCFileStream);

namespace
{
// Guarded by `singleton_lock`. Null before the first factory call and again after the destroy
// function, so a later call builds a fresh instance.
ZPSpecialFsPlugin* singleton = nullptr;
std::mutex singleton_lock;

// A 1091 without description.
int unsupported()
{
    // Without this, a text left in the thread by an earlier failure would appear to belong to this
    // 1091.
    ZubError::clear_thread_description();
    return 1091;
}

const ZPSpecialFsUrl& special_of(const IZPDCVFSUrl& url)
{
    const auto* special = dynamic_cast<const ZPSpecialFsUrl*>(&url);
    if (!special)
        throw ZubError(1003, "in ZPSpecialFsPlugin::create_file");
    return *special;
}
} // namespace

// ---- Singleton ---------------------------------------------------------------------------

IZPDCFileSystemPlugin* fnSpecialFsPluginFactory(ZPVindleApp* app)
{
    // Held across test and construction, so two threads making the first call cannot build two
    // instances.
    std::lock_guard<std::mutex> guard(singleton_lock);
    if (!singleton)
        singleton = new ZPSpecialFsPlugin(app);
    return singleton;
}

void fnDestroySpecialFsPlugin()
{
    ZPSpecialFsPlugin* doomed = nullptr;
    {
        // Only the pointer is taken under the lock; the delete runs after it is released. The
        // destructor lets go of memory streams, and a call back into the factory from there would
        // block on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(singleton_lock);
        doomed = singleton;
        singleton = nullptr;
    }
    delete doomed;
}

ZPSpecialFsPlugin& fnGetSpecialFsPlugin()
{
    // If this is the first call, the instance is built with a null application and keeps it. The
    // downcast holds because the factory creates no other class.
    return *static_cast<ZPSpecialFsPlugin*>(fnSpecialFsPluginFactory(nullptr));
}

ZubSmartPtr<IZPDCFileSystem> fnGetSpecialFileSystem()
{
    return ZubSmartPtr<IZPDCFileSystem>(&fnGetSpecialFsPlugin());
}

ZPUrlPtr fnMakeSpecialUrl(ESpecialFsObject object)
{
    return fnGetSpecialFsPlugin().make_special_url(object, ZubDescStr(), 0);
}

ZPSpecialFsPlugin::ZPSpecialFsPlugin(ZPVindleApp* app)
    : m_application(app), m_memory_files(ZubSmartPtr<ZPMemoryFileStream>(), 80)
{
    // Both bases are counted separately, so each needs its own reference; with only one, releases
    // through the other interface could bring that count to zero.
    IZPDCFileSystem::add_ref();
    IZPDCFileSystemPlugin::add_ref();
}

ZPSpecialFsPlugin::~ZPSpecialFsPlugin()
{
    forget_memory_files();
    // The name is set only after a complete copy, so a process that never opened standard input
    // has nothing to delete here.
    if (!m_stdin_copy.is_empty())
    {
        CZUBFile copy(m_stdin_copy);
        (void)copy.delete_file();
    }
}

ZPUrlPtr ZPSpecialFsPlugin::make_special_url(ESpecialFsObject object, const ZubDescStr& name,
                                             std::uint32_t flags)
{
    ZubDescStr used = name;
    bool drawn = false;
    // Only a memory file needs a name to be found again. The standard streams keep their empty
    // name and `drawn` stays false, as it does for a name the caller chose.
    if (object == kSpecialMemory && name.is_empty())
    {
        ZubGuid guid;
        guid.generate();
        char digits[ZubGuid::digit_count];
        guid.to_hex(digits);
        ZubGuid::assign_hex_text(digits, used);
        // Travels with the URL and its clones; `mark_transient` accepts only names drawn here.
        drawn = true;
    }
    return ZPUrlPtr(new ZPSpecialFsUrl(this, object, used, IZPDCVFSUrl::SFlags(flags), drawn));
}

// ---- Plug-in -------------------------------------------------------------------------------

bool ZPSpecialFsPlugin::handles_url(const ZubDescStr& text, const IZPDCVFSUrl::SFlags& flags,
                                    ZubError& error, ZPUrlPtr* out, ZubScriptableObject* options)
{
    (void)error;
    (void)options;
    static const char prefix[] = "memory://";
    const ZubDescStr bytes = text.converted(ZubEnc::utf8, false);
    const std::uint64_t length = sizeof prefix - 1;
    if (bytes.get_byte_length() < length || std::memcmp(bytes.get_data(), prefix, length) != 0)
        return false;
    // A null `out` asks only whether the text is recognised; no URL is built and no name drawn.
    if (out)
    {
        const ZubDescStr name(reinterpret_cast<const char*>(bytes.get_data()) + length,
                              bytes.get_byte_length() - length, ZubEnc::utf8);
        *out = make_special_url(kSpecialMemory, name, flags.bits & IZPDCVFSUrl::auto_delete);
    }
    return true;
}

void ZPSpecialFsPlugin::get_open_url_menu_item_info(const SOpenUrlConstraints& constraints,
                                                    CZUBList<SMenuItemInfo>& items)
{
    (void)constraints;
    (void)items;
}

ZPUrlPtr ZPSpecialFsPlugin::open_url_selector(wxWindow* parent, const ZPUrlPtr& current,
                                              const ZPUrlPtr& reference, bool folder,
                                              bool for_writing, const wxString& wildcard,
                                              int* filter_index)
{
    (void)parent;
    (void)reference;
    (void)folder;
    (void)for_writing;
    (void)wildcard;
    (void)filter_index;
    return current;
}

void ZPSpecialFsPlugin::clean_plugin_up()
{
    disable_any_threading();
    forget_memory_files();
}

// ---- File system ---------------------------------------------------------------------------

int ZPSpecialFsPlugin::append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out)
{
    (void)url;
    (void)steps;
    (void)out;
    return unsupported();
}

ZubSmartPtr<IZPDCFileSystemItem> ZPSpecialFsPlugin::bind_url(const IZPDCVFSUrl& url)
{
    const auto* special = dynamic_cast<const ZPSpecialFsUrl*>(&url);
    if (!special)
        throw ZubError(1003, "URL not supported by this file system");
    return ZubSmartPtr<IZPDCFileSystemItem>(new ZPSpecialFsFileSystemItem(*special));
}

ZubSmartPtr<IZPDCFileSystemItem>
ZPSpecialFsPlugin::create_file(const IZPDCVFSUrl& url, int mode, bool flag, NQUserInterface* ui,
                               ZubSmartPtr<IZPDCFileStream>& stream,
                               const IZPDCVFSUrl* attribute_template)
{
    return create_or_open(true, url, mode, flag, attribute_template, ui, stream);
}

ZubSmartPtr<IZPDCFileSystemItem> ZPSpecialFsPlugin::create_folder(const IZPDCVFSUrl& url, int mode,
                                                                  bool create_parents,
                                                                  NQUserInterface* ui)
{
    (void)url;
    (void)mode;
    (void)create_parents;
    (void)ui;
    throw ZubError(unsupported());
}

int ZPSpecialFsPlugin::copy_file(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to,
                                 NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable)
{
    (void)from;
    (void)to;
    (void)ui;
    (void)runnable;
    return unsupported();
}

ZubSmartPtr<IZPDCFileSystemPlugin> ZPSpecialFsPlugin::plugin()
{
    return ZubSmartPtr<IZPDCFileSystemPlugin>(static_cast<IZPDCFileSystemPlugin*>(this));
}

int ZPSpecialFsPlugin::get_changeable_access_rights(const IZPDCVFSUrl& url,
                                                    std::uint32_t& rights) const
{
    (void)url;
    (void)rights;
    return unsupported();
}

ZubSmartPtr<IZPDCFileSystemItem>
ZPSpecialFsPlugin::create_or_open(bool create, const IZPDCVFSUrl& url, int mode, bool flag,
                                  const IZPDCVFSUrl* second, NQUserInterface* ui,
                                  ZubSmartPtr<IZPDCFileStream>& stream)
{
    (void)flag;
    (void)second;
    // The class check comes first, so a foreign URL gives 1003 whatever its mode.
    const ZPSpecialFsUrl& special = special_of(url);
    // This item goes to the stream. The caller gets a second one from `bind_url` at the end.
    ZubSmartPtr<ZPSpecialFsFileSystemItem> item(new ZPSpecialFsFileSystemItem(special));
    // kOpenAlways satisfies both this test and the next, so it is valid for creating and for
    // opening; kOpenExisting alone passes only the second.
    if (create && !(mode & (kCreateAlways | kCreateNew | kOpenAlways)))
        throw ZubError(1023,
                       "in ZPSpecialFsPlugin::create_file, trying to create with no creation mode");
    if (!create && !(mode & (kOpenExisting | kOpenAlways)))
        throw ZubError(1023,
                       "in ZPSpecialFsPlugin::open_file, trying to open with no opening mode");

    const ESpecialFsObject object = special.get_object();
    switch (object)
    {
    case kSpecialClipboard:
        ZubError::clear_thread_description();
        throw ZubError(1002);
    case kSpecialMemory:
        open_memory_file(special, item, mode, stream);
        break;
    case kSpecialStdin:
    case kSpecialStdout:
    case kSpecialStderr:
    {
        // Standard input can only be opened, output and error only created. Creating stdin
        // compares true with true and throws, as does opening stdout, false with false; opening
        // stdin and creating stdout differ and go on.
        if (create == (object == kSpecialStdin))
            throw ZubError(
                1025, "in ZPSpecialFsPlugin::create_file, cannot open this object in this way");
        ZubSmartPtr<ZPSpecialFsFileStream> opened(new ZPSpecialFsFileStream(item));
        if (object == kSpecialStdin)
        {
            // May block until descriptor 0 reaches its end when this is the first open; later
            // opens get the finished copy's name at once.
            const ZubError code = opened->open_copy(standard_input_copy(ui));
            if (code.is_failure())
                throw code;
        }
        else
            (void)opened->attach(int(object)); // a failure shows in the writes
        // Assigned last, so a failure to copy or open standard input leaves the caller's `stream`
        // as it was.
        stream = opened.pointer();
        break;
    }
    default:
        throw ZubError(1003, "in ZPSpecialFsPlugin::create_file");
    }
    return bind_url(url);
}

CZUBFileName ZPSpecialFsPlugin::standard_input_copy(NQUserInterface* ui)
{
    // Held during the whole copy. A second opener waits for the result instead of taking part of
    // the bytes from descriptor 0.
    std::lock_guard<std::mutex> guard(m_stdin_lock);
    if (!m_stdin_copy.is_empty())
        return m_stdin_copy;
    // Bytes already taken from a pipe cannot be read again, so a failed attempt is final: later
    // callers get the same code instead of a copy that lacks its beginning. This holds for a
    // cancelled read too.
    if (m_stdin_failure)
        throw ZubError(m_stdin_failure, "in ZPSpecialFsPlugin, standard input could not be read");

    CZUBFile input;
    CZUBFile copy;
    ZubError code = input.attach_descriptor(0);
    // Lets the user interface interrupt a read that waits for input.
    if (!code.is_failure())
        code = input.set_breaker(ui);
    if (!code.is_failure())
    {
        // Set before `Open`, which creates the file: read and write for the owner, nothing for
        // others, since the input may be private.
        copy.set_creation_mode(0600);
        code = copy.Open(CZUBFile::access_write | CZUBFile::flag_create_new |
                         CZUBFile::flag_temporary_name | CZUBFile::flag_discard_on_close);
    }
    // Stays empty when the setup failed; the loop is then skipped and the code falls through to
    // the common failure branch.
    std::vector<char> buffer(!code.is_failure() ? 1 << 20 : 0);
    while (!code.is_failure())
    {
        std::uint64_t got = 0;
        code = input.Read(buffer.data(), buffer.size(), &got);
        // Zero bytes without a failure is the end of the input. Empty input thus ends on the first
        // pass and leaves a valid copy of length 0.
        if (code.is_failure() || got == 0)
            break;
        // Writes `got` bytes, not the buffer size, because a pipe often delivers less than asked.
        // A failed write ends the loop through its condition.
        code = copy.Write(buffer.data(), got, nullptr);
    }
    if (code.is_failure())
    {
        // Keeps the description of the read or write failure while `Abort` runs, so the error
        // thrown below still explains the cause.
        ZubErrorDescriptionSaver saver;
        (void)copy.Abort(); // removes the partial copy this open created
        m_stdin_failure = code.code();
        throw code;
    }
    // Must succeed before the name is published; until then other openers see neither a name nor a
    // failure, only the lock.
    code = copy.Validate();
    if (code.is_failure())
    {
        m_stdin_failure = code.code();
        throw code;
    }
    // A name that is not empty is the sign of a complete copy, tested at the top and in the
    // destructor.
    m_stdin_copy = copy.get_name();
    return m_stdin_copy;
}

// ---- Items ---------------------------------------------------------------------------------

ZPSpecialFsFileSystemItem::ZPSpecialFsFileSystemItem(const ZPSpecialFsUrl& url)
{
    // A counted URL is shared, not copied. Taking a counted pointer to an uncounted one would
    // delete it on the last release, although its owner still has it.
    if (url.get_ref_count() > 0)
        m_url = const_cast<ZPSpecialFsUrl*>(&url);
    else // a URL nobody counts (on the stack): keep a copy
        m_url = static_cast<ZPSpecialFsUrl*>(url.clone().pointer());
}

IZPDCFileSystemItem::SFileMetaData
ZPSpecialFsFileSystemItem::get_metadata(std::uint32_t wanted, bool read_again, NQUserInterface* ui)
{
    (void)wanted;
    (void)read_again;
    (void)ui;
    SFileMetaData record;
    record.flags = SFileMetaData::present_folder | SFileMetaData::present_deleted;
    switch (m_url->get_object())
    {
    case kSpecialStdin:
        record.deleted = false;
        break;
    case kSpecialMemory:
    {
        std::uint64_t length = 0;
        ZPSpecialFsPlugin* fs = m_url->get_special_file_system();
        // A URL without a file system counts as not registered. A registered file of 12 bytes
        // gives deleted false and size 12; an unknown name gives deleted true and size -1.
        const bool registered = fs && fs->get_memory_file_length(m_url->get_name(), length);
        record.deleted = !registered;
        record.path = m_url->get_name();
        record.size = registered ? double(length) : -1.0;
        record.flags |= SFileMetaData::present_path | SFileMetaData::present_size;
        break;
    }
    default: // standard output and error, clipboard, variant, none
        record.deleted = true;
        break;
    }
    return record;
}

int ZPSpecialFsFileSystemItem::change_access_rights(std::uint32_t mask, std::uint32_t values,
                                                    CZUBIODesc::Breaker* breaker)
{
    (void)mask;
    (void)values;
    (void)breaker;
    return unsupported();
}

int ZPSpecialFsFileSystemItem::set_dates(NQUserInterface* ui, const ZubDate* access,
                                         const ZubDate* modification, const ZubDate* creation)
{
    (void)ui;
    (void)access;
    (void)modification;
    (void)creation;
    return unsupported();
}

int ZPSpecialFsFileSystemItem::remove(bool recursive, SNQUserSettings& answers, int question,
                                      NQUserInterface* ui)
{
    (void)recursive;
    (void)answers;
    (void)question;
    (void)ui;
    ZPSpecialFsPlugin* fs = m_url->get_special_file_system();
    if (m_url->get_object() != kSpecialMemory || !fs)
        return unsupported();
    return fs->remove_memory_file(*this);
}

ZubSmartPtr<IZPDCFileStream> ZPSpecialFsFileSystemItem::open(int mode, NQUserInterface* ui,
                                                             const IZPDCVFSUrl* attribute_template)
{
    ZPSpecialFsPlugin* fs = m_url->get_special_file_system();
    if (!fs)
        throw ZubError(1003, "in ZPSpecialFsPlugin::create_file");
    // Passing false for `create` means that items of standard output and error throw 1025 here;
    // those objects are reachable only through `create_file`.
    ZubSmartPtr<IZPDCFileStream> stream;
    (void)fs->create_or_open(false, *m_url, mode, false, attribute_template, ui, stream);
    return stream;
}

// ---- Standard-stream streams ---------------------------------------------------------------

ZPSpecialFsFileStream::ZPSpecialFsFileStream(const ZubSmartPtr<ZPSpecialFsFileSystemItem>& item)
    : m_item(item)
{
}

ZPSpecialFsFileStream::~ZPSpecialFsFileStream()
{
    ZubErrorDescriptionSaver saver;
    (void)m_file.Close();
}

ZubError ZPSpecialFsFileStream::attach(int descriptor)
{
    return m_file.attach_descriptor(descriptor);
}

namespace
{
std::atomic<bool> standard_output_closed{false};

// The descriptor is a pipe or socket whose reading end is closed.
bool reader_gone(int descriptor)
{
    // The zero timeout makes this a pure query that never waits. POLLERR and POLLHUP are reported
    // even though only POLLOUT is asked for, and a closed file, with a negative descriptor, counts
    // as not gone.
    pollfd entry{descriptor, POLLOUT, 0};
    return descriptor >= 0 && ::poll(&entry, 1, 0) == 1 && (entry.revents & (POLLERR | POLLHUP));
}
} // namespace

bool fnStandardOutputClosed()
{
    return standard_output_closed.load();
}

ZubError ZPSpecialFsFileStream::Write(const void* buffer, std::uint64_t count,
                                      std::uint64_t* written)
{
    const ZubError code = m_file.Write(buffer, count, written);
    // Polled only after a failed write, so successful writes cost no extra call and a full disk,
    // for instance, keeps its own code.
    if (code.is_failure() && reader_gone(m_file.get_descriptor()))
    {
        // Never reset, and shared by output and error: one lost reader marks both for the rest of
        // the process.
        standard_output_closed.store(true);
        return ZubError(1114, "in ZPSpecialFsFileStream::Write, the reader of the standard "
                              "stream went away");
    }
    return code;
}

ZubError ZPSpecialFsFileStream::open_copy(const CZUBFileName& name)
{
    // Each stream opens the copy anew and so has a position of its own; two readers of standard
    // input do not disturb each other.
    ZubError code = m_file.set_name(name);
    if (!code.is_failure())
        code = m_file.Open(CZUBFile::access_read | CZUBFile::flag_open_existing);
    return code;
}

ZPUrlPtr ZPSpecialFsFileStream::get_local_url() const
{
    return m_item->get_url();
}

ZubSmartPtr<IZPDCFileSystemItem> ZPSpecialFsFileStream::get_file() const
{
    return ZubSmartPtr<IZPDCFileSystemItem>(m_item.pointer());
}

ZubError ZPSpecialFsFileStream::Abort()
{
    // The result is taken before `Close`, whose own result is dropped; the stream is closed
    // whether or not this succeeded.
    const ZubError code = m_file.Abort();
    (void)m_file.Close();
    return code;
}

ZubError ZPSpecialFsFileStream::Validate()
{
    // Ends the use of the stream even on failure: the file is closed afterwards, so validation
    // belongs after the last write.
    const ZubError code = m_file.Validate();
    (void)m_file.Close();
    return code;
}
