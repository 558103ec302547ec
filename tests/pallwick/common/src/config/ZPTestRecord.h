// A small configuration record of the configuration tests, counting its constructions. Its
// run-time class is implemented once per test executable (ConfigurationObjectTest.cpp).
#pragma once

#include "pallwick/common/src/config/IZPConfigurationObject.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

// A configuration record: an int and a text, counting constructions and keeping the last
// object built, so that tests see what a load created and when the old object died.
class ZPTestRecord : public ZPCounted<IZPConfigurationObject>
{
public:
    static inline int constructed = 0;
    static inline ZPTestRecord* last = nullptr;
    // The newest object's count at the moment an older one was destroyed (-1 until then).
    static inline int newest_count_at_destruction = -1;

    ZPTestRecord()
    {
        ++constructed;
        last = this;
    }
    ZPTestRecord(const ZPTestRecord& other)
        : ZPCounted<IZPConfigurationObject>(other), value(other.value), label(other.label)
    {
        ++constructed;
    }
    ZPTestRecord& operator=(const ZPTestRecord& other)
    {
        operator=(static_cast<const IZPConfigurationObject&>(other));
        return *this;
    }
    ~ZPTestRecord() override
    {
        if (last == this)
            last = nullptr;
        else if (last)
            newest_count_at_destruction = last->get_ref_count();
    }

    int save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                    int mode) const override
    {
        Element e = nullptr;
        int code = s.CreateElement(parent, name, e);
        if (code >= 1000)
            return code;
        code = s.WriteInt(e, vindle_test::u8("value"), value, mode);
        if (code >= 1000)
            return code;
        return s.WriteString(e, vindle_test::u8("label"), label, mode);
    }
    // "label" is optional, "value" required (1116 without it), read in that order.
    int load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent) override
    {
        Element e = nullptr;
        int code = s.GetElement(parent, name, e);
        if (code >= 1000)
            return code;
        const ZubDescStr keep = label;
        code = s.ReadString(e, vindle_test::u8("label"), label, &keep);
        if (code >= 1000)
            return code;
        return s.ReadInt(e, vindle_test::u8("value"), value);
    }
    bool operator==(const IZPConfigurationObject& other) const override
    {
        const ZPTestRecord& same = of_class<ZPTestRecord>(other);
        return value == same.value && label.compare(same.label) == 0;
    }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        const ZPTestRecord& same = of_class<ZPTestRecord>(other);
        value = same.value;
        label = same.label;
        return IZPConfigurationObject::operator=(other);
    }

    std::int32_t value = 0;
    ZubDescStr label;

    wxDECLARE_DYNAMIC_CLASS(ZPTestRecord);
};
