// IZPConfigurationObject: the abstract base of options records and configurations: a
// read-only state, deep comparison, assignment, the transfer of settings between two
// documents' options and a partial comparison, all restricted to objects of the receiver's
// class (ZubError 1029 otherwise).
#pragma once

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSerializableSmartPtr.h"
#include "pallwick/common/src/config/IZPSerializableObject.h"

class IZPConfigurationObject : public IZPSerializableObject
{
public:
    // Code thrown for an object of another class.
    static constexpr int other_class_code = 1029;

    IZPConfigurationObject() = default;
    // Copies read_only; the copy starts registered on no heap.
    IZPConfigurationObject(const IZPConfigurationObject& other)
        : IZPSerializableObject(other), m_read_only(other.m_read_only)
    {
    }

    // "ConfigurationObject".
    ZubDescStr get_class() const override;

    bool is_read_only() const { return m_read_only; }
    // A script write: script error 224 "trying to modify read-only object" while read-only,
    // else the structured object's write.
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    // Nothing happens when the flag already has the value. Otherwise the flag takes it, and
    // with `recursive`, when the object has a member table and a structure, the walk hook
    // sets the configuration-object members it reaches the same way.
    virtual void set_read_only(bool read_only, bool recursive);

    // Takes over the settings one document's options pass to another's; the base assigns.
    // Throws ZubError 1029 for another class.
    virtual void doc_to_doc_transfer(const IZPConfigurationObject& other) { *this = other; }
    // Partial comparison selected by `flag`; the base answers false.
    virtual bool is_subpart_equal(const IZPConfigurationObject& other, int flag) const
    {
        (void)other;
        (void)flag;
        return false;
    }
    // Deep comparison and assignment. Implementations take `other` through `of_class` and so
    // throw ZubError 1029 for an object that is not a kind of their class. The base's
    // assignment (called by derived copy assignments) keeps read_only.
    virtual bool operator==(const IZPConfigurationObject& other) const = 0;
    virtual IZPConfigurationObject& operator=(const IZPConfigurationObject& other) = 0;

    // `other` as a T (T or a class derived from it); throws ZubError 1029 otherwise.
    template <class T>
    static const T& of_class(const IZPConfigurationObject& other)
    {
        const T* same = dynamic_cast<const T*>(&other);
        if (!same)
            throw_other_class();
        return *same;
    }

    // The walk of set_read_only's recursive step: given the object and the value, it calls
    // set_read_only (value, true) on every configuration-object member. Null (the default)
    // selects the script binding's description walk (ZPConfigurationScript.h).
    using ReadOnlyWalk = void (*)(IZPConfigurationObject& object, bool read_only);
    static void set_read_only_walk(ReadOnlyWalk walk);

protected:
    [[noreturn]] static void throw_other_class();

private:
    bool m_read_only = false;

    wxDECLARE_ABSTRACT_CLASS(IZPConfigurationObject);
};

// A configuration object saved with its class name.
using ZPConfigurationObjectPtr = ZubSerializableSmartPtr<IZPConfigurationObject>;
