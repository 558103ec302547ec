// URI texts (typed addresses, script members) through the URI value and the copies of its
// components to and from a script object.
// Input: the whole input is the URI text, also given to `NQUri::unescape`.
// Checks: decoding always gives valid UTF-8, and a text without "%" that is valid UTF-8
// comes back unchanged; components written to an object and read back give the same
// scheme, server, path, query, fragment and user, and never the password.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/remote/NQUri.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"

#include <memory>
#include <string>
#include <wx/string.h>

using vindle_fuzz::check;

namespace
{
bool valid_utf8(const std::string& bytes)
{
    return bytes.empty() || !wxString::FromUTF8(bytes.data(), bytes.size()).empty();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    vindle_fuzz::Input input(data, size);
    const std::string text(input.rest());
    const ZubDescStr typed = vindle_fuzz::text_of(text, ZubEnc::utf8);

    const std::string decoded = vindle_fuzz::bytes_of(NQUri::unescape(typed));
    check(valid_utf8(decoded), "decoding gives valid UTF-8");
    if (text.find('%') == std::string::npos && valid_utf8(text))
        check(decoded == text, "a text without escapes stays");

    const NQUri uri(typed);
    auto pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    env.install_builtins();
    ZubIGCVariant object(&env.stack);
    check(env.heap->create_object(object.value) == 0, "an object is made");
    check(fnPutUriComponents(env.stack, uri, *object.value.get_object()) == 0,
          "every component is written");
    NQUri back;
    check(fnGetUriComponents(env.stack, *object.value.get_object(), back) == 0, "read back");
    const auto same = [&](ZubDescStr (NQUri::*part)() const)
    { return vindle_fuzz::bytes_of((uri.*part)()) == vindle_fuzz::bytes_of((back.*part)()); };
    check(same(&NQUri::scheme) && same(&NQUri::server) && same(&NQUri::path) &&
              same(&NQUri::query) && same(&NQUri::fragment) && same(&NQUri::user),
          "components survive the object");
    check(back.password().is_empty(), "no password reaches scripts");
    env.stack.clear_pending_exception();
    return 0;
}
