// ZPClientConfiguration: the application's run-time configuration: the persisted model
// (SZPVindleConfig) read from and written to the configuration file, plus the
// syntax-colouring options and the workspaces-and-sessions store, each loaded from its own
// file on first demand (ensure_loaded). The application owns one for the whole run.
//
// The configuration file: UTF-8 with the byte-order mark and the declaration, root element
// "configuration" with "version" 6 holding "sites", "plugins", "sessions", "mrus" and then
// the members of SaveVindleConfigToXML. It carries enciphered passwords, so it is written
// with mode 0600, through a scratch file renamed over it.
//
// Threads: main thread only; nothing is locked.
#pragma once

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/vindle/src/config/SZPVindleConfig.h"
#include "pallwick/vindle/src/config/ZPSavedFileBytes.h"
#include "pallwick/vindle/src/config/ZPSyntaxColouringOptions.h"
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"

#include <cstdint>
#include <string>

class ZPClientConfiguration : public SZPVindleConfig
{
public:
    // The version files written by this program carry.
    static constexpr std::int32_t current_version = 6;
    // The code every failed load answers (its own cause is logged as a warning).
    static constexpr int load_failure_code = 1090;
    // Permissions of the file, its scratch file and its backups.
    static constexpr std::uint32_t file_permissions = 0600;
    // ensure_loaded flags.
    static constexpr int load_syntax_colouring = 2;
    static constexpr int load_workspaces = 4;

    // The model's defaults; nothing is read from disk.
    ZPClientConfiguration() = default;
    ZPClientConfiguration(const ZPClientConfiguration&) = delete;
    ZPClientConfiguration& operator=(const ZPClientConfiguration&) = delete;

    // Reads the configuration file at the local path `path` (any encoding the text reader
    // detects, UTF-8 otherwise). A root "configuration" without "version" is a legacy options
    // file: it becomes the default options set and is then read as configuration content.
    // Versions up to 6 are read (4 and older gather the shared documents options from the
    // sets, 5 and older drop the window perspectives); a newer version or one that is no
    // number is ignored. Always completes the options sets and sets the version to 6.
    // 0, or 1090 "in ZPClientConfiguration::load" for a missing, unreadable, empty or
    // ill-formed file or a failing member (what was read before stays; the cause is logged).
    ZubError load(const ZubDescStr& path);
    // The same from the file's text (the reading part of load).
    ZubError load_text(const ZubDescStr& text);
    // Creates the file's folder with its parents and writes the file safely (mode 0600),
    // with version 6 whatever the version member holds.
    // When the last load failed on an existing file or ignored a newer version, the first
    // save keeps that file first as "<path>.bak" (or a dated name when that exists). 0 or
    // the failure's code; the configuration is unchanged.
    ZubError save(const ZubDescStr& path);
    // The bytes save writes: the byte-order mark and the document in UTF-8, version 6. 0 or
    // the first writer's failure.
    int write_document(std::string& bytes);
    // Flag 2: the syntax-colouring options are loaded once; their failure is returned at once
    // (flag 4 is then not attempted); on success syntax_colouring_options designates them.
    // Flag 4: the workspaces store is loaded once (its outcome ignored), then its session
    // limit follows options_handling.max_sessions_count (at least 1). 0 otherwise.
    ZubError ensure_loaded(int flags);
    // Every model member back to its constructed value (the syntax-colouring reference
    // included), the syntax-colouring options unloaded and their indexes emptied; the
    // workspaces store is left alone. Called at shutdown, after saving.
    void reset();

    // Owned by the configuration; the application sets their paths and folder.
    ZPSyntaxColouringOptions& get_syntax_colouring() { return m_syntax_colouring; }
    ZPVindleWorkspacesSessions& get_workspaces() { return m_workspaces; }
    // Whether the next save keeps a backup of the file first.
    bool is_backup_pending() const { return m_backup_pending; }

private:
    // The document's content read as the file's version decides; the underlying code.
    int read_document(XmlSerializer& xml);
    // Step after step of the content: members, "mrus", "plugins", "sessions", "sites", then
    // the legacy recently-used elements.
    int read_content(XmlSerializer& xml, XmlSerializer::Element root);
    // Completion, the version, the backup mark and the answer for the underlying code.
    ZubError finish_load(int code, bool content_ignored);

    ZPSyntaxColouringOptions m_syntax_colouring;
    ZPVindleWorkspacesSessions m_workspaces;
    bool m_workspaces_load_tried = false;
    bool m_backup_pending = false;
    // The last load read a legacy file or an older version.
    bool m_older_layout = false;
    // The content as loaded or last saved: a save that would write the same bytes writes nothing.
    ZPSavedFileBytes m_file_bytes;
    // m_file_bytes holds the file's text as the last load read it (as UTF-8 with the
    // signature), which a save may lay out otherwise; see holds_content.
    bool m_file_bytes_as_read = false;
    // Whether a save of `bytes` to `path` has nothing to write: they are the bytes last saved,
    // the file's text as loaded, or what a save right after the load would have written
    // (worked out from that text only here, so that a run whose file a save would write
    // unchanged serialises the configuration once).
    bool holds_content(const ZubDescStr& path, const std::string& bytes);
};
