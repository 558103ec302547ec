// SRemoteSiteDefinition: one remote site, its address with credentials (the NQUri part) plus
// the protocol and the per-site connection settings, with its XML form.
#pragma once

#include "pallwick/common/src/remote/NQUri.h"
#include "pallwick/common/src/remote/ZPFSCUrlSchemes.h"

// A value, copied whole (the pass phrase too); used by one thread at a time.
struct SRemoteSiteDefinition : public NQUri
{
    // Left as they are by `reset`; a new definition is FTP without security until `set_uri`
    // or loading gives them.
    EZPCUrlScheme protocol = ezpcurl_ftp;
    std::int32_t security = ezpcurl_security_none;
    bool passive_mode = true;
    bool try_recursive = true;
    bool no_proxy = false;
    std::int32_t max_connections = 2;
    bool ssl_verify_peer = true;
    bool ssl_verify_host = true;
    bool explicit_auth = false;
    bool ssh_verify_server_pubkey_md5 = true;
    // The server key's MD5 fingerprint, 32 hexadecimal digits.
    ZubDescStr ssh_server_pubkey_md5;
    EZPCUrlAuthenticationKind authentication_kind = ezpcurl_auth_password;
    ZubDescStr private_key_file_path;
    // Held in memory only: never written to XML.
    ZubDescStr private_key_passphrase;

    // The FTP passive mode new definitions start with: the remote-site plug-in installs the
    // source of its live options; without one, passive.
    using PassiveModeSource = bool (*)();
    static void set_passive_mode_source(PassiveModeSource source);

    SRemoteSiteDefinition();
    // reset, then set_uri.
    explicit SRemoteSiteDefinition(const NQUri& uri);

    // Every field but protocol and security to its value after reset, the address empty with
    // `save_password` on.
    void reset();
    // Takes the address from a URI (without its path, query and fragment, keeping the
    // current credentials when it has no user info); a scheme of the table sets protocol and
    // security; a "password" kind without both credentials becomes "agent" for SFTP, else
    // "password" with a user name and "anonymous" without.
    void set_uri(NQUri uri);

    // The element `name` holding the child "uri" (the address) and the attributes
    // "protocol", "security", "passive_mode", "max_connections", "authentication_kind",
    // "try_recursive", "no_proxy", "ssl_verify_host", "ssl_verify_peer", "explicit_auth",
    // "ssh_verify_server_pubkey_md5" (left out when off), "ssh_server_pubkey_md5" and
    // "private_key_file_path" (left out when empty); mode 0 leaves out what is left out.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const;
    // "uri" to "max_connections" are mandatory (1116); "authentication_kind" is a kind name
    // (1090 otherwise) or, when absent, the older mandatory "anonymous_connection"; the others
    // take their defaults when absent. The first failure stops it; the caller resets first.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent);
};
