// ZubVariant: a script value: a kind and its payload (number, integer, boolean, object,
// string or reference to a member).
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/script/SZubSOI.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

class ZubScriptableObject;

// Kinds of script values. 4 and 8 are spare kinds, never produced. The integer kind holds
// values known to fit 32 bits and behaves like the number kind in every operation.
enum EZubVariantType : std::int32_t
{
    zvt_none = 0,      // no value at all (absent argument, empty completion)
    zvt_null = 1,
    zvt_undefined = 2,
    zvt_number = 3,    // double
    zvt_integer = 5,   // signed 32-bit
    zvt_object = 6,    // ZubScriptableObject*, never owning (the heap owns objects)
    zvt_boolean = 7,
    zvt_string = 9,    // ZubDescStr, owned
    zvt_reference = 10 // base object (may be null) and member id, owned
};

// A script value. Only the string and reference kinds own a payload that is built, copied
// and destroyed; objects are held by plain pointer. A value that must survive a call which
// may run script code (any conversion of an object) lives in a `ZubIGCVariant` linked to
// the stack, never in a bare local, so that the collector sees its object. One thread.
class ZubVariant
{
public:
    // The payload of a reference: a member of `base` (null: a name no scope has).
    struct SReference
    {
        ZubScriptableObject* base = nullptr;
        SZubSOI id;
    };

    ZubVariant() noexcept : m_type(zvt_none), m_number(0) {}
    ZubVariant(const ZubVariant& other) : ZubVariant() { assign(other); }
    // Takes the other's payload; the other is left with kind none.
    ZubVariant(ZubVariant&& other) noexcept : ZubVariant() { take(other); }
    ZubVariant& operator=(const ZubVariant& other)
    {
        assign(other);
        return *this;
    }
    ZubVariant& operator=(ZubVariant&& other) noexcept
    {
        take(other);
        return *this;
    }
    // Only the owning kinds have a payload to destroy (out of line).
    ~ZubVariant()
    {
        if (m_type >= zvt_string)
            destroy_payload();
    }

    EZubVariantType get_type() const { return EZubVariantType(m_type); }
    bool is_numeric() const { return m_type == zvt_number || m_type == zvt_integer; }

    // Nothing when the kind does not change; otherwise destroys the payload of an old kind
    // above 8, stores the new kind and builds the empty payload of a new kind above 8 (an
    // empty text; a null base with the empty member id). Other payloads are left as they
    // were: write them next.
    void switch_type(EZubVariantType type)
    {
        if (m_type == type)
            return;
        if (m_type < zvt_string && type < zvt_string)
            m_type = type;
        else
            switch_owning_type(type);
    }

    // Makes this a copy of `other`: switches the kind when it differs, then copies the
    // payload. Self-assignment does nothing.
    void assign(const ZubVariant& other)
    {
        if (m_type < zvt_string && other.m_type < zvt_string)
        {
            m_type = other.m_type;
            copy_plain_payload(other);
        }
        else
            assign_owning(other);
    }
    // Moves `other`'s value here and leaves `other` with kind none.
    void take(ZubVariant& other) noexcept
    {
        if (m_type < zvt_string && other.m_type < zvt_string)
        {
            m_type = other.m_type;
            copy_plain_payload(other);
            other.m_type = zvt_none;
        }
        else
            take_owning(other);
    }

    void set_none() { switch_type(zvt_none); }
    void set_null() { switch_type(zvt_null); }
    void set_undefined() { switch_type(zvt_undefined); }
    void set_number(double value)
    {
        switch_type(zvt_number);
        m_number = value;
    }
    void set_integer(std::int32_t value)
    {
        switch_type(zvt_integer);
        m_integer = value;
    }
    void set_boolean(bool value)
    {
        switch_type(zvt_boolean);
        m_boolean = value;
    }
    // Kind object holding `object`; kind null for a null pointer.
    void set_object(ZubScriptableObject* object)
    {
        if (!object)
        {
            set_null();
            return;
        }
        switch_type(zvt_object);
        m_object = object;
    }
    void set_string(const ZubDescStr& text)
    {
        switch_type(zvt_string);
        m_string = text;
    }
    void set_reference(ZubScriptableObject* base, const SZubSOI& id)
    {
        switch_type(zvt_reference);
        m_reference.base = base;
        m_reference.id = id;
    }

    // Payload access; the kind must match.
    double get_number() const { return m_number; }
    std::int32_t get_integer() const { return m_integer; }
    // The number or integer as a double.
    double get_numeric() const { return m_type == zvt_integer ? double(m_integer) : m_number; }
    bool get_boolean() const { return m_boolean; }
    ZubScriptableObject* get_object() const { return m_object; }
    const ZubDescStr& get_string() const { return m_string; }
    ZubDescStr& get_string() { return m_string; }
    const SReference& get_reference() const { return m_reference; }
    SReference& get_reference() { return m_reference; }
    // The object of an object value or the base of a reference; null otherwise.
    ZubScriptableObject* get_held_object() const
    {
        return m_type == zvt_object ? m_object : m_type == zvt_reference ? m_reference.base : nullptr;
    }

    // True and `object` when the value is a non-null object whose run-time class is T or
    // derives from it; otherwise false and a null `object`. Defined in ZubScriptableObject.h.
    template <class T>
    bool as_object(T*& object) const;

private:
    // The payload operations of the owning kinds (string 9 and reference 10); nothing for
    // the others.
    // The out-of-line forms of `switch_type`, `assign` and `take` when a kind owns a payload.
    void switch_owning_type(EZubVariantType type);
    void assign_owning(const ZubVariant& other);
    void take_owning(ZubVariant& other) noexcept;
    // The payload of a kind below 9 as bits (the widest of its members).
    void copy_plain_payload(const ZubVariant& other)
    {
        static_assert(sizeof(m_object) <= sizeof(m_number));
        std::memcpy(static_cast<void*>(&m_number), &other.m_number, sizeof m_number);
    }
    void construct_payload();
    void destroy_payload();
    // `target` and `source` have the same kind.
    static void copy_payload(ZubVariant& target, const ZubVariant& source);

    std::int32_t m_type;
    union
    {
        double m_number;
        std::int32_t m_integer;
        bool m_boolean;
        ZubScriptableObject* m_object;
        ZubDescStr m_string;
        SReference m_reference;
    };
};
