// ZubDescriptiveError: capturing the pending description, giving it back, the full text
// shown to the user, equality, and sharing between threads.
#include "Zub/zublib/core/ZubDescriptiveError.h"

#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

std::string pending_message()
{
    return utf8_text(ZubError::get_thread_description().message);
}

bool pending_is_empty()
{
    return ZubError::get_thread_description() == ZubError::Description();
}

// A descriptive error holding a new description with these details.
ZubDescriptiveError described(int code, const char* message, std::uint32_t sub_code = 0,
                              const char* item = "")
{
    auto* d = new ZubError::Description();
    d->message = utf8(message);
    d->sub_code = sub_code;
    d->item = utf8(item);
    return ZubDescriptiveError(code, ZubDescriptiveError::DescriptionPtr(d));
}
} // namespace

TEST(ZubDescriptiveError, CapturesAndGivesBackThePendingDescription)
{
    ZubDescriptiveError e(ZubError(ZubError::SCodedDetail{1064, 3, utf8("/x")}, utf8("gone")));
    EXPECT_EQ(e.code(), 1064);
    ASSERT_TRUE(e.description());
    EXPECT_EQ(utf8_text(e.description()->message), "gone");
    EXPECT_EQ(e.description()->sub_code, 3u);
    EXPECT_EQ(utf8_text(e.description()->item), "/x");
    EXPECT_EQ(e.description()->get_ref_count(), 1);
    // The details moved into the object.
    EXPECT_TRUE(pending_is_empty());

    ZubError::clear_thread_description();
    const ZubError back = e.as_error();
    EXPECT_EQ(back.code(), 1064);
    const ZubError::Description d = ZubError::get_thread_description();
    EXPECT_EQ(utf8_text(d.message), "gone");
    EXPECT_EQ(d.sub_code, 3u);
    EXPECT_EQ(utf8_text(d.item), "/x");
    // Giving it back leaves the object as it was.
    EXPECT_EQ(utf8_text(e.description()->message), "gone");
}

TEST(ZubDescriptiveError, BareCodesAndCodeZero)
{
    // A bare code after a cleared description captures an empty description.
    ZubError::clear_thread_description();
    const ZubDescriptiveError bare(ZubError(1030));
    ASSERT_TRUE(bare.description());
    EXPECT_EQ(*bare.description(), ZubError::Description());

    // Code 0 holds no description and leaves the pending one alone.
    ZubError(1023, "kept");
    const ZubDescriptiveError success{ZubError(0)};
    EXPECT_FALSE(success.description());
    EXPECT_EQ(pending_message(), "kept");
    EXPECT_EQ(utf8_text(success.get_full_text()), "Success");
    EXPECT_EQ(utf8_text(success.get_full_text(true)), "Success");
    EXPECT_EQ(success.as_error().code(), 0);
    EXPECT_EQ(pending_message(), "kept");

    // Without a description a non-zero code clears the pending one on the way back.
    const ZubDescriptiveError undescribed(1088, ZubDescriptiveError::DescriptionPtr());
    EXPECT_EQ(undescribed.as_error().code(), 1088);
    EXPECT_TRUE(pending_is_empty());
}

TEST(ZubDescriptiveError, FullText)
{
    ZubDescStr utf16_message = utf8("caf\xC3\xA9").converted(ZubEnc::utf16_le, true);
    const struct
    {
        const char* name;
        ZubDescriptiveError error;
        bool with_class;
        const char* text;
    } cases[] = {
        {"message with class", described(1023, "t"), true, "t\nError class: Invalid parameter"},
        {"message alone", described(1023, "t"), false, "t"},
        {"empty message", described(1023, ""), false, "\nError class: Invalid parameter"},
        {"no description", ZubDescriptiveError(1088, nullptr), false, "Conflict detected"},
        {"no built-in message", described(1999, ""), false,
         "\nError class: No message yet for this error code (1999)"},
        {"UTF-16 message", ZubDescriptiveError(1023, utf16_message), false, "caf\xC3\xA9"},
    };
    ZubError(1064, "pending");
    for (const auto& c : cases)
    {
        const ZubDescStr text = c.error.get_full_text(c.with_class);
        EXPECT_EQ(utf8_text(text), c.text) << c.name;
        EXPECT_EQ(text.get_encoding(), ZubEnc::utf8) << c.name;
    }
    EXPECT_EQ(pending_message(), "pending");
}

TEST(ZubDescriptiveError, Equality)
{
    const ZubDescriptiveError a = described(1064, "m", 1, "/i");
    const ZubDescriptiveError copy = a;
    EXPECT_EQ(copy.description().pointer(), a.description().pointer()); // shared
    EXPECT_EQ(a.description()->get_ref_count(), 2);

    const ZubDescriptiveError none(1064, nullptr);
    const struct
    {
        const char* name;
        ZubDescriptiveError other;
        bool equal;
    } cases[] = {
        {"same object", copy, true},
        {"equal description", described(1064, "m", 1, "/i"), true},
        {"other code", described(1023, "m", 1, "/i"), false},
        {"other message", described(1064, "n", 1, "/i"), false},
        {"other sub-code", described(1064, "m", 2, "/i"), false},
        {"other item", described(1064, "m", 1, "/j"), false},
        {"no description", none, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(a == c.other, c.equal) << c.name;
        EXPECT_EQ(c.other == a, c.equal) << c.name;
    }
    EXPECT_TRUE(none == ZubDescriptiveError(1064, nullptr));
    EXPECT_FALSE(none == ZubDescriptiveError(1023, nullptr));
}

TEST(ZubDescriptiveError, CarriesDetailsAcrossThreads)
{
    ZubDescriptiveError from_worker;
    std::thread worker(
        [&] {
            from_worker = ZubError(ZubError::SCodedDetail{1041, 2, utf8("/w")}, utf8("busy"));
        });
    worker.join();
    EXPECT_EQ(from_worker.code(), 1041);
    EXPECT_EQ(utf8_text(from_worker.get_full_text(true)), "busy\nError class: Sharing violation");

    // Copies made and dropped on several threads share one description.
    std::string seen;
    std::thread reader(
        [copy = from_worker, &seen]
        {
            ZubError e = copy.as_error();
            seen = std::to_string(e.code()) + " " + pending_message();
        });
    reader.join();
    EXPECT_EQ(seen, "1041 busy");
    EXPECT_EQ(from_worker.description()->get_ref_count(), 1);
}
