// The sources cache: rebuilding from a provider with and without reset, moving, releasing,
// and completing the result side from the left.
#include "pallwick/vindle/src/config/ZPSourcesCache.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/support/ErrorCodeOf.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vindle_test;

namespace
{
// Hands out the pointers a test puts in caches, null entries included, without owning them, so the
// entries must outlive each call that reads the provider. The index is not checked: a reader has
// to stay below get_sources_count.
class FakeProvider : public SSourcesCachePointersProxyConst
{
public:
    std::vector<const SSourceCachedInformation*> caches;
    std::uint32_t get_sources_count() const override
    {
        return static_cast<std::uint32_t>(caches.size());
    }
    const SSourceCachedInformation* get_source_cache(std::uint32_t i) const override
    {
        return caches[i];
    }
};


ZubGuid guid(const char* hex)
{
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a guid.
    ZubGuid g;
    EXPECT_EQ(0, g.set_from_text(u8(hex)).code());
    return g;
}
} // namespace

TEST(ZPSourcesCache, AllocateWithAndWithoutReset)
{
    // Two separate sets of descriptions, so that comparing addresses later tells whether an entry
    // kept its own description or took the provider's.
    SSourceDescription own[4], theirs[3];
    SSourceCachedInformation provided[3];
    for (int i = 0; i < 3; ++i)
    {
        provided[i].description = &theirs[i];
        provided[i].local_copy_url = new IZPFileSystemDCUrl(u8("/copy"));
        provided[i].file_type = guid("000000000000000000000000000000A0");
    }
    FakeProvider three;
    three.caches = {&provided[0], &provided[1], &provided[2]};

    ZPSourcesCache cache;
    ASSERT_TRUE(cache.allocate(4));
    SSourceDescription* pointers[4] = {&own[0], &own[1], &own[2], &own[3]};
    fnAttachSourceDescriptions(cache, pointers, 4);
    // Three provider entries do not fit the four of the cache, and without reset the size may not
    // change, so the call fails with 1003. The next checks show the cache as it was before.
    EXPECT_EQ(1003, error_code_of([&] { fnAllocateSourcesCache(cache, three, false); }));
    EXPECT_EQ(4u, cache.nb_elem());
    EXPECT_EQ(&own[3], cache[3].description);
    EXPECT_FALSE(cache[0].local_copy_url);

    FakeProvider four;
    // provided[1] sits at index 3 and carries theirs[1]. Finding own[3] there afterwards shows
    // that without reset the descriptions stay while the other values come over.
    four.caches = {&provided[0], nullptr, &provided[2], &provided[1]};
    cache[1].local_copy_url = new IZPFileSystemDCUrl(u8("/copy")); // left unchanged by a null provider entry
    cache[1].file_type = guid("0000000000000000000000000000000B");
    fnAllocateSourcesCache(cache, four, false);
    EXPECT_EQ(&own[0], cache[0].description);
    EXPECT_TRUE(cache[0].local_copy_url);
    EXPECT_TRUE(cache[1].file_type == guid("0000000000000000000000000000000B"));
    EXPECT_EQ(&own[3], cache[3].description);

    // With reset the cache takes the provider's size, from 4 down to 3, and its descriptions too.
    fnAllocateSourcesCache(cache, three, true);
    ASSERT_EQ(3u, cache.nb_elem());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(&theirs[i], cache[i].description);
    FakeProvider holes;
    // Under reset a null entry gives a blank one. Entry 0 held theirs[0] and a local copy until
    // now, so the checks prove that the old contents were dropped.
    holes.caches = {nullptr, &provided[1]};
    fnAllocateSourcesCache(cache, holes, true);
    ASSERT_EQ(2u, cache.nb_elem());
    EXPECT_FALSE(cache[0].local_copy_url);
    EXPECT_EQ(nullptr, cache[0].description);
}

TEST(ZPSourcesCache, MoveReleaseUnloadForget)
{
    ZPSourcesCache empty;
    fnReleaseSourceStreams(empty);
    fnUnloadSources(empty);
    fnForgetSourcesMetadata(empty);
    EXPECT_EQ(0u, empty.nb_elem());

    SSourceDescription d;
    ZPSourcesCache source(2), destination(2);
    source[0].description = &d;
    // The stream is never opened on a file; only whether the pointer is held matters here.
    source[0].stream = new IZPDCFileStream;
    source[0].converted_url = new IZPFileSystemDCUrl(u8("/a"));
    source[0].local_copy_url = new IZPFileSystemDCUrl(u8("/copy"));
    source[0].metadata.flags = IZPDCFileSystemItem::SFileMetaData::present_path;
    // In spite of its name the call moves: the destination gets the pointers and the source entry
    // is left empty.
    fnCopySourceCachedInformation(destination, source);
    EXPECT_EQ(&d, destination[0].description);
    EXPECT_TRUE(destination[0].stream);
    EXPECT_TRUE(destination[0].converted_url);
    EXPECT_EQ(nullptr, source[0].description);
    EXPECT_FALSE(source[0].stream);
    EXPECT_FALSE(source[0].converted_url);
    EXPECT_FALSE(source[0].local_copy_url);

    fnForgetSourcesMetadata(destination);
    EXPECT_EQ(0u, destination[0].metadata.flags);
    // Releasing drops just the stream. The local copy and converted URL last until
    // fnUnloadSources, which in turn keeps the description.
    fnReleaseSourceStreams(destination);
    EXPECT_FALSE(destination[0].stream);
    EXPECT_TRUE(destination[0].local_copy_url);
    fnUnloadSources(destination);
    EXPECT_FALSE(destination[0].local_copy_url);
    EXPECT_FALSE(destination[0].converted_url);
    EXPECT_EQ(&d, destination[0].description);
}

TEST(ZPSourcesCache, CompleteResultSourceDefaults)
{
    // The defaults need all four sides, in the order left, right, ancestor, result; three entries
    // end in 1003.
    ZPSourcesCache three(3);
    EXPECT_EQ(1003, error_code_of([&] { fnCompleteResultSourceDefaults(three); }));

    SSourceDescription left, right, ancestor, result;
    left.saving_encoding->encoding = 65001;
    left.saving_encoding->use_signature = false;
    left.saving_encoding->keep_coherent_signatures = false;
    ZPSourcesCache cache(4);
    SSourceDescription* pointers[4] = {&left, &right, &ancestor, &result};
    fnAttachSourceDescriptions(cache, pointers, 4);
    cache[0].file_type = guid("0000000000000000000000000000000A");
    fnCompleteResultSourceDefaults(cache);
    EXPECT_TRUE(*result.saving_encoding == *left.saving_encoding);
    // Equal values in separate objects: the change to 1252 below must not reach the left side.
    EXPECT_NE(result.saving_encoding.pointer(), left.saving_encoding.pointer());
    EXPECT_TRUE(cache[3].file_type == cache[0].file_type);

    // Values already given on the result side win over the left's. 1252 is not replaced by 65001,
    // and even a zero guid counts as given: it takes the place of the type ending in 0A that the
    // first call had put in cache[3].
    result.saving_encoding->encoding = 1252;
    result.file_type = ZubGuid(ZubGuid::EZero);
    fnCompleteResultSourceDefaults(cache);
    EXPECT_EQ(1252, result.saving_encoding->encoding);
    EXPECT_TRUE(cache[3].file_type == ZubGuid(ZubGuid::EZero));
}

TEST(SSourceDescription, TypedAssignmentAndEquality)
{
    SSourceDescription a;
    a.url = new IZPFileSystemDCUrl(u8("/x"));
    a.title = u8("left");
    a.saving_encoding->encoding = 1200;
    SSourceDescription b(a);
    EXPECT_TRUE(a == b);
    EXPECT_NE(a.saving_encoding.pointer(), b.saving_encoding.pointer());
    b.loading_encoding->use_signature = false;
    EXPECT_FALSE(a == b);
    SEncodingProperties other;
    // An object of another class raises 1029 instead of just comparing unequal.
    EXPECT_EQ(1029, error_code_of([&] { (void)a.operator==(other); }));
    EXPECT_EQ(wxString("SSourceDescription"), a.GetClassInfo()->GetClassName());
}
