// ZPFSCliSccRemoteSiteOptions: the site of a source-control URL, a URI plus what the tool
// needs besides (the tool, connection switches, recursion, the database and the version to
// work on), with its XML form, the site-field table and the version selectors that travel
// in URL paths (";label=V1;revision=42", the database marker ";type=db").
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDate.h"
#include "pallwick/common/src/remote/NQUri.h"

#include <cstdint>

// A value, used by one thread at a time.
class ZPFSCliSccRemoteSiteOptions : public NQUri
{
public:
    // The site-field table: names of macro variables and, for four of them, of version
    // parameters.
    enum EField : std::int32_t
    {
        field_server = 0,
        field_database = 1,
        field_label = 2,
        field_branch = 3,
        field_date = 4,
        field_username = 5,
        field_password = 6,
        field_port = 7,
        field_encrypt = 8,
        field_compress = 9,
        field_recursive = 10,
        field_connections = 11,
        field_exepath = 12,
        field_exeversion = 13,
        field_revision = 14,
        field_count = 15,
        // The answer for a name outside the table.
        field_unknown = 16
    };

    // The tool that serves the site.
    ZubDescStr tool_id;
    bool encrypt = false;
    bool compress = false;
    bool try_recursive = true;
    // Recursive listings only for the paths matching `recursive_only_for` (file masks).
    bool restrict_recursive = false;
    std::int32_t max_connections = 2;
    ZubDescStr database;
    ZubDescStr branch;
    ZubDescStr label;
    ZubDescStr revision;
    // Unset (null) when no date is selected.
    ZubDate version_date;
    ZubDescStr recursive_only_for;
    // Computed by the file system on first use (0 or 1); 200 until then. Never stored.
    std::int32_t cached_indicator = 200;

    // Empty texts, no date, then the reset values.
    ZPFSCliSccRemoteSiteOptions();
    // The reset values, then set_defaults_from_url with the parsed text.
    explicit ZPFSCliSccRemoteSiteOptions(const ZubDescStr& url_text);
    // An empty URI (`save_password` on), encrypt and compress off, try_recursive on, two
    // connections, no database, label, branch or date, `cached_indicator` 200; tool_id,
    // restrict_recursive, recursive_only_for and revision are kept.
    void reset();

    // The defaults that the first tool family handling the scheme (ignoring case; among the
    // allowed tools when a list is given) gives for it; the reset options when none does.
    static ZPFSCliSccRemoteSiteOptions defaults_for_scheme(
        const ZubDescStr& scheme, const CZUBList<ZubDescStr>* allowed_tools = nullptr);
    // The family handling the URI's scheme, first among the tools the user has activated,
    // then among all, fills these options from the URI; with none they are reset.
    void set_defaults_from_url(const NQUri& uri);

    // The element `name` holding the child "uri" and the attributes "tool_id",
    // "max_connections", "try_recursive", "restrict_recursive", "recursive_only_for",
    // "encrypt", "compress", "database", "revision", "label", "branch" and "version_date"
    // (an unset date is stored as the unset date).
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const;
    // The same order; "restrict_recursive", "recursive_only_for" and "revision" may be
    // absent (false, empty), any other absent member ends the read with 1116; 1090 for a
    // bad boolean, number or date.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent);

    // Equal URIs (the password included) and equal tool, connections, switches, database,
    // branch, label, revision and date (two unset dates are equal); the recursion
    // restriction and `cached_indicator` take no part.
    bool operator==(const ZPFSCliSccRemoteSiteOptions& other) const;
    bool operator!=(const ZPFSCliSccRemoteSiteOptions& other) const { return !(*this == other); }
    // The same version selected: database, label, branch and revision equal (exactly) and
    // equal dates (two unset dates are equal).
    bool same_version(const ZPFSCliSccRemoteSiteOptions& other) const;

    // ";label=…;branch=…;date=…;revision=…" for the selectors that are set, each value
    // percent-encoded with "/" and "\" escaped; empty when none is set.
    ZubDescStr get_version_parameters() const;
    // Empties the selectors and the database, then reads the selectors from the path's last
    // component and the database from the text before the first ";type=db" (when "/" or the
    // end follows it), with or without a leading "/". Never fails: what does not read is
    // left out.
    void parse_version_parameters(const ZubDescStr& path, bool database_without_leading_separator);
    // The date as "%Y-%m-%d,%H:%M:%S" in local time; empty when unset.
    ZubDescStr format_version_date() const;
    // That form, else the general date reading; an unset date when neither reads.
    static ZubDate parse_version_date(const ZubDescStr& text);

    // The name of a field (US-ASCII), empty outside the table; the index of a name (exact),
    // `field_unknown` for another.
    static ZubDescStr get_field_name(std::int32_t index);
    static std::int32_t get_field_index(const ZubDescStr& name);
};

// `text` (a percent-decoded part of a URL) with its control characters written as escapes
// again ("%00" for a NUL): a NUL would cut the argument a tool receives, and XML stores none
// of them as they are.
ZubDescStr fnCliSccKeepControlsEscaped(const ZubDescStr& text);
