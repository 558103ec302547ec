// ZPConfig as the script class "Configuration": member lookup by key and the array
// behaviour of numbered configurations.
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"

#include <cmath>

using ZubInterpreter::SNativeTypeDesc;

namespace
{
bool find_in_configuration(void* native_object, const ZubDescStr& name, void*& field,
                           const SNativeTypeDesc*& type, bool& opaque, ZubDescStr& name_out,
                           int mode, bool& found)
{
    return static_cast<const ZPConfig*>(native_object)
        ->find_script_member(name, field, type, opaque, name_out, mode, found);
}

const SNativeTypeDesc configuration_description = {
    ZPConfigurationScript::native_type_configuration.setter,
    ZPConfigurationScript::native_type_configuration.getter,
    find_in_configuration,
    nullptr,
    0,
    false};

bool is_length(const SZubSOI& id, ZubInterpretStack& stack)
{
    return stack.get_heap() && id == stack.get_heap()->common_id(cmi_length);
}

// The member number of a numbered configuration's key, or false.
bool key_number(const ZubDescStr& key, std::uint32_t& number)
{
    SZubSOI id;
    id.assign(key);
    number = id.index;
    return id.is_index();
}
} // namespace

const SNativeTypeDesc* ZPConfig::get_native_type_description() const
{
    return &configuration_description;
}

bool ZPConfig::find_script_member(const ZubDescStr& name, void*& field,
                                  const SNativeTypeDesc*& type, bool& opaque, ZubDescStr& name_out,
                                  int mode, bool& found) const
{
    found = false;
    // Reports a member holding (or now made to hold) an object.
    auto report = [&](const Key& key, SMember& member)
    {
        IZPConfigurationObject* object = make_present(key, member);
        if (!object)
            return false;
        type = object->get_native_type_description();
        field = object->get_native_type_ptr();
        if (!type || !field)
        {
            type = &ZPConfigurationScript::native_type_configuration_object;
            field = object;
        }
        // Every member stops the path (not only those of numbered configurations), so
        // enumerations, "find" and "find_index" see the keys in named ones too.
        opaque = true;
        name_out = ZubDescStr(ZubEnc::utf8);
        name_out += key;
        return true;
    };
    auto it = m_members.Begin();
    if (mode == 0 || mode == 1)
    {
        it = m_members.Find(Key(name));
        found = it != m_members.End();
        if (!found)
            return false;
        if (mode == 0)
            return report(it.GetKey(), *it);
        ++it;
    }
    else if (mode != -2)
        return false;
    // Stepping passes over members whose object cannot be made.
    for (; it != m_members.End(); ++it)
        if (report(it.GetKey(), *it))
            return true;
    return false;
}

bool ZPConfig::can_put(const SZubSOI& id, ZubInterpretStack& stack)
{
    if (m_numbered && (is_length(id, stack) || (id.is_index() && id.index <= m_next_number)))
        return true;
    return IZPConfigurationObject::can_put(id, stack);
}

bool ZPConfig::delete_member(const SZubSOI& id, ZubInterpretHeap&)
{
    if (!m_numbered || is_read_only() || !id.is_index() || id.index >= m_next_number)
        return false;
    remove_member(number_key(id.index));
    return true;
}

RuntimeError ZPConfig::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 const ZubVariant& value)
{
    if (!m_numbered || is_read_only())
        return IZPConfigurationObject::set_state(id, stack, value);
    if (id.is_index() && id.index <= m_next_number)
    {
        IZPConfigurationObject* source = nullptr;
        if (!value.as_object(source) || !m_default_class)
            return stack.raise_error(sec_type_error);
        const wxClassInfo* info = source->GetClassInfo();
        if (m_constrained ? info != m_default_class : !info->IsKindOf(m_default_class))
            return stack.raise_error(sec_type_error);
        ObjectPtr copy(create_object(info));
        if (!copy)
            return stack.raise_error(sec_type_error);
        *copy = *source;
        set_member(number_key(id.index), copy.pointer());
        return 0;
    }
    if (is_length(id, stack))
    {
        double number = 0;
        if (const RuntimeError error = stack.get_heap()->to_number(stack, value, number))
            return error;
        if (!(number >= 0 && number <= 4294967295.0) || std::floor(number) != number)
            return stack.raise_error(sec_range_error);
        const auto length = std::uint32_t(number);
        if (length < m_next_number)
        {
            for (std::uint32_t n = length; n < m_next_number; ++n)
                remove_member(number_key(n));
            m_next_number = length;
        }
        return 0;
    }
    return IZPConfigurationObject::set_state(id, stack, value);
}

RuntimeError ZPConfig::fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                              bool all)
{
    if (m_numbered && all && stack.get_heap() &&
        list.push(stack.get_heap()->common_id(cmi_length)) < 0)
        return 1024;
    return IZPConfigurationObject::fill_local_members_map(stack, list, all);
}

RuntimeError ZPConfig::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                       ZubVariant& value)
{
    if (m_numbered && is_length(id, stack))
    {
        value.set_number(double(m_next_number));
        return 0;
    }
    return IZPConfigurationObject::get_local_state(id, stack, value);
}

bool ZPConfig::has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                                  bool& writable)
{
    if (m_numbered && is_length(id, stack))
    {
        enumerable = false;
        writable = true;
        return true;
    }
    return IZPConfigurationObject::has_local_property(id, stack, enumerable, writable);
}

bool ZPConfig::find_next_numeric_member(std::uint32_t from, std::uint32_t& found, bool backward)
{
    if (!m_numbered)
        return IZPConfigurationObject::find_next_numeric_member(from, found, backward);
    bool any = false;
    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
    {
        std::uint32_t n = 0;
        if (!key_number(it.GetKey(), n) || !make_present(it.GetKey(), *it))
            continue;
        const bool beyond = from == 0xFFFFFFFFu || (backward ? n < from : n > from);
        if (beyond && (!any || (backward ? n > found : n < found)))
        {
            found = n;
            any = true;
        }
    }
    return any;
}
