// ZPVindleFilterOptions: the base of the filters and converters a comparison applies to its
// sources when loading and to its outputs when saving, as the configuration sees them: a
// name, an activation state, the test whether it applies, and equality.
//
// Until the document framework lands, this holds what the configuration uses; the
// framework's filter kinds derive from it.
#pragma once

#include "pallwick/common/src/config/IZPConfigurationObject.h"

#include <cstdint>

class ZPVindleFilterOptions : public ZPCounted<IZPConfigurationObject>
{
public:
    ZPVindleFilterOptions() = default;
    explicit ZPVindleFilterOptions(const ZubDescStr& name) : m_name(name) {}
    ZPVindleFilterOptions(const ZPVindleFilterOptions& other)
        : ZPCounted<IZPConfigurationObject>(other), m_name(other.m_name), m_active(other.m_active)
    {
    }

    const ZubDescStr& get_name() const { return m_name; }
    void set_name(const ZubDescStr& name) { m_name = name; }
    bool is_active() const { return m_active; }
    void set_active(bool active) { m_active = active; }
    // Whether the filter acts at that stage (0 loading, 1 saving); the base: when active.
    virtual bool should_apply(int stage) const
    {
        (void)stage;
        return m_active;
    }

    // Name and activation; ZubError 1029 for another class.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // Part 1: equal regardless of activation.
    bool is_subpart_equal(const IZPConfigurationObject& other, int part) const override;

    // Attributes "name" and "active" (both required).
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    wxDECLARE_DYNAMIC_CLASS(ZPVindleFilterOptions);

private:
    ZubDescStr m_name;
    bool m_active = true;
};

// The built-in XML filters: kind 0 pretty-prints XML sources when they are loaded, kind 1
// compacts XML outputs when they are saved.
class ZPVindleXmlFilterOptions : public ZPVindleFilterOptions
{
public:
    enum EKind : std::int32_t
    {
        kind_pretty_print = 0,
        kind_compact = 1
    };

    ZPVindleXmlFilterOptions() = default;
    // The three further values are those the options sets pass (0, false, true); the
    // document framework gives them their meaning.
    ZPVindleXmlFilterOptions(std::int32_t kind, const ZubDescStr& name, std::int32_t value0,
                             bool value1, bool value2)
        : ZPVindleFilterOptions(name), m_kind(kind)
    {
        (void)value0;
        (void)value1;
        (void)value2;
    }

    std::int32_t get_kind() const { return m_kind; }

    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    // The filter's attributes, then "kind" (required).
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    wxDECLARE_DYNAMIC_CLASS(ZPVindleXmlFilterOptions);

private:
    std::int32_t m_kind = kind_pretty_print;
};
