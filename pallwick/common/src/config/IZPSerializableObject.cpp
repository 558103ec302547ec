// Run-time classes and the class-independent operations of the two object bases.
#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "pallwick/common/src/config/IZPSerializableObject.h"

#include <atomic>

wxIMPLEMENT_ABSTRACT_CLASS(IZPSerializableObject, ZubInterpreter::StructuredObject);
wxIMPLEMENT_ABSTRACT_CLASS(IZPConfigurationObject, IZPSerializableObject);

namespace
{
std::atomic<IZPConfigurationObject::ReadOnlyWalk> read_only_walk{nullptr};
}

ZubDescStr IZPSerializableObject::get_class() const
{
    return ZubDescStr("SerializableObject", ZUB_STR_END, ZubEnc::utf8);
}

ZubDescStr IZPConfigurationObject::get_class() const
{
    return ZubDescStr("ConfigurationObject", ZUB_STR_END, ZubEnc::utf8);
}

void IZPConfigurationObject::set_read_only(bool read_only, bool recursive)
{
    if (m_read_only == read_only)
        return;
    m_read_only = read_only;
    if (!recursive || !get_native_type_description() || !get_native_type_ptr())
        return;
    if (ReadOnlyWalk walk = read_only_walk.load(std::memory_order_acquire))
        walk(*this, read_only);
}

IZPConfigurationObject& IZPConfigurationObject::operator=(const IZPConfigurationObject&)
{
    return *this;
}

void IZPConfigurationObject::set_read_only_walk(ReadOnlyWalk walk)
{
    read_only_walk.store(walk, std::memory_order_release);
}

void IZPConfigurationObject::throw_other_class()
{
    ZubError::clear_thread_description();
    throw ZubError(other_class_code);
}
