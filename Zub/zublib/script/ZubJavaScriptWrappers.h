// The objects that hold a primitive value for scripts: Number, Boolean and String objects,
// as `ZubInterpretHeap::to_object` builds them. Their constructors and methods are those of
// the built-in classes.
#pragma once

#include "Zub/zublib/script/ZubInterpretObject.h"

class ZubJavaScriptNumber : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptNumber);

public:
    ZubJavaScriptNumber() = default;
    explicit ZubJavaScriptNumber(double value) : m_value(value) {}

    ZubDescStr get_class() const override;
    double get_value() const { return m_value; }
    void set_value(double value) { m_value = value; }

private:
    double m_value = 0;
};

class ZubJavaScriptBoolean : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptBoolean);

public:
    ZubJavaScriptBoolean() = default;
    explicit ZubJavaScriptBoolean(bool value) : m_value(value) {}

    ZubDescStr get_class() const override;
    bool get_value() const { return m_value; }
    void set_value(bool value) { m_value = value; }

private:
    bool m_value = false;
};

// The value keeps the encoding it was made with until it is read as UTF-8; that reading
// converts it in place and keeps the converted form.
class ZubJavaScriptString : public ZubInterpretObject
{
    wxDECLARE_DYNAMIC_CLASS(ZubJavaScriptString);

public:
    ZubJavaScriptString() = default;
    explicit ZubJavaScriptString(const ZubDescStr& value) : m_value(value) {}

    ZubDescStr get_class() const override;
    // `length` (UTF-8 code units of the value) is present, read-only, not enumerable and
    // never deleted; every other member is a plain one.
    bool can_put(const SZubSOI& id, ZubInterpretStack& stack) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    // The value as it was given.
    const ZubDescStr& get_value() const { return m_value; }
    void set_value(const ZubDescStr& value) { m_value = value; }
    // The value converted to UTF-8 (once); the conversion's error (1000 or more) when it
    // cannot be converted, the value then staying as it was.
    RuntimeError get_utf8_value(ZubDescStr& text);

private:
    ZubDescStr m_value;
};
