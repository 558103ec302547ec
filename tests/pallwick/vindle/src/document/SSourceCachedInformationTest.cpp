// The cached information of a source: its default state, assignment, moves and resets.
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"

#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using vindle_test::u8;

// Shared by the test for a new record and the one for moved-from records, so both have to end in
// the same state. Each field is compared on its own, so a failure names the field that differs.
void expect_default(const SSourceCachedInformation& s)
{
    EXPECT_EQ(nullptr, s.description);
    EXPECT_FALSE(s.local_copy_url);
    EXPECT_FALSE(s.converted_url);
    EXPECT_EQ(0, s.load_error.code());
    EXPECT_EQ(0, s.conversion_error.code());
    EXPECT_FALSE(s.filtered);
    EXPECT_EQ(nullptr, s.filtering_key.document_type);
    EXPECT_FALSE(s.filtering_key.as_sub_document);
    EXPECT_FALSE(s.converted);
    EXPECT_TRUE(s.file_type == ZubGuid(ZubGuid::EZero));
    EXPECT_FALSE(s.folder_answered);
    EXPECT_EQ(0, s.folder_error.code());
    EXPECT_FALSE(s.is_folder);
    EXPECT_TRUE(s.mime_type.is_empty());
    EXPECT_TRUE(s.second_text.is_empty());
    EXPECT_FALSE(s.stream);
    // An unset size is -1.0 and so differs from 0, the size of an empty file.
    EXPECT_EQ(-1.0, s.metadata.size);
    EXPECT_EQ(0u, s.metadata.flags);
}

// Every member away from its default.
void fill(SSourceCachedInformation& s, SSourceDescription* description)
{
    s.description = description;
    s.local_copy_url = new IZPFileSystemDCUrl(u8("/copy"));
    s.load_error = ZubDescriptiveError(1064, u8("gone"));
    s.converted_url = new IZPFileSystemDCUrl(u8("/converted"));
    s.conversion_error = ZubDescriptiveError(1001, u8("converter"));
    s.filtered = true;
    // The record's own address is used only as a non-null pointer. No document type object lives
    // there, so reading through it would be undefined behaviour.
    s.filtering_key.document_type = reinterpret_cast<const ZPVindleDocumentType*>(&s);
    s.filtering_key.as_sub_document = true;
    s.converted = true;
    // A fresh id on each call: tests can compare it only with the record that was filled, not with
    // a constant.
    s.file_type.generate();
    s.folder_answered = true;
    // The null text makes this an error with a code alone, unlike the two errors above.
    s.folder_error = ZubDescriptiveError(1033, nullptr);
    s.is_folder = true;
    s.mime_type = u8("text/plain");
    s.second_text = u8("second");
    s.stream = new IZPDCFileStream;
    s.metadata.size = 12;
    s.metadata.flags = IZPDCFileSystemItem::SFileMetaData::present_size;
}
} // namespace

TEST(SSourceCachedInformation, NewRecordIsInTheDefaultState)
{
    SSourceCachedInformation s;
    expect_default(s);
}

TEST(SSourceCachedInformation, AssignSharesEverythingButTheDescription)
{
    SSourceDescription a, b;
    SSourceCachedInformation source, target;
    fill(source, &a);
    // The target gets its own description first, so that keeping it can be told from never having
    // had one.
    target.description = &b;
    target.assign(source);
    EXPECT_EQ(&b, target.description);
    // Comparing pointers rather than paths shows that assign shares the same URL and stream
    // objects instead of cloning them.
    EXPECT_EQ(source.local_copy_url.pointer(), target.local_copy_url.pointer());
    EXPECT_EQ(source.converted_url.pointer(), target.converted_url.pointer());
    EXPECT_EQ(source.stream.pointer(), target.stream.pointer());
    EXPECT_TRUE(source.load_error == target.load_error);
    EXPECT_TRUE(source.conversion_error == target.conversion_error);
    EXPECT_TRUE(target.filtering_key == source.filtering_key);
    EXPECT_TRUE(target.file_type == source.file_type);
    EXPECT_TRUE(target.filtered && target.converted && target.folder_answered && target.is_folder);
    EXPECT_EQ(1033, target.folder_error.code());
    EXPECT_EQ("text/plain", vindle_test::str(target.mime_type));
    EXPECT_EQ("second", vindle_test::str(target.second_text));
    EXPECT_EQ(12.0, target.metadata.size);
}

TEST(SSourceCachedInformation, MoveLeavesTheSourceInTheDefaultState)
{
    SSourceDescription a;
    SSourceCachedInformation source;
    fill(source, &a);
    // Taken before the move because source.stream is empty afterwards. The raw pointer adds no
    // reference, so the count checked below is not disturbed by it.
    IZPDCFileStream* stream = source.stream.pointer();
    SSourceCachedInformation moved(std::move(source));
    expect_default(source);
    EXPECT_EQ(&a, moved.description);
    EXPECT_EQ(stream, moved.stream.pointer());
    // The move hands its reference over: one left behind in the source would make this 2.
    EXPECT_EQ(1, stream->get_ref_count());

    SSourceCachedInformation again;
    // The same hand-over into a record that already exists. Unlike assign, it takes the
    // description along too.
    again.move_from(moved);
    expect_default(moved);
    EXPECT_EQ(&a, again.description);
    EXPECT_EQ(stream, again.stream.pointer());
}

TEST(SSourceCachedInformation, ReleaseStreamAndResets)
{
    SSourceDescription a;
    SSourceCachedInformation s;
    fill(s, &a);
    s.release_stream();
    EXPECT_FALSE(s.stream);
    EXPECT_TRUE(s.local_copy_url && s.converted_url && s.converted);

    // Goes further than its name: besides the conversion error it drops the filtered, converted
    // and folder answers, while the filtering key survives.
    s.clear_error();
    EXPECT_EQ(0, s.conversion_error.code());
    EXPECT_FALSE(s.filtered || s.converted || s.folder_answered || s.is_folder);
    EXPECT_TRUE(s.converted_url);       // the converter's output stays
    EXPECT_TRUE(s.filtering_key.as_sub_document);

    // Filled again because clear_error has already emptied some of the fields that unload is
    // checked on.
    fill(s, &a);
    s.unload();
    EXPECT_FALSE(s.stream || s.local_copy_url || s.converted_url);
    EXPECT_EQ(0, s.load_error.code());
    EXPECT_FALSE(s.filtering_key.as_sub_document);
    // What identifies the source outlives unload: the description pointer and the MIME type are
    // kept, while the stream, both URLs, the load error and the filtering key go.
    EXPECT_EQ(&a, s.description);
    EXPECT_EQ("text/plain", vindle_test::str(s.mime_type));
}
