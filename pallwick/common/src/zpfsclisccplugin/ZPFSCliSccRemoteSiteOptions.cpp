// Source-control site options: reset state, XML form, equality, the field table and the
// version selectors of paths.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRemoteSiteOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFamilies.h"

#include <string>

using ZPXmlItem::chain;
using ZPXmlItem::utf8;

namespace
{
// Turns the settings of a source-control site into XML and into the selector text carried in URL
// paths, and reads both back. An object starts from the reset state, and set_defaults_from_url
// then lets the tool family found for the scheme fill it. get_version_parameters takes its names
// from this table and parse_version_parameters looks them up in it, so writer and reader cannot
// drift apart. The order of the names must match EField, since the enum value is the index:
// field_label is 2 and the third name is "label".
const char* const field_names[] = {"server",    "database",    "label",   "branch",     "date",
                                   "username",  "password",    "port",    "encrypt",    "compress",
                                   "recursive", "connections", "exepath", "exeversion", "revision"};

ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

ZubDescStr utf8_text(const std::string& bytes)
{
    return XMLite::utf8_bytes(bytes.data(), bytes.size());
}

// A percent-decoded part of a path, its control characters kept escaped.
ZubDescStr decoded(const std::string& bytes)
{
    // Decoding comes first and the controls are then escaped again: "a%20b%0A" becomes "a b%0A",
    // because a space (0x20) is not a control character.
    return fnCliSccKeepControlsEscaped(NQUri::unescape(utf8_text(bytes)));
}

// Shared by format_version_date and parse_version_date, so a written date reads back, for example
// "2024-03-05,14:07:09". The form holds no ";", the character at which parse_version_parameters
// splits.
const char* const version_date_format = "%Y-%m-%d,%H:%M:%S";
} // namespace

ZPFSCliSccRemoteSiteOptions::ZPFSCliSccRemoteSiteOptions()
{
    // The members that reset leaves alone still have defined values here, from their initializers
    // in the class.
    reset();
}

ZPFSCliSccRemoteSiteOptions::ZPFSCliSccRemoteSiteOptions(const ZubDescStr& url_text)
{
    reset();
    set_defaults_from_url(NQUri(url_text));
}

ZPFSCliSccRemoteSiteOptions ZPFSCliSccRemoteSiteOptions::defaults_for_scheme(
    const ZubDescStr& scheme, const CZUBList<ZubDescStr>* allowed_tools)
{
    if (const IZPFSCliScc* family = fnFindCliSccFamilyForScheme(scheme, allowed_tools))
        return family->get_default_site_options(scheme, allowed_tools);
    return ZPFSCliSccRemoteSiteOptions();
}

void ZPFSCliSccRemoteSiteOptions::set_defaults_from_url(const NQUri& uri)
{
    IZPFSCliScc::ToolIds active;
    const bool has_active = fnGetCliSccActiveTools(active);
    const ZubDescStr scheme = uri.scheme();
    // A family serving one of the active tools wins. The second lookup, over all tools, runs when
    // there is no active list or when nothing in it handles the scheme.
    const IZPFSCliScc* family =
        has_active ? fnFindCliSccFamilyForScheme(scheme, &active) : nullptr;
    if (!family)
        family = fnFindCliSccFamilyForScheme(scheme);
    if (!family)
    {
        reset();
        return;
    }
    // A copy: the options may be handed their own URI.
    const NQUri source = uri;
    // The active list is passed on even when the family came from the wider lookup, so the family
    // may be handed a list that holds none of its tools for this scheme.
    family->fill_site_options(source, *this, has_active ? &active : nullptr);
}

void ZPFSCliSccRemoteSiteOptions::reset()
{
    // The cast replaces only the URI part of the object; the fields declared in this class are set
    // one by one below.
    static_cast<NQUri&>(*this) = NQUri();
    encrypt = false;
    compress = false;
    try_recursive = true;
    max_connections = 2;
    database = ZubDescStr();
    branch = ZubDescStr();
    label = ZubDescStr();
    version_date = ZubDate();
    cached_indicator = 200;
}

int ZPFSCliSccRemoteSiteOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name,
                                             Element parent, int mode) const
{
    // Nothing is written while the arguments are built: text and flag only return callables, which
    // chain receives in the order of the stored members.
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            const auto text = [&](const char* key, const ZubDescStr& value) {
                return [&s, e, key, &value, mode]
                { return s.WriteString(e, utf8(key), value, mode); };
            };
            // The bool is captured by value because it is a parameter of this helper and is gone
            // when the callable runs. The string above may be captured by reference because it
            // refers to a member.
            const auto flag = [&](const char* key, bool value) {
                return [&s, e, key, value, mode] { return s.WriteBool(e, utf8(key), value, mode); };
            };
            return chain(
                [&] { return NQUri::save_to_xml(s, utf8("uri"), e, mode); },
                text("tool_id", tool_id),
                [&] { return s.WriteInt(e, utf8("max_connections"), max_connections, mode); },
                flag("try_recursive", try_recursive),
                flag("restrict_recursive", restrict_recursive),
                text("recursive_only_for", recursive_only_for), flag("encrypt", encrypt),
                flag("compress", compress), text("database", database), text("revision", revision),
                text("label", label), text("branch", branch),
                // No default: an unset date is stored too.
                [&] { return s.WriteDateTime(e, utf8("version_date"), version_date, mode); });
        });
}

int ZPFSCliSccRemoteSiteOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                               Element parent)
{
    // The fields are read in place, so a read that fails midway leaves the earlier members already
    // changed. Load into a temporary object when the old values must survive, as
    // ZPFSCliSccUrl::load_from_xml does.
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // A pointer to a default makes a member optional, a null pointer makes it required.
            // Both defaults live in this lambda so that they outlast the callables pointing to
            // them.
            const bool off = false;
            const ZubDescStr empty;
            const auto text = [&](const char* key, ZubDescStr& field, const ZubDescStr* def) {
                return [&s, e, key, &field, def] { return s.ReadString(e, utf8(key), field, def); };
            };
            const auto flag = [&](const char* key, bool& field, const bool* def)
            { return [&s, e, key, &field, def] { return s.ReadBool(e, utf8(key), field, def); }; };
            return chain([&] { return NQUri::load_from_xml(s, utf8("uri"), e); },
                         text("tool_id", tool_id, nullptr),
                         [&] { return s.ReadInt(e, utf8("max_connections"), max_connections); },
                         flag("try_recursive", try_recursive, nullptr),
                         flag("restrict_recursive", restrict_recursive, &off),
                         text("recursive_only_for", recursive_only_for, &empty),
                         flag("encrypt", encrypt, nullptr), flag("compress", compress, nullptr),
                         text("database", database, nullptr), text("revision", revision, &empty),
                         text("label", label, nullptr), text("branch", branch, nullptr),
                         [&] { return s.ReadDateTime(e, utf8("version_date"), version_date); });
        });
}

bool ZPFSCliSccRemoteSiteOptions::operator==(const ZPFSCliSccRemoteSiteOptions& other) const
{
    // 127 is 0x7F, all seven low bits set, so no URI component is left out of the comparison.
    constexpr std::uint32_t every_component = 127;
    return is_equal(other, every_component) && tool_id.compare(other.tool_id) == 0 &&
           max_connections == other.max_connections && encrypt == other.encrypt &&
           compress == other.compress && try_recursive == other.try_recursive &&
           same_version(other);
}

// ZPFSCliSccUrl::modify_url also relies on this to decide whether two URLs can share a site, so a
// new version selector has to be compared here too.
bool ZPFSCliSccRemoteSiteOptions::same_version(const ZPFSCliSccRemoteSiteOptions& other) const
{
    // Day numbers compared; an unset date is NaN and equals only another unset date.
    const bool same_date = (version_date.is_null() && other.version_date.is_null()) ||
                           version_date.to_double() == other.version_date.to_double();
    return database.compare(other.database) == 0 && branch.compare(other.branch) == 0 &&
           label.compare(other.label) == 0 && revision.compare(other.revision) == 0 && same_date;
}

ZubDescStr ZPFSCliSccRemoteSiteOptions::get_version_parameters() const
{
    // The order of the rows is the order of the output. With only branch "main" and revision "7"
    // set, the result is ";branch=main;revision=7".
    const struct
    {
        EField field;
        ZubDescStr value;
    } selectors[] = {{field_label, label},
                     {field_branch, branch},
                     {field_date, format_version_date()},
                     {field_revision, revision}};
    std::string out;
    for (const auto& selector : selectors)
    {
        if (selector.value.is_empty())
            continue;
        out += ';';
        out += field_names[selector.field];
        out += '=';
        // A separator inside a value has to be escaped: parse_version_parameters looks only behind
        // the last "/" or "\", so a plain one in a branch name would cut off the selectors before
        // it.
        out += XMLite::utf8_string(NQUri::escape(selector.value, false, false, true));
    }
    return utf8_text(out);
}

// Works in two independent passes, selectors from the last component and the database from the
// whole path. "/my%20db;type=db/src/a.c;label=V1" gives label "V1" and database "/my db", or "my
// db" without the leading separator.
void ZPFSCliSccRemoteSiteOptions::parse_version_parameters(const ZubDescStr& path_text,
                                                           bool database_without_leading_separator)
{
    // Cleared first so that a selector missing from the new path does not keep its old value. The
    // path is read only afterwards, so it must not refer to one of these members.
    label = ZubDescStr();
    branch = ZubDescStr();
    revision = ZubDescStr();
    database = ZubDescStr();
    version_date = ZubDate();
    const std::string path = XMLite::utf8_string(path_text);

    const std::size_t separator = path.find_last_of("/\\");
    const std::string last = separator == std::string::npos ? path : path.substr(separator + 1);
    // Starts at the first ";", which skips the file name before it.
    for (std::size_t at = last.find(';'); at != std::string::npos;)
    {
        const std::size_t next = last.find(';', at + 1);
        const std::string part =
            last.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        // Must move on before the checks below, or the continue for a part without "=" would
        // repeat the same part forever.
        at = next;
        const std::size_t equals = part.find('=');
        if (equals == std::string::npos)
            continue;
        // The part is split at its first "=" and decoded only afterwards, so "label=a=b" gives
        // "a=b" and an encoded ";" does not end the value. When a selector is repeated, the last
        // one wins.
        const std::string value = part.substr(equals + 1);
        switch (get_field_index(utf8_text(part.substr(0, equals))))
        {
        case field_label:
            label = decoded(value);
            break;
        case field_branch:
            branch = decoded(value);
            break;
        case field_revision:
            revision = decoded(value);
            break;
        case field_date:
            version_date = parse_version_date(decoded(value));
            break;
        // Reached by names outside the table, such as the "type" of a database marker in the last
        // component, and by fields that are no version selectors.
        default:
            break;
        }
    }

    static const std::string marker = ";type=db";
    const std::size_t found = path.find(marker);
    if (found == std::string::npos)
        return;
    const std::size_t after = found + marker.size();
    if (after != path.size() && path[after] != '/')
        return;
    std::string text = XMLite::utf8_string(decoded(path.substr(0, found)));
    // Exactly one "/" is removed or added: "/c:/db" becomes "c:/db", and the other way round. With
    // nothing before the marker the database is "/" when a leading separator is wanted, otherwise
    // empty.
    const bool leading = !text.empty() && text.front() == '/';
    if (database_without_leading_separator && leading)
        text.erase(0, 1);
    else if (!database_without_leading_separator && !leading)
        text.insert(0, 1, '/');
    database = utf8_text(text);
}

ZubDescStr ZPFSCliSccRemoteSiteOptions::format_version_date() const
{
    if (version_date.is_null())
        return ZubDescStr();
    return version_date.format(ascii(version_date_format), false, false);
}

ZubDate ZPFSCliSccRemoteSiteOptions::parse_version_date(const ZubDescStr& text)
{
    ZubDate date;
    if (ZubDate::parse_format(date, ascii(version_date_format), text) == 0)
        return date;
    // The general reading starts from an unset date, whatever the failed first attempt left in it.
    date = ZubDate();
    if (ZubDate::parse(date, text) != 0)
        return ZubDate();
    return date;
}

ZubDescStr ZPFSCliSccRemoteSiteOptions::get_field_name(std::int32_t index)
{
    // field_unknown (16) is also out of range, so an unsuccessful get_field_index result gives an
    // empty name here.
    if (index < 0 || index >= field_count)
        return ZubDescStr();
    return ascii(field_names[index]);
}

std::int32_t ZPFSCliSccRemoteSiteOptions::get_field_index(const ZubDescStr& name)
{
    const std::string text = XMLite::utf8_string(name);
    for (std::int32_t i = 0; i < field_count; ++i)
        if (text == field_names[i])
            return i;
    return field_unknown;
}

ZubDescStr fnCliSccKeepControlsEscaped(const ZubDescStr& text)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::string bytes = XMLite::utf8_string(text);
    std::string out;
    bool changed = false;
    for (const char c : bytes)
    {
        // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed and
        // would pass for a control character.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            out += '%';
            // The high half of the byte gives the first digit, the low half the second: a tab,
            // 0x09, becomes "%09" and 0x1F becomes "%1F".
            out += digits[byte >> 4];
            out += digits[byte & 15];
            changed = true;
        }
        else
            out += c;
    }
    return changed ? utf8_text(out) : text;
}
