// The workspaces-and-sessions store: sessions, workspaces, holds, the file and the sessions
// folder.
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"

#include "Zub/zublib/core/ZubMessageDigest.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublin/platform/CZUBSearchFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPSafeFileSave.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include <cmath>
#include <string>

using ZPXmlItem::utf8;

namespace
{
// Codes from 1000 up count as failures throughout this file; lower ones let the work go on.
constexpr int no_folder_code = 1028;
constexpr int name_in_use_code = 1001;
constexpr int missing_file_code = 1064;
constexpr int end_of_listing_code = 1123;
constexpr std::uint32_t folder_attribute = 0x10;

std::string bytes_of(const ZubDescStr& text)
{
    const ZubDescStr u = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
}

ZubDescStr text_of(const std::string& bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

// "folder/component", without doubling a trailing "/".
ZubDescStr join(const ZubDescStr& folder, const std::string& component)
{
    std::string path = bytes_of(folder);
    // "/a" and "/a/" with "b" both give "/a/b"; an empty folder gives plain "b", with no "/" in
    // front.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return text_of(path + component);
}

bool same_text(const ZubDescStr& a, const ZubDescStr& b)
{
    return a.compare(b) == 0;
}

// The whole day number, truncated toward zero.
double day_of(const ZubDate& date)
{
    return std::trunc(date.to_double());
}

std::string hex_of(const ZubGuid& guid)
{
    char digits[ZubGuid::digit_count];
    guid.to_hex(digits);
    // The digits carry no terminating zero, so the length is passed explicitly.
    return std::string(digits, sizeof digits);
}

// The URL's text for the session key: empty for none or a temporary one.
std::string key_text(const ZPUrlPtr& url)
{
    if (!url || url->is_temporary() || url->is_inside_temporary_object())
        return std::string();
    return bytes_of(url->get_browser_path());
}

// The file name "<32 hex>.crvt" read as a GUID; false for any other name.
bool session_file_key(const ZubDescStr& name, ZubGuid& key)
{
    const std::string bytes = bytes_of(name);
    const std::string extension =
        std::string(".") + ZPVindleWorkspacesSessions::session_file_extension;
    // The length is tested first: 32 digits plus the 5 bytes of ".crvt" make 37. Only then are the
    // positions used by compare and substr sure to lie inside the name.
    if (bytes.size() != ZubGuid::digit_count + extension.size() ||
        bytes.compare(ZubGuid::digit_count, std::string::npos, extension) != 0)
        return false;
    const bool read =
        key.set_from_text(text_of(bytes.substr(0, ZubGuid::digit_count))).code() < 1000;
    // A name that is not a GUID is an ordinary outcome here, so the description its failed parse
    // may leave on the thread is dropped.
    ZubError::clear_thread_description();
    return read;
}
} // namespace

// Orders by whole day, then by session key. The result 0 means the same session on the same day,
// which record_session uses to replace an entry: with equal keys, dates 45000.2 and 45000.9 are
// equal, while 45001.1 makes a separate entry.
int SZPVindleSessionMetadata::KeyComparator::operator()(const SZPVindleSessionMetadata& a,
                                                        const SZPVindleSessionMetadata& b) const
{
    const double day_a = day_of(a.last_use);
    const double day_b = day_of(b.last_use);
    // Unset dates (NaN) order before every set one and equal to each other.
    const bool null_a = std::isnan(day_a), null_b = std::isnan(day_b);
    if (null_a != null_b)
        return null_a ? -1 : 1;
    if (!null_a && day_a != day_b)
        return day_a < day_b ? -1 : 1;
    return a.session_key.compare(b.session_key);
}

// ---- Hold ---------------------------------------------------------------------------------

void fnHoldWorkspacesStore(ZPVindleWorkspacesSessions& store, bool hold) noexcept
{
    if (hold)
    {
        // Only the outermost hold sets the start time, so nested holds share it. Clearing the
        // folder flag makes the first use inside the hold check the folder again.
        if (store.m_hold_count == 0)
        {
            store.m_hold_start = ZubDate::now();
            store.m_sessions_folder_ready = false;
        }
        ++store.m_hold_count;
    }
    else if (store.m_hold_count > 0)
    {
        // The count stops at 0; a release without a hold changes nothing.
        --store.m_hold_count;
    }
}

// ---- Paths --------------------------------------------------------------------------------

ZubDescStr ZPVindleWorkspacesSessions::get_sessions_folder() const
{
    return join(m_configuration_folder, sessions_folder_name);
}

ZubDescStr ZPVindleWorkspacesSessions::get_session_file_path(const ZubGuid& file_key) const
{
    return join(get_sessions_folder(), hex_of(file_key) + "." + session_file_extension);
}

// Outside a hold the folder is checked on each call; inside one, a successful check serves until
// the hold ends.
ZubError ZPVindleWorkspacesSessions::ensure_sessions_folder()
{
    // The flag outlives the hold that set it; only a hold in progress may rely on it.
    if (m_sessions_folder_ready && m_hold_count > 0)
        return ZubError();
    const ZubDescStr folder = get_sessions_folder();
    bool is_folder = false;
    // A failed query is treated like a missing folder: its description is cleared and creation
    // decides the outcome. Permissions are set only on this path, so a folder that already exists
    // keeps the ones it has.
    if (ZubFileSystem::is_folder(folder, &is_folder).code() >= 1000 || !is_folder)
    {
        ZubError::clear_thread_description();
        ZubError error = ZubFileSystem::create_folder(folder, true, true);
        // The templates hold source descriptions: only the user may look into the folder.
        if (error.code() < 1000)
            error = ZubFileSystem::set_file_attributes(
                folder, zp_permission_attribute_mask, zp_permission_attributes(folder_permissions));
        if (error.code() >= 1000)
            return error;
    }
    m_sessions_folder_ready = m_hold_count > 0;
    return ZubError();
}

// ---- Sessions -----------------------------------------------------------------------------

ZPVindleWorkspacesSessions::Sessions::Iterator
ZPVindleWorkspacesSessions::find_session(const ZubGuid& session_key, const ZubDate& date) const
{
    for (auto it = sessions.Begin(); it != sessions.End(); ++it)
    {
        if (it->session_key != session_key)
            continue;
        // A null date accepts the first entry with the key. Otherwise the full date must match,
        // time of day included, unlike in KeyComparator; an entry without a date is then passed
        // over.
        if (date.is_null() ||
            (!it->last_use.is_null() && it->last_use.to_double() == date.to_double()))
            return it;
    }
    return sessions.End();
}

void ZPVindleWorkspacesSessions::remove_session(const ZubGuid& session_key, const ZubDate& date)
{
    const auto it = find_session(session_key, date);
    if (it != sessions.End())
        sessions.remove_node(it.node());
}

// Hashes the GUI type name followed by ";" and the URL text of each of the four roles, such as
// "T;a;b;;" for type T with two sources. The order counts, so swapping left and right gives
// another key. Keys are kept in the stored entries: a change to this text would stop new
// recordings from matching them.
ZubGuid ZPVindleWorkspacesSessions::compute_session_key(const ZPVDDocument& document)
{
    std::string text = fnGetGuiTypeName(document.get_gui_type());
    for (int role = 0; role < 4; ++role)
    {
        text += ';';
        text += key_text(document.get_source(role).url);
    }
    ZubMessageDigest digest;
    digest.update(text.data(), text.size());
    digest.finalize();
    std::uint8_t bytes[ZubGuid::byte_count];
    // The key is the first byte_count bytes of the digest.
    for (int i = 0; i < ZubGuid::byte_count; ++i)
        bytes[i] = digest.get_digest()[i];
    return ZubGuid(bytes);
}

// Puts the document at the head of the sessions and writes its template file. A false result means
// it was not recorded, and the session list is then unchanged.
bool ZPVindleWorkspacesSessions::record_session(ZPVDDocument& document)
{
    if (document.is_mono_file() || document.get_output_url())
        return false;
    bool has_source = false;
    for (int role = 0; role < 4; ++role)
    {
        const ZPUrlPtr& url = document.get_source(role).url;
        if (!url)
            continue;
        // One URL that may not be stored refuses the whole document, whatever its role.
        if (!url->may_be_stored_in_mrus())
            return false;
        // Role 3 can refuse the document above but does not count as a source, so a document with
        // a URL only there is not recorded.
        has_source = has_source || role < 3;
    }
    if (!has_source)
        return false;

    SZPVindleSessionMetadata entry;
    entry.last_use = ZubDate::now();
    entry.file_key.generate();
    entry.title = document.make_sources_title();
    entry.document_type_id = document.get_document_type_name();

    // The template is written under its new file key before the list is touched, so a failure here
    // costs no existing session.
    ZubError error = ensure_sessions_folder();
    if (error.code() < 1000)
        error = document.save_as_template(get_session_file_path(entry.file_key));
    if (error.code() >= 1000)
    {
        const ZubDescriptiveError reported(error);
        if (m_report)
            m_report(reported, false, ZubDescStr());
        return false;
    }
    entry.session_key = compute_session_key(document);

    // During a hold, trimming stops once the last entry dates from the hold. With a capacity of
    // 10, ten older entries and twelve new sessions recorded in one hold, the first ten push out
    // the older entries and the last two are added without trimming, which leaves the list above
    // its capacity for the time being.
    const bool may_trim =
        m_hold_count == 0 ||
        (!sessions.is_empty() && ZubDate::compare(sessions.Last()->last_use, m_hold_start) < 0);
    // An entry equal by day and key is replaced instead of trimming, since the count stays the
    // same. Its old template file is then without an entry and is left to clean_sessions_folder.
    Sessions::Node* same = nullptr;
    for (auto it = sessions.Begin(); it != sessions.End(); ++it)
    {
        if (Sessions::compare_object(*it, entry, nullptr) == 0)
        {
            same = it.node();
            break;
        }
    }
    if (same)
        sessions.remove_node(same);
    else if (may_trim)
        trim_sessions(sessions.capacity() - 1);
    sessions.AddHead(entry);
    return true;
}

void ZPVindleWorkspacesSessions::trim_sessions(int keep)
{
    // Entries leave from the tail, where the earliest recorded ones end up. The emptiness test
    // ends the loop when keep is negative.
    while (sessions.Count() > keep && !sessions.is_empty())
        sessions.remove_node(sessions.Last().node());
}

void ZPVindleWorkspacesSessions::set_session_limit(int n)
{
    // The limit is at least 1, so 0 or a negative number still keeps one session. The trimming is
    // immediate and does not look at a hold.
    sessions.set_capacity(n < 1 ? 1 : n);
    trim_sessions(sessions.capacity());
}

// ---- Workspaces ---------------------------------------------------------------------------

ZPVindleWorkspacesSessions::Workspaces::Iterator
ZPVindleWorkspacesSessions::find_workspace(const ZubDescStr& name) const
{
    for (auto it = workspaces.Begin(); it != workspaces.End(); ++it)
        if (same_text(it->name, name))
            return it;
    return workspaces.End();
}

// Names are unique: a name already in use gives false and adds nothing.
bool ZPVindleWorkspacesSessions::add_workspace(const ZubDescStr& name)
{
    if (find_workspace(name) != workspaces.End())
        return false;
    workspaces.NewEmptyTail()->value.name = name;
    return true;
}

void ZPVindleWorkspacesSessions::remove_workspace(const ZubDescStr& name)
{
    const auto it = find_workspace(name);
    if (it == workspaces.End())
        return;
    workspaces.remove_node(it.node());
    if (same_text(current_workspace, name))
        current_workspace = ZubDescStr();
}

ZubError ZPVindleWorkspacesSessions::rename_workspace(const ZubDescStr& old_name,
                                                      const ZubDescStr& new_name)
{
    // The new name is checked before anything changes. Renaming a workspace to its present name is
    // refused too, because the search finds the workspace itself.
    if (find_workspace(new_name) != workspaces.End())
        return ZubError(name_in_use_code, zub_translate("Workspace name already in use"));
    for (auto it = workspaces.Begin(); it != workspaces.End(); ++it)
        if (same_text(it->name, old_name))
            it->name = new_name;
    // Both remembered names follow the rename; otherwise they would point at a workspace that no
    // longer exists.
    if (same_text(current_workspace, old_name))
        current_workspace = new_name;
    if (same_text(last_saved_workspace, old_name))
        last_saved_workspace = new_name;
    return ZubError();
}

// Describes a document in one of three ways: a mono-file document by its source, type and options
// set, a document with an output URL by that URL, and any other by the key of a session recorded
// now. If recording is refused, the entry comes back without these details.
SZPVindleWorkspaceEntry ZPVindleWorkspacesSessions::make_entry(ZPVDDocument& document)
{
    SZPVindleWorkspaceEntry entry;
    if (document.is_mono_file())
    {
        *entry.source = document.get_source(0);
        entry.document_type_id = document.get_document_type_name();
        entry.options_set = document.get_options_set_name();
    }
    else if (ZPUrlPtr output = document.get_output_url())
    {
        entry.crv = output;
    }
    else if (record_session(document))
    {
        // record_session has just put its entry at the head, so the first session is this
        // document's.
        entry.session_key = sessions.Begin()->session_key;
    }
    return entry;
}

void ZPVindleWorkspacesSessions::save_workspace(const ZubDescStr& name,
                                                const std::vector<ZPVDDocument*>& documents)
{
    // The hold covers the whole loop so that recording a later document does not trim the session
    // of an earlier one, whose key is already in an entry.
    ZPVindleWorkspacesHold hold(*this);
    CZUBList<SZPVindleWorkspaceEntry> entries;
    for (ZPVDDocument* document : documents)
        entries.AddTail(make_entry(*document));
    // With an empty name the sessions have still been recorded above, but no workspace changes.
    if (name.is_empty())
        return;
    const auto it = find_workspace(name);
    // A workspace must already exist to receive the entries; this method does not add one.
    if (it != workspaces.End())
        it->entries = std::move(entries);
    last_saved_workspace = name;
}

// ---- File ---------------------------------------------------------------------------------

ZubError ZPVindleWorkspacesSessions::load()
{
    if (m_configuration_folder.is_empty())
        return ZubError(no_folder_code);
    // Set before reading, so that a failed read still permits save and load_once does not read
    // again. A missing configuration folder returns earlier and leaves the store unloaded, so a
    // later call can try again.
    m_loaded = true;
    ZubDescStr text;
    const ZubDescStr path = join(m_configuration_folder, file_name);
    const ZubError read = fnReadTextFile(path, text, ZubEnc::utf8, true);
    // Whatever was remembered of the file no longer counts; it is remembered anew only after a
    // complete load.
    m_file_bytes.forget();
    if (read.code() >= 1000)
    {
        // A missing file needs no backup. Any other read failure means there may be content worth
        // keeping, so the next save copies the file first.
        m_backup_pending = read.code() != missing_file_code;
        return read;
    }
    XmlSerializer xml;
    int code = xml.Parse(text);
    if (code < 1000)
        code = load_from_xml(xml, nullptr);
    if (code >= 1000)
    {
        m_backup_pending = true;
        return ZubError(code);
    }
    m_backup_pending = false;
    // What a save right after this load writes (before the clean-up, whose removals a save
    // then writes): a later save that would write the same has nothing new to write.
    std::string loaded;
    if (serialize(loaded).code() < 1000)
        m_file_bytes.remember(path, loaded);
    clean_sessions_folder();
    return ZubError();
}

ZubError ZPVindleWorkspacesSessions::load_once()
{
    if (m_loaded)
        return ZubError();
    const ZubError error = load();
    // On a first run without a file, the store starts with workspaces "0" to "3". The load error
    // is still returned, so a caller must expect a failure code together with a usable store.
    if (error.code() >= 1000 && workspaces.is_empty())
    {
        for (const char* name : {"0", "1", "2", "3"})
            add_workspace(utf8(name));
        last_saved_workspace = utf8("0");
    }
    return error;
}

ZubError ZPVindleWorkspacesSessions::serialize(std::string& bytes)
{
    XmlSerializer xml;
    int code = xml.Clear(true);
    if (code < 1000)
        code = save_to_xml(xml, nullptr, 0);
    if (code >= 1000)
        return ZubError(code);
    // The text starts with the UTF-8 byte order mark. Both load and save build their bytes here,
    // which is what makes the comparison in save meaningful.
    bytes = "\xEF\xBB\xBF";
    bytes += bytes_of(xml.GetXML());
    return ZubError();
}

ZubError ZPVindleWorkspacesSessions::save()
{
    // A store that was never loaded is not written, since its empty lists would replace the user's
    // file. This returns success.
    if (!m_loaded)
        return ZubError();
    // Cleaning comes before serialising, so sessions whose template file is gone are not written.
    clean_sessions_folder();
    ZubError error = ZubFileSystem::create_folder(m_configuration_folder, true, true);
    if (error.code() >= 1000)
        return error;

    std::string bytes;
    error = serialize(bytes);
    if (error.code() >= 1000)
        return error;

    const ZubDescStr path = join(m_configuration_folder, file_name);
    // Nothing changed since the file was read or written: it is left as it is.
    if (!m_backup_pending && m_file_bytes.holds(path, bytes))
        return ZubError();
    if (m_backup_pending)
    {
        // The file that could not be read is kept before it is replaced.
        error = fnKeepBackupCopy(path, join(m_configuration_folder, backup_file_name),
                                 file_permissions);
        // Having no file to copy is fine. Any other failure ends the save, with the unreadable
        // file still in place and the backup still pending.
        if (error.code() >= 1000 && error.code() != missing_file_code)
            return error;
        ZubError::clear_thread_description();
        // Cleared once the copy is made, so a later save does not replace the backup with a newer
        // file.
        m_backup_pending = false;
    }
    error = fnSaveFileSafely(path, bytes.data(), bytes.size(), file_permissions);
    // The bytes are remembered only after a successful write; after a failed one, the next save
    // does not take them for the file's content.
    if (error.code() < 1000)
        m_file_bytes.remember(path, bytes);
    return error;
}

// Code 0 means a record was found, and the normal end of the listing arrives as code 1123, which
// is turned into success. Another code is returned, and items may then hold part of the listing.
ZubError ZPVindleWorkspacesSessions::list_sessions_folder(std::vector<SFolderItem>& items) const
{
    CZUBSearchFile search;
    ALFindFileData record;
    ZubError listed = search.FindFirst(CZUBFileName(join(get_sessions_folder(), "*")), record);
    for (; listed.code() == 0; listed = search.FindNext(record))
        items.push_back(
            {record.name, record.modification_date, (record.attributes & folder_attribute) != 0});
    if (listed.code() != end_of_listing_code)
        return listed;
    ZubError::clear_thread_description();
    return ZubError();
}

// Brings the list and the folder into agreement both ways: sessions without a template file are
// dropped, and template files without a session are deleted once they are old enough.
void ZPVindleWorkspacesSessions::clean_sessions_folder()
{
    struct SFound
    {
        ZubGuid key;
        bool recent = false;
        bool referenced = false;
    };
    std::vector<SFolderItem> items;
    if (ensure_sessions_folder().code() >= 1000 || list_sessions_folder(items).code() >= 1000)
    {
        // Without the whole listing the entries cannot be compared with their files.
        ZubError::clear_thread_description();
        return;
    }
    // With a lifetime of 10 days, for example, an unreferenced file changed 9 days ago is kept and
    // one changed 11 days ago is deleted.
    const ZubDate cutoff = ZubDate::now() + (-session_file_lifetime_days);
    std::vector<SFound> found;
    for (const SFolderItem& item : items)
    {
        SFound file;
        // Folders and files not named like a session file are left out of the list, so the
        // deletion below cannot reach them.
        if (!item.is_folder && session_file_key(item.name, file.key))
        {
            file.recent = ZubDate::compare(item.modification_date, cutoff) > 0;
            found.push_back(file);
        }
    }
    for (auto it = sessions.Begin(); it != sessions.End();)
    {
        // The next position is taken before a removal, because the removed node can no longer lead
        // to it.
        auto next = it;
        ++next;
        bool present = false;
        for (SFound& file : found)
        {
            if (file.key == it->file_key)
            {
                file.referenced = present = true;
                break;
            }
        }
        if (!present)
            sessions.remove_node(it.node());
        it = next;
    }
    for (const SFound& file : found)
    {
        // A failed deletion is ignored; the file is still unreferenced and the next cleaning tries
        // again.
        if (!file.referenced && !file.recent)
            ZubFileSystem::remove(get_session_file_path(file.key), false, false);
    }
    ZubError::clear_thread_description();
}
