// ZPVindleWorkspacesSessions: the store behind the launcher: named workspaces (lists of
// entries that reopen documents) and a bounded, newest-first history of recorded sessions,
// each saved as a template file "sessions/<32 hex digits>.crvt" beside the configuration;
// persisted in "mergeworkspacesnsessions.xml" of the configuration folder.
//
// The sessions folder is reached through the local file layer (Zub/zublin/platform) until
// the virtual file system lands; errors of session recording go to a report hook that the
// application fills with its error report.
//
// Threads: main thread only; nothing is locked.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/core/ZubMRU.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/vindle/src/config/ZPSavedFileBytes.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZPVDDocument;

// One remembered session.
struct SZPVindleSessionMetadata
{
    // When it was recorded (day number; unset: NaN).
    ZubDate last_use;
    // Names the session's template file.
    ZubGuid file_key;
    // The comparison's title when it was recorded.
    ZubDescStr title;
    // Identifies the comparison: its GUI type and sources (compute_session_key).
    ZubGuid session_key;
    // The document type's name.
    ZubDescStr document_type_id;

    // Orders by the whole day number of last_use (truncated toward zero), then by
    // session_key: 0 means the same comparison on the same day number (not the local
    // calendar day).
    struct KeyComparator
    {
        int operator()(const SZPVindleSessionMetadata& a, const SZPVindleSessionMetadata& b) const;
    };
};

// A document described by a single source.
struct SZPVindleWorkspaceEntrySingle
{
    ZubSmartValue<SSourceDescription> source;
    // The name of the document type to open it with.
    ZubDescStr document_type_id;
    // The key of the options set to open it with.
    ZubDescStr options_set;
};

// One document of a workspace: a single item (source set), a saved comparison (crv set) or
// a recorded session (session_key other than none); the other parts stay empty.
struct SZPVindleWorkspaceEntry : SZPVindleWorkspaceEntrySingle
{
    ZubGuid session_key;
    ZPUrlPtr crv;
};

struct SZPVindleWorkspace
{
    ZubDescStr name;
    // In document order.
    CZUBList<SZPVindleWorkspaceEntry> entries;
};

class ZPVindleWorkspacesSessions
{
public:
    using Sessions = ZubMRU<SZPVindleSessionMetadata, SZPVindleSessionMetadata::KeyComparator>;
    using Workspaces = CZUBList<SZPVindleWorkspace>;
    // (error, show a message box, context text): the application's error report.
    using ErrorReport = std::function<void(const ZubDescriptiveError& error, bool show_box,
                                           const ZubDescStr& context)>;

    static constexpr const char* file_name = "mergeworkspacesnsessions.xml";
    static constexpr const char* backup_file_name = "mergeworkspacesnsessions.xml.bak";
    static constexpr const char* sessions_folder_name = "sessions";
    static constexpr const char* session_file_extension = "crvt";
    static constexpr int default_session_limit = 256;
    // Unreferenced templates older than this many days are deleted by the cleaning.
    static constexpr double session_file_lifetime_days = 30.0;
    // Permissions of the file (and its scratch and backup copies) and of the sessions folder.
    static constexpr std::uint32_t file_permissions = 0600;
    static constexpr std::uint32_t folder_permissions = 0700;

    // Stored in the file; read and written back unchanged.
    std::int32_t version = 1;
    // The workspace the user works in; not stored.
    ZubDescStr current_workspace;
    // The workspace last saved into; stored.
    ZubDescStr last_saved_workspace;
    // Names unique (exact comparison), in creation order.
    Workspaces workspaces;
    // Newest first.
    Sessions sessions{default_session_limit};

    // One item of the sessions folder's listing.
    struct SFolderItem
    {
        // Last path component (UTF-8).
        ZubDescStr name;
        ZubDate modification_date;
        bool is_folder = false;
    };

    ZPVindleWorkspacesSessions() = default;
    virtual ~ZPVindleWorkspacesSessions() = default;
    ZPVindleWorkspacesSessions(const ZPVindleWorkspacesSessions&) = delete;
    ZPVindleWorkspacesSessions& operator=(const ZPVindleWorkspacesSessions&) = delete;

    // ---- Paths ------------------------------------------------------------------------

    // The folder of the main configuration file (local path); given by the application.
    void set_configuration_folder(const ZubDescStr& folder) { m_configuration_folder = folder; }
    const ZubDescStr& get_configuration_folder() const { return m_configuration_folder; }
    // "<configuration folder>/sessions".
    ZubDescStr get_sessions_folder() const;
    // "<sessions folder>/<file_key as 32 upper-case hex digits>.crvt".
    ZubDescStr get_session_file_path(const ZubGuid& file_key) const;
    // Creates the sessions folder (parents first, mode 0700) unless that was already done
    // during the current hold: within one hold it is done once, outside a hold every time.
    // 0 or the creation's failure.
    ZubError ensure_sessions_folder();

    // ---- Sessions ---------------------------------------------------------------------

    // The newest entry with that key whose last_use equals `date` exactly; an unset date
    // matches any last_use. End when none.
    Sessions::Iterator find_session(const ZubGuid& session_key, const ZubDate& date) const;
    // Removes the entry find_session finds, if any.
    void remove_session(const ZubGuid& session_key, const ZubDate& date);
    // MD5 of the UTF-8 text "<gui type>;<role 0 URL>;<role 1 URL>;<role 2 URL>;<role 3 URL>",
    // a missing or temporary URL giving an empty text.
    static ZubGuid compute_session_key(const ZPVDDocument& document);
    // Saves the document as a session template and puts its entry first. False, with nothing
    // added, for a single-file document, one without a URL on roles 0 to 2, one with a result
    // location, one with a URL that may not be kept in recently-used lists, and when the
    // folder or the template cannot be made (reported without a message box).
    bool record_session(ZPVDDocument& document);
    // The maximum becomes n (1 when n < 1); the oldest entries beyond it go at once.
    void set_session_limit(int n);
    int get_session_limit() const { return sessions.capacity(); }

    // ---- Workspaces -------------------------------------------------------------------

    Workspaces::Iterator find_workspace(const ZubDescStr& name) const;
    // Appends an empty workspace; false when the name exists.
    bool add_workspace(const ZubDescStr& name);
    // Removes it with its entries; clears the current workspace name when it was that one.
    void remove_workspace(const ZubDescStr& name);
    // 1001 "Workspace name already in use" when any workspace has new_name (itself
    // included), nothing renamed; else renames, and the current workspace name and
    // last_saved_workspace follow when they held old_name; 0.
    ZubError rename_workspace(const ZubDescStr& old_name, const ZubDescStr& new_name);
    // Makes one entry per document, in order, under one hold: single-item, crv, or a
    // recorded session (an empty entry when recording fails). A non-empty name replaces
    // that workspace's entries (when it exists) and becomes last_saved_workspace; with an
    // empty name the entries are discarded and the recorded sessions stay.
    void save_workspace(const ZubDescStr& name, const std::vector<ZPVDDocument*>& documents);

    // ---- File -------------------------------------------------------------------------

    // 1028 with nothing changed when there is no configuration folder. Otherwise marks the
    // store loaded, reads and parses the file (read failure, 1039, 1117), reads the root
    // (1116 for another root, 1090 for malformed content; what was read stays), then cleans
    // the sessions folder; 0.
    ZubError load();
    // 0 without writing when never loaded. Else cleans the sessions folder, creates the
    // configuration folder and replaces the file safely (mode 0600; the first save after a
    // failed load of an existing file first keeps it as ".bak"). 0 or the failure.
    ZubError save();
    // Loads unless loaded; when the load fails and there is no workspace, adds "0" to "3"
    // and last_saved_workspace becomes "0". The load's code (0 when already loaded).
    ZubError load_once();
    bool is_loaded() const { return m_loaded; }
    // Deletes unreferenced session templates older than 30 days and forgets entries whose
    // template is gone. Does nothing when the folder cannot be made or listed.
    void clean_sessions_folder();

    // The root element "workspaces-and-sessions" under parent (null: the document) with
    // its content. Reading: 1116 when the root is absent, 1090 for a missing value.
    int save_to_xml(XmlSerializer& serializer, XmlSerializer::Element parent, int mode) const;
    int load_from_xml(XmlSerializer& serializer, XmlSerializer::Element parent);

    // ---- Hold (fnHoldWorkspacesStore) --------------------------------------------------

    std::int32_t get_hold_count() const { return m_hold_count; }
    const ZubDate& get_hold_start() const { return m_hold_start; }
    bool is_sessions_folder_ready() const { return m_sessions_folder_ready; }

    void set_error_report(ErrorReport report) { m_report = std::move(report); }

protected:
    // Lists the sessions folder (every entry, names and modification dates); 0 or the
    // failure, after which `items` is meaningless. Stands in for the virtual file system's
    // folder contents.
    virtual ZubError list_sessions_folder(std::vector<SFolderItem>& items) const;

private:
    friend void fnHoldWorkspacesStore(ZPVindleWorkspacesSessions& store, bool hold) noexcept;

    // The file's bytes for the store as it is: signature and XML.
    ZubError serialize(std::string& bytes);
    // The document's single-item, crv or session entry (hold taken by the caller).
    SZPVindleWorkspaceEntry make_entry(ZPVDDocument& document);
    // Drops the oldest entries beyond the maximum.
    void trim_sessions(int keep);

    ZubDescStr m_configuration_folder;
    bool m_loaded = false;
    // The last load of an existing file failed: the next save keeps a backup first.
    bool m_backup_pending = false;
    // The content as loaded or last saved: a save that would write the same bytes writes nothing.
    ZPSavedFileBytes m_file_bytes;
    std::int32_t m_hold_count = 0;
    ZubDate m_hold_start;
    bool m_sessions_folder_ready = false;
    ErrorReport m_report;
};

// With hold true takes one hold on the store (the outermost one stamps the hold start with
// now and clears the sessions-folder-ready flag); with false releases one. Cannot fail.
void fnHoldWorkspacesStore(ZPVindleWorkspacesSessions& store, bool hold) noexcept;

// Holds the store for its lifetime, so an early return or an exception releases the hold.
class ZPVindleWorkspacesHold
{
public:
    explicit ZPVindleWorkspacesHold(ZPVindleWorkspacesSessions& store) : m_store(store)
    {
        fnHoldWorkspacesStore(m_store, true);
    }
    ~ZPVindleWorkspacesHold() { fnHoldWorkspacesStore(m_store, false); }
    ZPVindleWorkspacesHold(const ZPVindleWorkspacesHold&) = delete;
    ZPVindleWorkspacesHold& operator=(const ZPVindleWorkspacesHold&) = delete;

private:
    ZPVindleWorkspacesSessions& m_store;
};

// XML forms of the store's structures (every scalar always written in storage mode; every
// attribute mandatory when reading, 1090 when absent; an empty name means the parent).
int SaveToXMLObject(XmlSerializer& serializer, XmlSerializer::Element parent,
                    const ZubDescStr& name, const SZPVindleSessionMetadata& value, int mode);
int LoadFromXMLObject(XmlSerializer& serializer, XmlSerializer::Element parent,
                      const ZubDescStr& name, SZPVindleSessionMetadata& value);
int SaveToXMLObject(XmlSerializer& serializer, XmlSerializer::Element parent,
                    const ZubDescStr& name, const SZPVindleWorkspaceEntry& value, int mode);
int LoadFromXMLObject(XmlSerializer& serializer, XmlSerializer::Element parent,
                      const ZubDescStr& name, SZPVindleWorkspaceEntry& value);
int SaveToXMLObject(XmlSerializer& serializer, XmlSerializer::Element parent,
                    const ZubDescStr& name, const SZPVindleWorkspace& value, int mode);
int LoadFromXMLObject(XmlSerializer& serializer, XmlSerializer::Element parent,
                      const ZubDescStr& name, SZPVindleWorkspace& value);

// The value form of the structures above, for the list templates.
template <class T>
struct ZPVindleWorkspacesXmlForm
{
    static int save(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                    const T& value, int mode)
    {
        return SaveToXMLObject(s, parent, name, value, mode);
    }
    static int load(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                    T& value)
    {
        return LoadFromXMLObject(s, parent, name, value);
    }
};
template <>
struct ZPXmlValueForm<SZPVindleSessionMetadata>
    : ZPVindleWorkspacesXmlForm<SZPVindleSessionMetadata>
{
};
template <>
struct ZPXmlValueForm<SZPVindleWorkspaceEntry> : ZPVindleWorkspacesXmlForm<SZPVindleWorkspaceEntry>
{
};
template <>
struct ZPXmlValueForm<SZPVindleWorkspace> : ZPVindleWorkspacesXmlForm<SZPVindleWorkspace>
{
};
