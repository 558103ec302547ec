// ZPConfig: the keyed collection of configuration objects behind options sets, sites, file
// types, filters, binary fields and source-control tools. Each member (under a wide-text key)
// holds an object, a member class, a GUID and a temporary mark. Numbered configurations use
// the keys "0", "1", ... like an array (holes allowed, next_number one past the highest);
// GUID-indexed ones find members by GUID. ZPConstrainedConfig<T> gives members the default
// class T. Its XML form (ZPConfigXml.cpp): "item" children with the key, a "guid" and the
// class-tagged object under the value element.
//
// Keys: every operation converts the key it is given to wide text (65565); keys compare by
// code point, case-sensitively. Member order is the table's own (11 buckets, never rehashed).
//
// Threads: only the reference count is atomic; one thread uses a configuration at a time.
// Comparisons are logically const but may create missing member objects (the members are
// mutable storage; creating one keeps the GUID index consistent).
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"

#include <cstdint>
#include <functional>

class ZPConfig : public ZPCounted<IZPConfigurationObject>
{
public:
    using Key = ZubDescStrE<ZubEnc::wide>;
    using ObjectPtr = ZubSmartPtr<IZPConfigurationObject>;

    struct SMember
    {
        // Class used to create the object when it is missing; may be null.
        const wxClassInfo* member_class = nullptr;
        ZPConfigurationObjectPtr object;
        // The none GUID until the member gets one.
        ZubGuid guid;
        // Temporary members are not saved.
        bool temporary = false;
    };

    // Chooses members: (key, object or null).
    using Predicate = std::function<bool(const ZubDescStr& key, IZPConfigurationObject* object)>;
    // Derives a text from a member: (configuration, key, object or null).
    using KeyFunction = std::function<Key(const ZPConfig& configuration, const ZubDescStr& key,
                                          IZPConfigurationObject* object)>;

    // Called for each member by for_each; false stops the walk.
    class Doer
    {
    public:
        virtual ~Doer() = default;
        virtual bool operator()(const ZPConfig& configuration, const ZubDescStr& key,
                                IZPConfigurationObject* object) = 0;
    };
    // Appends the key function's text of every member to `notes`.
    class FENoteKeys : public Doer
    {
    public:
        FENoteKeys(KeyFunction key_of, CZUBList<ZubDescStr>& notes)
            : m_key_of(std::move(key_of)), m_notes(notes)
        {
        }
        bool operator()(const ZPConfig& configuration, const ZubDescStr& key,
                        IZPConfigurationObject* object) override;

    private:
        KeyFunction m_key_of;
        CZUBList<ZubDescStr>& m_notes;
    };
    // Records key function's text -> key for every member (a later member wins).
    class FEIndexByKeys : public Doer
    {
    public:
        explicit FEIndexByKeys(KeyFunction key_of) : m_key_of(std::move(key_of)) {}
        bool operator()(const ZPConfig& configuration, const ZubDescStr& key,
                        IZPConfigurationObject* object) override;
        CZUBDictionary<Key, Key> index{Key(), 80, 4};

    private:
        KeyFunction m_key_of;
    };
    // The key function that answers the key itself.
    static Key ete_native_keying(const ZPConfig& configuration, const ZubDescStr& key,
                                 IZPConfigurationObject* object);

    // Thrown by set_temporary and is_temporary for an absent key ("Inconsistency found").
    static constexpr int inconsistency_code = 1003;

    ZPConfig() : ZPConfig(false, false) {}
    ZPConfig(bool numbered, bool guid_indexed);
    // The default configuration, then assigned from other (deep: new member objects).
    ZPConfig(const ZPConfig& other);
    // Deep assignment (operator= of IZPConfigurationObject); keeps this count.
    ZPConfig& operator=(const ZPConfig& other);

    // "Configuration".
    ZubDescStr get_class() const override;

    // ---- Settings --------------------------------------------------------------------
    const ZubDescStr& key_attribute() const { return m_key_attribute; }
    void set_key_attribute(const ZubDescStr& name) { m_key_attribute = Key(name); }
    const ZubDescStr& value_element() const { return m_value_element; }
    // Empty: member objects are written onto the "item" element itself.
    void set_value_element(const ZubDescStr& name) { m_value_element = Key(name); }
    const wxClassInfo* default_class() const { return m_default_class; }
    void set_default_class(const wxClassInfo* info) { m_default_class = info; }
    bool is_constrained() const { return m_constrained; }
    void set_constrained(bool constrained) { m_constrained = constrained; }
    bool is_numbered() const { return m_numbered; }
    void set_numbered(bool numbered) { m_numbered = numbered; }
    bool is_guid_indexed() const { return m_guid_indexed; }
    void set_guid_indexed(bool guid_indexed) { m_guid_indexed = guid_indexed; }
    // Numbered: one past the highest member number stored (the array length).
    std::uint32_t next_number() const { return m_next_number; }
    int count() const { return m_members.Count(); }
    // Changes whenever a member object is made, replaced or removed (not when an object
    // changes in place), and differs between configurations: a reader may keep an object it
    // looked up for as long as the revision it saw then stays.
    std::uint64_t revision() const { return m_revision; }

    // Removes every member and GUID index entry; next_number 0.
    void clear();

    // ---- Members ---------------------------------------------------------------------
    // The member's object; with `create` the member is created when absent and its object
    // made present (still null when no class is known or it cannot be created by name).
    ObjectPtr get_member(const ZubDescStr& key, bool create) const;
    // Stores object (may be null) under key, creating the member; member_class and the
    // temporary mark stay. Numbered: a key reading as n (32-bit, not 4294967295) at or above
    // next_number makes it n + 1. GUID-indexed: the member takes guid, else keeps its own,
    // else gets a new one, which is mapped to key. The object takes this read_only.
    void set_member(const ZubDescStr& key, IZPConfigurationObject* object,
                    const ZubGuid& guid = ZubGuid());
    // Removes the member (and its GUID's index entry); next_number stays.
    void remove_member(const ZubDescStr& key);
    bool has_member(const ZubDescStr& key) const;
    // The none GUID when absent.
    ZubGuid get_guid(const ZubDescStr& key) const;
    // Creates the member when absent, sets its GUID and maps it (the old entry stays).
    void set_member_guid(const ZubDescStr& key, const ZubGuid& guid);
    // Empty when no member has the GUID.
    ZubDescStr get_key_by_guid(const ZubGuid& guid) const;
    ObjectPtr get_member_by_guid(const ZubGuid& guid) const;
    // Creates the member when absent.
    void set_member_class(const ZubDescStr& key, const wxClassInfo* info);
    const wxClassInfo* get_member_class(const ZubDescStr& key) const;
    // Throw ZubError 1003 for an absent key.
    void set_temporary(const ZubDescStr& key, bool temporary);
    bool is_temporary(const ZubDescStr& key) const;
    // Moves object and GUID (member class and temporary mark are not carried over).
    void rename_member(const ZubDescStr& old_key, const ZubDescStr& new_key);
    // Exchanges objects and GUIDs (classes and temporary marks stay with the keys).
    void swap_members(const ZubDescStr& a, const ZubDescStr& b);
    // The keys of the members the predicate accepts (all without one), in member order; the
    // list is emptied first.
    void get_keys(CZUBList<ZubDescStr>& keys, const Predicate& predicate = nullptr) const;
    // The same sorted: numbered configurations numerically, others as plain text.
    void get_sorted_keys(CZUBList<ZubDescStr>& keys, const Predicate& predicate = nullptr) const;
    // Calls the doer per member in member order; false as soon as it answers false.
    bool for_each(Doer& doer) const;

    // ---- Numbered configurations -----------------------------------------------------
    // Moves members n ... next_number - 1 one number up (highest first), then stores object
    // at n. A GUID-indexed member n given the none GUID gets a new GUID (never the GUID of
    // the member moved away).
    void insert_member_at(std::uint32_t n, IZPConfigurationObject* object,
                          const ZubGuid& guid = ZubGuid());
    // Renumbers the members holding an object to 0, 1, ... in their order; members without
    // an object keep their numbers; next_number becomes the count renumbered.
    void compact();

    // ---- Comparison, copy and transfer -----------------------------------------------
    bool equals(const ZPConfig& other) const;
    bool is_subpart_equal(const IZPConfigurationObject& other, int flag) const override;
    // Throw ZubError 1029 for an object that is not a configuration.
    bool operator==(const IZPConfigurationObject& other) const override;
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
    void doc_to_doc_transfer(const IZPConfigurationObject& other) override;
    // Replaces the members the predicate selects by source's selected members: shared
    // objects for named configurations, copies renumbered from 0 for numbered ones.
    void transfer_members(const ZPConfig& source, const Predicate& predicate);
    // Adds source's members, matched by the index key that index_key_of derives; see
    // ZPConfigMerge.cpp.
    using CopyMember = std::function<IZPConfigurationObject*(ZPConfig& source, const ZubDescStr& key,
                                                             IZPConfigurationObject* object)>;
    using SetIndexKey = std::function<void(ZPConfig& configuration, const ZubDescStr& key,
                                           IZPConfigurationObject* object, const ZubDescStr& name)>;
    using Keep = std::function<bool(ZPConfig& source, const ZubDescStr& key,
                                    IZPConfigurationObject* object)>;
    void merge_members(ZPConfig& source, bool mark_temporary, const CopyMember& copy_member,
                       const KeyFunction& index_key_of, const SetIndexKey& set_index_key,
                       const Keep& keep, int compare_flag);
    // Nothing when the flag already has the value; else every present member object takes
    // it (recursively), then the configuration (not recursively).
    virtual void set_read_only_with_members(bool read_only);

    // ---- Script face (ZPConfigScript.cpp) --------------------------------------------
    // The description has no static members; its finder reaches the members by key (steps
    // 0 exact, -2 first, 1 next; -1 and 2 find nothing), makes each present and reports the
    // member object's own description and structure, each member opaque (a path stops
    // at the member object). Its setter deep-assigns a ZPConfig value (else script error 229).
    const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
    void* get_native_type_ptr() const override { return const_cast<ZPConfig*>(this); }
    // The finder of the description (`name` UTF-8; see ZubInterpreter::NativeMemberFinder).
    bool find_script_member(const ZubDescStr& name, void*& field,
                            const ZubInterpreter::SNativeTypeDesc*& type, bool& opaque,
                            ZubDescStr& name_out, int mode, bool& found) const;
    // Numbered configurations behave as arrays: "length" (next_number; not enumerable),
    // index writes of configuration objects of the default class (n <= next_number; n =
    // next_number appends; refused values give script error 229), "length" writes remove
    // the members past the new length (script error 226 for a value that is not an integer
    // in 0 ... 4294967295), deletes leave holes. Named configurations keep the structured
    // object's behaviour.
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
    // Numbered: the member numbers in numeric order (member order is the table's own).
    bool find_next_numeric_member(std::uint32_t from, std::uint32_t& found, bool backward) override;

    // ---- XML (ZPConfigXml.cpp) -------------------------------------------------------
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                    int mode) const override;
    // Only the member only_key (created and made present when missing), without "guid";
    // the plain save when only_key is empty.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent, int mode,
                    const ZubDescStr& only_key) const;
    // Normalises the parsed items in place (numbers for keyless items of numbered
    // configurations, missing "class" and "guid"), then reads them; see ZPConfigXml.cpp.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent) override;

    // A new object of the class (null when it cannot be created by name or is no
    // configuration object).
    static IZPConfigurationObject* create_object(const wxClassInfo* info);
    // A new object of object's class assigned from it; null when it cannot be created.
    static IZPConfigurationObject* clone_object(const IZPConfigurationObject& object);

protected:
    using Members = CZUBDictionary<Key, SMember>;

    // The member's object, created first when missing and a class is known.
    IZPConfigurationObject* make_present(const Key& key, SMember& member) const;
    SMember* find(const Key& key) const;
    SMember& find_always(const Key& key) const;
    // Numbered: raises next_number past the key's number.
    void note_number(const Key& key);
    static Key number_key(std::uint32_t n);
    // A revision no configuration had before.
    static std::uint64_t fresh_revision();
    void touch() const { m_revision = fresh_revision(); }
    // Takes a fresh revision when it goes (the operations that replace several members).
    struct STouchOnExit
    {
        const ZPConfig& configuration;
        ~STouchOnExit() { configuration.touch(); }
    };

    mutable Members m_members{SMember(), 80, 4};
    mutable CZUBDictionary<ZubGuid, Key> m_guid_index{Key(), 80, 4};
    Key m_key_attribute;
    Key m_value_element;
    const wxClassInfo* m_default_class = nullptr;
    bool m_constrained = false;
    bool m_numbered = false;
    bool m_guid_indexed = false;
    std::uint32_t m_next_number = 0;
    mutable std::uint64_t m_revision = fresh_revision();

    wxDECLARE_ABSTRACT_CLASS(ZPConfig);
};

// A configuration whose members are of class T unless they say otherwise. It reports
// ZPConfig's class description.
template <class T>
class ZPConstrainedConfig : public ZPConfig
{
public:
    ZPConstrainedConfig()
    {
        set_default_class(wxCLASSINFO(T));
        set_constrained(true);
    }
    ZPConstrainedConfig(const ZPConstrainedConfig& other) : ZPConstrainedConfig()
    {
        ZPConfig::operator=(other);
    }
    ZPConstrainedConfig& operator=(const ZPConstrainedConfig& other)
    {
        ZPConfig::operator=(other);
        return *this;
    }
    using ZPConfig::operator=;
};
