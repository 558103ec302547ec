// The configuration file: loading with its legacy form and version migrations, safe saving,
// the secondary files on demand and the reset at shutdown.
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/text/ZubTextFile.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/config/ZPXmlDictionary.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPSafeFileSave.h"

#include <ctime>
#include <exception>
#include <string>
#include <wx/log.h>

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::utf8;

constexpr int missing_file_code = 1064;
constexpr int empty_text_code = 1039;

std::string bytes_of(const ZubDescStr& text)
{
    const ZubDescStr u = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(u.get_data()), u.get_byte_length());
}

ZubDescStr text_of(const std::string& bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}

int compare_keys(const ZubDescStr& a, const ZubDescStr& b)
{
    return a.compare(b);
}

// The code of a ZubError thrown by a deeper load, any other exception as 1090.
template <class Step>
int guarded(Step&& step)
{
    try
    {
        return step();
    }
    catch (const ZubError& error)
    {
        return error.code() >= 1000 ? error.code() : ZPClientConfiguration::load_failure_code;
    }
    catch (const std::exception&)
    {
        ZubError::clear_thread_description();
        return ZPClientConfiguration::load_failure_code;
    }
}

bool exists(const std::string& path)
{
    const bool found = ZubFileSystem::is_folder(text_of(path)).code() == 0;
    ZubError::clear_thread_description();
    return found;
}

// "<path>.bak", or when that exists "<path>.<UTC date and time>[-n].bak".
std::string backup_path_for(const std::string& path)
{
    std::string backup = path + ".bak";
    if (!exists(backup))
        return backup;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string head = path + "." + stamp;
    backup = head + ".bak";
    for (int n = 2; exists(backup); ++n)
        backup = head + "-" + std::to_string(n) + ".bak";
    return backup;
}
} // namespace

// ---- Load ---------------------------------------------------------------------------------

ZubError ZPClientConfiguration::load(const ZubDescStr& path)
{
    // A device or a pipe is neither read (a read may never end) nor kept nor replaced.
    if (const ZubError refused = ZubFileSystem::check_replaceable(path); refused.is_failure())
    {
        const ZubError answer = finish_load(refused.code(), false);
        m_backup_pending = false;
        return answer;
    }
    ZubDescStr text;
    const ZubError read = fnReadTextFile(path, text, ZubEnc::utf8, true);
    m_file_bytes.forget();
    if (read.code() >= 1000)
    {
        const bool missing = read.code() == missing_file_code;
        ZubError answer = finish_load(read.code(), false);
        // Nothing to keep when there was no file.
        if (missing)
            m_backup_pending = false;
        return answer;
    }
    m_file_bytes_as_read = false;
    const ZubError answer = load_text(text);
    // A later save that would write what the file holds has nothing new to write. Not for a
    // file that must be rewritten: one kept as a backup, or one of an older layout.
    if (answer.code() < 1000 && !m_backup_pending && !m_older_layout)
    {
        // As UTF-8 with the signature, the form a save writes.
        std::string read = bytes_of(text);
        if (read.compare(0, 3, "\xEF\xBB\xBF") != 0)
            read.insert(0, "\xEF\xBB\xBF");
        m_file_bytes.remember(path, read);
        m_file_bytes_as_read = true;
    }
    return answer;
}

ZubError ZPClientConfiguration::load_text(const ZubDescStr& text)
{
    m_older_layout = false;
    int code = guarded(
        [&]
        {
            // The parser takes UTF-8 without the signature.
            std::string bytes = bytes_of(text);
            if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
                bytes.erase(0, 3);
            if (bytes.empty())
                return empty_text_code;
            XmlSerializer xml;
            const int parsed = xml.Parse(text_of(bytes));
            if (parsed >= 1000)
                return parsed;
            return read_document(xml);
        });
    // A newer or unreadable version leaves the content unread, without an error.
    const bool content_ignored = code == -1;
    return finish_load(content_ignored ? 0 : code, content_ignored);
}

int ZPClientConfiguration::read_document(XmlSerializer& xml)
{
    Element root = nullptr;
    ZubDescStr version_text;
    if (xml.GetElement(nullptr, utf8("configuration"), root) >= 1000 ||
        xml.GetAttribute(root, utf8("version"), version_text) >= 1000)
    {
        // A legacy options file: its root is the default options set and the configuration.
        ZubError::clear_thread_description();
        m_older_layout = true;
        SZPVindleAllDocumentsOptions set;
        const int code = guarded(
            [&]
            { return LoadAllDocumentsOptionsFromXML(xml, nullptr, utf8("configuration"), set); });
        // Stored after the content, whose absent "sessions" would empty the sets again.
        const int content = code >= 1000 ? code : read_content(xml, root);
        store_options_set(default_session_name, &set);
        return content;
    }
    std::int32_t file_version = 0;
    if (xml.ReadInt(root, utf8("version"), file_version) >= 1000 || file_version > current_version)
    {
        ZubError::clear_thread_description();
        return -1;
    }
    const int code = read_content(xml, root);
    m_older_layout = file_version < current_version;
    if (file_version <= 4)
        gather_shared_documents_options();
    if (file_version <= 5)
        layout.per_doc_type_perspectives.Empty();
    return code;
}

int ZPClientConfiguration::read_content(XmlSerializer& xml, Element root)
{
    const ZubDescStr here(ZubEnc::utf8);
    return chain(
        [&] { return guarded([&] { return LoadVindleConfigFromXML(xml, root, here, *this); }); },
        [&]
        {
            // A repeated key's later record wins.
            return guarded(
                [&]
                {
                    return LoadDictionaryFromXML(xml, root, utf8("mrus"), mrus, utf8("value"),
                                                 utf8("key"), false);
                });
        },
        [&] { return guarded([&] { return plugins.load_from_xml(xml, utf8("plugins"), root); }); },
        [&]
        { return guarded([&] { return sessions.load_from_xml(xml, utf8("sessions"), root); }); },
        [&] { return guarded([&] { return sites.load_from_xml(xml, utf8("sites"), root); }); },
        [&] { return guarded([&] { return import_legacy_mrus(xml, root); }); });
}

ZubError ZPClientConfiguration::finish_load(int code, bool content_ignored)
{
    ZubDescriptiveError cause(code >= 1000 ? ZubError(code) : ZubError());
    const int completed = guarded(
        [&]
        {
            complete_options_sets();
            return 0;
        });
    if (completed >= 1000)
    {
        // The default key read from the file is no usable key (text that does not convert):
        // the default set goes under the standard key.
        default_session_name = utf8("-");
        (void)guarded(
            [&]
            {
                complete_options_sets();
                return 0;
            });
        if (code < 1000)
        {
            code = completed;
            cause = ZubDescriptiveError(ZubError(completed));
        }
    }
    version = current_version;
    m_backup_pending = code >= 1000 || content_ignored;
    if (content_ignored)
        wxLogWarning("The configuration file was written by a newer version or has no readable "
                     "version; its content is ignored and kept as a backup at the next save.");
    if (code < 1000)
        return ZubError();
    wxLogWarning("Loading the configuration failed with error %d: %s", code,
                 wxString::FromUTF8(bytes_of(cause.get_full_text())));
    return ZubError(load_failure_code, "in ZPClientConfiguration::load");
}

// ---- Save ---------------------------------------------------------------------------------

int ZPClientConfiguration::write_document(std::string& bytes)
{
    // The file is always in the current form, also for a configuration never loaded (a
    // lower number would make the next load migrate it again).
    struct VersionScope
    {
        std::int32_t& version;
        const std::int32_t kept;
        ~VersionScope() { version = kept; }
    } scope{version, version};
    version = current_version;
    XmlSerializer xml;
    Element root = nullptr;
    int code = chain([&] { return xml.Clear(true); },
                     [&] { return xml.CreateElement(nullptr, utf8("configuration"), root); });
    if (code >= 1000)
        return code;
    code =
        chain([&] { return sites.save_to_xml(xml, utf8("sites"), root, 0); },
              [&] { return plugins.save_to_xml(xml, utf8("plugins"), root, 0); },
              [&] { return sessions.save_to_xml(xml, utf8("sessions"), root, 0); },
              [&]
              {
                  return SaveDictionaryToXML(xml, root, utf8("mrus"), mrus, 0, compare_keys,
                                             utf8("value"), utf8("key"));
              },
              [&] { return SaveVindleConfigToXML(xml, root, ZubDescStr(ZubEnc::utf8), *this, 0); });
    if (code >= 1000)
        return code;
    bytes = "\xEF\xBB\xBF" + bytes_of(xml.GetXML());
    return 0;
}

ZubError ZPClientConfiguration::save(const ZubDescStr& path)
{
    if (const ZubError refused = ZubFileSystem::check_replaceable(path); refused.is_failure())
    {
        wxLogWarning("%s", wxString::FromUTF8(bytes_of(ZubError::get_thread_description().message)));
        return refused;
    }
    const std::string target = bytes_of(path);
    const std::string::size_type slash = target.rfind('/');
    if (slash != std::string::npos && slash > 0)
    {
        const ZubError made =
            ZubFileSystem::create_folder(text_of(target.substr(0, slash)), true, true);
        if (made.code() >= 1000)
            return made;
    }
    std::string bytes;
    const int written = guarded([&] { return write_document(bytes); });
    if (written >= 1000)
        return ZubError(written);
    // Nothing changed since the file was read or written: it is left as it is.
    if (!m_backup_pending && holds_content(path, bytes))
        return ZubError();
    if (m_backup_pending && exists(target))
    {
        // The file this run could not read, or read only in part, is kept before it is replaced.
        const std::string backup = backup_path_for(target);
        const ZubError kept = fnKeepBackupCopy(path, text_of(backup), file_permissions);
        if (kept.code() >= 1000)
            return kept;
        wxLogWarning("The configuration file was kept as %s before being replaced.",
                     wxString::FromUTF8(backup));
    }
    const ZubError saved = fnSaveFileSafely(path, bytes.data(), bytes.size(), file_permissions);
    if (saved.code() < 1000)
    {
        m_backup_pending = false;
        m_file_bytes.remember(path, bytes);
        m_file_bytes_as_read = false;
    }
    return saved;
}

bool ZPClientConfiguration::holds_content(const ZubDescStr& path, const std::string& bytes)
{
    if (m_file_bytes.holds(path, bytes))
        return true;
    if (!m_file_bytes_as_read)
        return false;
    m_file_bytes_as_read = false;
    // The text as read, laid out otherwise or changed since: its content as this program
    // writes it, from a configuration that loads only that text.
    ZPClientConfiguration loaded;
    std::string written;
    if (loaded.load_text(text_of(m_file_bytes.bytes())).code() >= 1000 ||
        guarded([&] { return loaded.write_document(written); }) >= 1000)
    {
        m_file_bytes.forget();
        return false;
    }
    m_file_bytes.replace_bytes(written);
    return m_file_bytes.holds(path, bytes);
}

// ---- Secondary files and reset ------------------------------------------------------------

ZubError ZPClientConfiguration::ensure_loaded(int flags)
{
    if (flags & load_syntax_colouring)
    {
        const ZubError loaded = m_syntax_colouring.load_user_or_factory();
        if (loaded.code() >= 1000)
            return loaded;
        syntax_colouring_options = &m_syntax_colouring;
    }
    if (flags & load_workspaces)
    {
        if (!m_workspaces_load_tried)
        {
            m_workspaces_load_tried = true;
            (void)m_workspaces.load_once();
            ZubError::clear_thread_description();
        }
        const std::int32_t limit = options_handling.max_sessions_count;
        m_workspaces.set_session_limit(limit < 1 ? 1 : limit);
    }
    return ZubError();
}

void ZPClientConfiguration::reset()
{
    m_syntax_colouring.clear();
    static_cast<SZPVindleConfig&>(*this) = SZPVindleConfig();
}
