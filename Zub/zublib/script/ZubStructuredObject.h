// ZubInterpreter::StructuredObject: the script object whose members are the leaves of a
// native structure, read and written through the structure's static type description
// (ZubNativeBinding.h), nested structures flattened into dotted member paths.
#pragma once

#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/script/ZubScriptableObject.h"

namespace ZubInterpreter
{
// The native object and its description are borrowed; both stay null until the derived
// class (options structures, configuration objects) sets them, and reads and writes raise
// ReferenceError while either is missing. A member's path is its id's name (a numeric id
// looks up its decimal text). Every leaf is enumerable and writable; none can be deleted.
// Holds no script values: marking adds nothing to the base's. One thread.
class StructuredObject : public ZubPrototypedScriptableObject
{
    wxDECLARE_DYNAMIC_CLASS(StructuredObject);

public:
    StructuredObject() = default;
    // A copy is a new script object: no prototype, no heap registration, no description.
    StructuredObject(const StructuredObject&) : ZubPrototypedScriptableObject() {}
    StructuredObject& operator=(const StructuredObject&) { return *this; }
    ~StructuredObject() override = default;

    // "Structure".
    ZubDescStr get_class() const override;
    bool find_next_numeric_member(std::uint32_t from, std::uint32_t& found, bool backward) override;
    // Raises TypeError with an empty message.
    RuntimeError execute(ZubScriptableObject* this_object, std::uint32_t argc,
                         ZubInterpretStack& stack, ZubVariant& result, bool as_constructor) override;
    using ZubScriptableObject::execute;
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;

    // Sets the structure and its description (not owned; they must outlive the object or be
    // reset first).
    void set_native(void* native_object, const SNativeTypeDesc* description)
    {
        m_native_ptr = native_object;
        m_native_description = description;
    }
    const SNativeTypeDesc* cached_native_type_description() const { return m_native_description; }
    void* cached_native_type_ptr() const { return m_native_ptr; }

protected:
    void* m_native_ptr = nullptr;
    const SNativeTypeDesc* m_native_description = nullptr;

private:
    bool is_bound() const { return m_native_ptr && m_native_description; }
    // Resolves the id's path with `mode`.
    bool resolve(const SZubSOI& id, SNativeTypeDesc::SResolved& found, int mode) const;
};
} // namespace ZubInterpreter
