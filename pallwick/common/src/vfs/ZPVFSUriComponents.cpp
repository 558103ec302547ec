// URI components between an NQUri and a script object: the properties of URL objects and
// the reading of a URI given as an object.
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/src/remote/NQUri.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "pallwick/common/src/vfs/ZPVFSScriptSupport.h"

RuntimeError fnPutUriComponents(ZubInterpretStack& stack, const NQUri& uri,
                                ZubScriptableObject& object)
{
    // Passwords are never shown to scripts: "password" is always empty.
    const struct
    {
        const char* name;
        ZubDescStr text;
    } components[] = {{"scheme", uri.scheme()},   {"server", uri.server()},
                      {"port", uri.port()},       {"path", uri.path()},
                      {"query", uri.query()},     {"fragment", uri.fragment()},
                      {"password", ZubDescStr()}, {"user", uri.user()}};
    RuntimeError first = 0;
    for (const auto& component : components)
    {
        ZubVariant value;
        RuntimeError error = ZubInterpreter::set_utf8_string(component.text, value);
        if (error == 0)
            error = ZubScriptableObject::put_member(&object, vfs_script::id(component.name), stack,
                                                    value);
        if (error != 0 && first == 0)
            first = error;
    }
    return first;
}

bool fnGetDefinedScriptMember(ZubInterpretStack& stack, ZubScriptableObject& object,
                              const char* name, ZubVariant& value)
{
    const SZubSOI id = vfs_script::id(name);
    if (!object.has_property(id, stack, false, nullptr))
        return false;
    if (ZubScriptableObject::get_member(&object, id, stack, value) != 0)
    {
        stack.clear_pending_exception();
        return false;
    }
    return value.get_type() != zvt_undefined && value.get_type() != zvt_none;
}

namespace
{
// The member as text when it exists and is not undefined; false otherwise or when the
// conversion fails (its exception dropped).
bool member_text(ZubInterpretStack& stack, ZubScriptableObject& object, const char* name,
                 ZubDescStr& text)
{
    ZubIGCVariant value(&stack);
    if (!fnGetDefinedScriptMember(stack, object, name, value.value))
        return false;
    if (stack.get_heap()->to_string(stack, value.value, text) != 0)
    {
        stack.clear_pending_exception();
        return false;
    }
    return true;
}
} // namespace

RuntimeError fnGetUriComponents(ZubInterpretStack& stack, ZubScriptableObject& object, NQUri& uri)
{
    using Setter = void (NQUri::*)(const ZubDescStr&);
    const struct
    {
        const char* name;
        Setter setter;
    } components[] = {{"scheme", &NQUri::set_scheme},
                      {"server", &NQUri::set_server},
                      {"path", &NQUri::set_path},
                      {"query", &NQUri::set_query},
                      {"fragment", &NQUri::set_fragment}};
    for (const auto& component : components)
    {
        ZubDescStr text;
        if (member_text(stack, object, component.name, text))
            (uri.*component.setter)(text);
    }
    const SZubSOI port_id = vfs_script::id("port");
    if (object.has_property(port_id, stack, false, nullptr))
    {
        ZubIGCVariant value(&stack);
        std::uint32_t port = 0;
        if (ZubScriptableObject::get_member(&object, port_id, stack, value.value) == 0 &&
            value.value.get_type() != zvt_undefined && value.value.get_type() != zvt_none &&
            stack.get_heap()->to_uint32(stack, value.value, port) == 0)
            uri.set_port(port);
        else
            stack.clear_pending_exception();
    }
    ZubDescStr user;
    ZubDescStr password;
    member_text(stack, object, "user", user);
    member_text(stack, object, "password", password);
    uri.set_user_info(user, password);
    return 0;
}
