// ZubDataSet: one record laid out from a ZubDataSetProfile: a value and a presence flag per
// member, kept in one compact byte block (strings aside), with member-wise add, subtract,
// assign and defaults.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubDataSetProfile.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>

// Block layout (offsets from the block's first element): the 32-bit values at 0, the 64-bit
// values at the next multiple of 8, the doubles at the next multiple of 8 after them, the
// bytes, then one presence byte per member description (1 = the member holds a value).
// The block's elements start 4 bytes into its allocation, so 8-byte values are misaligned:
// every access copies bytes. Strings live in their own storage, by index.
//
// Members are named here by their descriptions in the set's profile. Accessors by
// description trust it to come from that profile.
// Ownership: the set holds its profile (shared) and owns its block and strings. One thread.
// Failures: exhausted memory throws ZubError 1024; combining returns 1003 as stated.
class ZubDataSet
{
public:
    using Profile = ZubDataSetProfile;
    using Description = ZubDataSetProfile::SDataDescription;

    // Visits one member of a set.
    class Actor
    {
    public:
        virtual ~Actor() = default;
        virtual void act(ZubDataSet& set, const Description& description) = 0;
    };
    // Combines member `source_description` of `source` into `destination_description` of
    // `destination`. Nothing happens when the source member holds no value.
    class Combiner
    {
    public:
        virtual ~Combiner() = default;
        virtual void combine(ZubDataSet& destination, const ZubDataSet& source,
                             const Description& destination_description,
                             const Description& source_description) = 0;
    };
    // Gives absent members whose name begins with the prefix the value 0 (0.0, empty string).
    class DefaultingActor : public Actor
    {
    public:
        explicit DefaultingActor(const ZubDescStr& prefix) : m_prefix(prefix) {}
        void act(ZubDataSet& set, const Description& description) override;

    private:
        ZubDescStr m_prefix;
    };
    // Numbers (types 0, 1, 2): destination (0 when absent) + source.
    class AddCombiner : public Combiner
    {
    public:
        void combine(ZubDataSet& destination, const ZubDataSet& source,
                     const Description& destination_description,
                     const Description& source_description) override;
    };
    // Numbers (types 0, 1, 2): destination (0 when absent) - source.
    class SubCombiner : public Combiner
    {
    public:
        void combine(ZubDataSet& destination, const ZubDataSet& source,
                     const Description& destination_description,
                     const Description& source_description) override;
    };
    // Every type: destination = source.
    class AssignCombiner : public Combiner
    {
    public:
        void combine(ZubDataSet& destination, const ZubDataSet& source,
                     const Description& destination_description,
                     const Description& source_description) override;
    };

    // No profile, no values.
    ZubDataSet() = default;
    explicit ZubDataSet(const ZubSmartPtr<Profile>& profile) { set_profile(profile); }
    ZubDataSet(const ZubDataSet& other) { *this = other; }
    ZubDataSet(ZubDataSet&& other) noexcept { move_from(other); }
    ZubDataSet& operator=(const ZubDataSet& other);
    ZubDataSet& operator=(ZubDataSet&& other) noexcept
    {
        move_from(other);
        return *this;
    }

    // `clear`, then (for a profile) a zeroed block laid out for it and room for its strings.
    void set_profile(const ZubSmartPtr<Profile>& profile);
    // Frees the block and the strings and releases the profile.
    void clear();
    // Takes other's block, strings and profile; other is left empty.
    void move_from(ZubDataSet& other) noexcept;
    const ZubSmartPtr<Profile>& get_profile() const { return m_profile; }
    // Bytes of the block (0 without a profile).
    std::uint32_t get_block_size() const { return m_block.nb_elem(); }
    // The block's bytes, for inspection.
    const unsigned char* get_block() const { return m_block.data(); }

    // Combines every member of `source` into this set (adopting the source's profile when
    // this set has none). Members of the source that this profile lacks: 1003 "in
    // for_all_members" (members combined before stay combined), or skipped when
    // `tolerate_missing`. A source without a profile gives 0.
    ZubError for_all_members(const ZubDataSet& source, Combiner& combiner, bool tolerate_missing);
    // `act` on every real member, in position order. 0.
    ZubError for_all_members(Actor& actor);
    ZubError assign(const ZubDataSet& source, bool tolerate_missing = false);
    ZubError subtract(const ZubDataSet& source, bool tolerate_missing = false);
    ZubError add(const ZubDataSet& source, bool tolerate_missing = false);
    ZubError set_defaults(const ZubDescStr& prefix);

    // By member id: true with the value when the profile has the member and it holds one.
    // 32-bit and byte members are widened; a 64-bit member gives its low word to
    // `get_32value`; doubles and strings give false.
    bool get_value(std::uint32_t id, std::uint64_t& value) const;
    bool get_32value(std::uint32_t id, std::uint32_t& value) const;
    // The whole value for a 64-bit member, the low word for a 32-bit one, then present.
    // False (nothing stored) for an unknown id or another type.
    bool set_value(std::uint32_t id, std::uint64_t value);

    // ---- Access by description (for visitors) ---------------------------------------------
    bool is_present(const Description& d) const { return m_presence[d.presence_index] != 0; }
    void set_present(const Description& d, bool present)
    {
        m_presence[d.presence_index] = present ? 1 : 0;
    }
    std::uint32_t get_int32(const Description& d) const;
    void set_int32(const Description& d, std::uint32_t value);
    std::uint64_t get_int64(const Description& d) const;
    void set_int64(const Description& d, std::uint64_t value);
    double get_double(const Description& d) const;
    void set_double(const Description& d, double value);
    std::uint8_t get_byte(const Description& d) const;
    void set_byte(const Description& d, std::uint8_t value);
    const ZubDescStr& get_string(const Description& d) const;
    void set_string(const Description& d, const ZubDescStr& value);

private:
    FixedStorageS<unsigned char> m_block;
    unsigned char* m_int32 = nullptr;
    unsigned char* m_int64 = nullptr;
    unsigned char* m_double = nullptr;
    unsigned char* m_byte = nullptr;
    unsigned char* m_presence = nullptr;
    CombStorage<ZubDescStr> m_strings;
    ZubSmartPtr<Profile> m_profile;
};
