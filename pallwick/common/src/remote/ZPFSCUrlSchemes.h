// The remote sites' fixed tables: the protocols and the five supported schemes with their
// labels and default ports, and the authentication kinds with the names used in XML and by
// scripts.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/services/SControlWithItemLine.h"

#include <cstdint>

// The protocol of a site (XML key "protocol").
enum EZPCUrlScheme : std::int32_t
{
    // FTP, plain or over SSL.
    ezpcurl_ftp = 0,
    // No scheme produces it; proxies treat it as HTTP.
    ezpcurl_http_alike = 1,
    // HTTP, plain or over SSL.
    ezpcurl_http = 2,
    // SFTP (SSH).
    ezpcurl_sftp = 3
};

// Security of a site (XML key "security").
constexpr std::int32_t ezpcurl_security_none = 0;
constexpr std::int32_t ezpcurl_security_ssl = 1;

// One row of the scheme table.
struct SSchemeDescription
{
    EZPCUrlScheme protocol = ezpcurl_ftp;
    std::int32_t security = ezpcurl_security_none;
    // "ftp", "ftps", "http", "https", "sftp" (US-ASCII).
    ZubDescStr scheme;
    // Shown in scheme choices, not translated.
    ZubDescStr label;
    std::int32_t default_port = 0;
};

// The table's rows in order (ftp, ftps, http, https, sftp); they live for the whole run.
const SSchemeDescription* fnGetSchemeDescriptions(std::uint32_t& count);
// The first row of that protocol and, with `match_security`, that security; with the flag
// and no such row, the first row of the protocol alone. 1064 when none matches, `out` left.
ZubError fnGetSchemeDescription(EZPCUrlScheme protocol, std::int32_t security,
                                SSchemeDescription& out, bool match_security);
// The first row whose scheme equals the text exactly (case-sensitive); 1064 when none.
ZubError fnGetSchemeDescriptionByScheme(const ZubDescStr& scheme, SSchemeDescription& out);
// Appends one line per row in table order: the label, and the row as client data.
void fnGetSchemesChoiceLines(CZUBList<SControlWithItemLine>& lines);

// How a site authenticates; the value is the index of its name.
enum EZPCUrlAuthenticationKind : std::int32_t
{
    ezpcurl_auth_anonymous = 0,
    ezpcurl_auth_password = 1,
    ezpcurl_auth_private_key = 2,
    ezpcurl_auth_agent = 3
};

// "anonymous", "password", "private-key" or "agent" to its kind (exact); false, `kind` left,
// for another text.
bool fnZPCUrlAuthenticationKind_from_name(const ZubDescStr& name, EZPCUrlAuthenticationKind& kind);
// The same as an enumeration parser of the XML reader and the script binding.
bool fnZPCUrlAuthenticationKind_parse(const ZubDescStr& name, int& value);
// The kind's name (US-ASCII); a value outside 0 to 3 gives "anonymous".
ZubDescStr fnZPCUrlAuthenticationKind_to_name(std::int32_t kind);

// The kind as scripts see it: its name; writing a name outside the table is script error 224
// "invalid value '$0'" and leaves the field. The field is an EZPCUrlAuthenticationKind.
extern const ZubInterpreter::SNativeTypeDesc native_type_authentication_kind;
