// Script values: kinds, payload ownership, copying and moving.
#include "Zub/zublib/script/ZubVariant.h"

#include "tests/Zub/zublib/script/ScriptTestSupport.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

namespace
{
using script_test::id_of;
using script_test::u8;

TEST(VariantTest, KindsAndPayloads)
{
    ZubVariant value;
    EXPECT_EQ(value.get_type(), zvt_none);
    value.set_string(u8("text"));
    EXPECT_EQ(value.get_type(), zvt_string);
    EXPECT_EQ(utf8_text(value.get_string()), "text");
    // Switching away destroys the text; switching to the same kind keeps the payload.
    value.set_number(2.5);
    EXPECT_EQ(value.get_type(), zvt_number);
    EXPECT_EQ(value.get_number(), 2.5);
    value.switch_type(zvt_number);
    EXPECT_EQ(value.get_number(), 2.5);
    // A fresh reference has a null base and an id whose index is already named_index, yet
    // is_named() is false, so the index alone does not show that an id carries a name.
    value.switch_type(zvt_reference);
    EXPECT_EQ(value.get_reference().base, nullptr);
    EXPECT_EQ(value.get_reference().id.index, SZubSOI::named_index);
    EXPECT_FALSE(value.get_reference().id.is_named());
    // A null object pointer becomes the kind zvt_null, so code that switches on the kind meets
    // null as its own case.
    value.set_object(nullptr);
    EXPECT_EQ(value.get_type(), zvt_null);
    value.set_integer(-7);
    EXPECT_TRUE(value.is_numeric());
    EXPECT_EQ(value.get_numeric(), -7.0);
}

TEST(VariantTest, CopiesShareTextsAndMovesEmptyTheSource)
{
    const ZubDescStr text = u8("shared text");
    ZubVariant a;
    a.set_string(text);
    ZubVariant b(a);
    // Equal data pointers prove that the copy shares the buffer; comparing characters would also
    // pass for a duplicate.
    EXPECT_EQ(b.get_string().get_data(), text.get_data());
    ZubVariant c;
    // Starting as a reference makes the assignment replace a payload of another kind.
    c.set_reference(nullptr, id_of("name"));
    c = b;
    EXPECT_EQ(c.get_type(), zvt_string);
    // Self-assignment must not destroy the text before copying it.
    c = c;
    EXPECT_EQ(utf8_text(c.get_string()), "shared text");

    ZubVariant reference;
    reference.set_reference(nullptr, id_of("member"));
    ZubVariant moved(std::move(reference));
    // The moved-from value is read on purpose: a move must leave the kind zvt_none.
    EXPECT_EQ(reference.get_type(), zvt_none);
    EXPECT_EQ(moved.get_reference().id, id_of("member"));
    ZubVariant target;
    target.set_string(u8("old"));
    target = std::move(moved);
    EXPECT_EQ(target.get_type(), zvt_reference);
    EXPECT_EQ(moved.get_type(), zvt_none);
}

TEST(VariantTest, AsObjectChecksTheRunTimeClass)
{
    script_test::Runtime runtime;
    ZubInterpretObject* object = runtime.object();
    ZubVariant value;
    value.set_object(object);
    ZubInterpretObject* plain = nullptr;
    EXPECT_TRUE(value.as_object(plain));
    EXPECT_EQ(plain, object);
    ZubScriptableObject* base = nullptr;
    EXPECT_TRUE(value.as_object(base));
    value.set_number(1);
    // The pointer still holds the object from the earlier success, so null here shows that a
    // failed call clears it.
    EXPECT_FALSE(value.as_object(plain));
    EXPECT_EQ(plain, nullptr);
    value.set_object(nullptr);
    EXPECT_FALSE(value.as_object(base));
}

} // namespace
