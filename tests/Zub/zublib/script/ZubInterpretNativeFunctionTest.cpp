// Module registration and the native calling protocol: a test module with a class whose
// parent comes later, constructors, methods with a this check, functions without call or
// construct implementation, a throwing implementation, and the computed "length".
#include "Zub/zublib/script/ZubInterpretNativeFunction.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpreterModule.h"
#include "Zub/zublib/script/ZubScriptCommonNames.h"
#include "tests/Zub/zublib/script/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

// Outside the anonymous namespace: wxWidgets' class information must be used.
class NativeTestWidget : public ZubInterpretObject
{
    // The macro gives the class a wxClassInfo named after the C++ class, with a factory.
    // Registration needs that factory to make a prototype, and the entries below use the same
    // class information as their type for `this`.
    wxDECLARE_DYNAMIC_CLASS(NativeTestWidget);

public:
    // The script-side name differs from the C++ class name. The TypeError expected for a wrong
    // `this` in CallingProtocol says "Widget", not "NativeTestWidget".
    ZubDescStr get_class() const override { return script_test::u8("Widget"); }
};
wxIMPLEMENT_DYNAMIC_CLASS(NativeTestWidget, ZubInterpretObject);

// A prototype class of the right kind whose class information has no factory.
class NativeTestNoFactory : public ZubInterpretObject
{
    // The abstract form of the macro records no constructor function, so wxClassInfo::CreateObject
    // yields null for this class. FactoryGivingNothing depends on that.
    wxDECLARE_ABSTRACT_CLASS(NativeTestNoFactory);
};
wxIMPLEMENT_ABSTRACT_CLASS(NativeTestNoFactory, ZubInterpretObject);

namespace
{
using script_test::id_of;
using script_test::member_text;
using script_test::u8;
using namespace ZubInterpreter;

// Packs selector, argument count and construct flag into one number, so a single comparison checks
// all three. Selector 7 called without arguments gives 70, and selector 15 under construction
// gives 150 + 1000 = 1150. The packing stays readable as long as argc is below 10.
RuntimeError answer(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack&,
                    ZubVariant& result, std::uint32_t selector, bool as_constructor)
{
    result.set_number(selector * 10 + argc + (as_constructor ? 1000 : 0));
    return 0;
}

// Fails the C++ way, by exception instead of by status, so the caller has to turn the ZubError
// into a script exception and restore the interpreter stack itself.
RuntimeError thrower(ZubScriptableObject*, std::uint32_t, ZubInterpretStack& stack, ZubVariant&,
                     std::uint32_t, bool)
{
    // Both values are deliberately left behind: the caller has to cut them off, which
    // CallingProtocol checks by comparing stack depths.
    stack.push_number(1);
    stack.push_number(2);
    throw ZubError(1029, u8("not a widget"));
}

// Builds the entry of a method that can be called but not constructed: the fourth field is the
// call implementation, the fifth, here null, the construct one. `this_class` is the type the
// receiver must have.
constexpr SObjectDesc method(const ZubStaticStrS& name, std::uint32_t selector, std::uint32_t arity,
                             wxClassInfo* this_class)
{
    return {name,       selector, 0, answer,  nullptr, arity,  zub_static_str(""),
            this_class, nullptr,  0, nullptr, 0,       nullptr};
}

// Selector 7 and arity 2 are independent: calling poke without arguments still runs it and gives 7
// * 10 + 0 = 70.
const SObjectDesc widget_methods[] = {
    method(zub_static_str("poke"), 7, 2, wxCLASSINFO(NativeTestWidget)),
};
// Widget names Base as its parent before Base has been listed, so registration must not depend on
// parents coming first. The last field counts the methods and must agree with the length of the
// method table.
const SClassDesc classes[] = {
    {zub_static_str("Widget"), zub_static_str("Base"), wxCLASSINFO(NativeTestWidget),
     widget_methods, 1},
    {zub_static_str("Base"), zub_static_str(""), wxCLASSINFO(ZubInterpretObject), nullptr, 0},
};
const SConstantDesc widget_constants[] = {{zub_static_str("LIMIT"), 42}};
// The order matters in two places. The first two entries are reused alone by FactoryGivingNothing,
// and the entry with an empty name stands before "after", so finding "after" shows that an empty
// name is passed over and does not end the table.
const SObjectDesc objects[] = {
    {zub_static_str("Widget"), 300, 0, answer, answer, 1, zub_static_str("Widget"), nullptr,
     nullptr, 0, widget_constants, 1, nullptr},
    {zub_static_str("plain"), 1, 0, nullptr, nullptr, 0, zub_static_str(""), nullptr, nullptr, 0,
     nullptr, 0, nullptr},
    {zub_static_str("callOnly"), 2, 0, answer, nullptr, 0, zub_static_str(""), nullptr, nullptr, 0,
     nullptr, 0, nullptr},
    {zub_static_str("makeOnly"), 3, 0, nullptr, answer, 5, zub_static_str(""), nullptr, nullptr, 0,
     nullptr, 0, nullptr},
    {zub_static_str("checked"), 4, 0, answer, nullptr, 0, zub_static_str(""),
     wxCLASSINFO(NativeTestWidget), nullptr, 0, nullptr, 0, nullptr},
    {zub_static_str("thrower"), 5, 0, thrower, nullptr, 0, zub_static_str(""), nullptr, nullptr, 0,
     nullptr, 0, nullptr},
    {zub_static_str(""), 0, 0, answer, nullptr, 0, zub_static_str(""), nullptr, nullptr, 0, nullptr,
     0, nullptr},
    {zub_static_str("after"), 6, 0, answer, nullptr, 0, zub_static_str(""), nullptr, nullptr, 0,
     nullptr, 0, nullptr},
};
// The counts are written by hand and must follow the tables: 8 includes the entry with the empty
// name, 2 covers Widget and Base.
const SModuleDesc module = {objects, 8, classes, 2};

struct Fixture
{
    // Must stay the first member: `env` and `stack` refer into this object, and members are
    // initialised in declaration order. Destruction runs backwards, so `global` goes while its
    // stack still exists.
    std::unique_ptr<SZubThreadScripting> pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    ZubInterpretStack& stack = env.stack;
    ZubIGCVariant global{&stack};
    ZubInterpretObject* parent = new ZubInterpretObject(env.heap);

    Fixture()
    {
        global.value.set_object(parent);
        for (int uid = 224; uid <= 230; ++uid)
            env.set_class_constructor(uid, script_test::fake_error_constructor);
    }
    // Looks the name up as a script would and gives the object it holds. The statuses are ignored,
    // so a test that needs the member must compare the result with nullptr or be sure that the
    // name was registered.
    ZubScriptableObject* object(const char* name)
    {
        ZubVariant value;
        ZubScriptableObject::get_member(parent, id_of(name), stack, value);
        ZubScriptableObject* object = nullptr;
        value.as_object(object);
        return object;
    }
    // Calls member `name` of the parent; the message of the exception when one is pending.
    std::string call(const char* name, ZubScriptableObject* this_object, bool as_constructor,
                     RuntimeError expected = sst_exception_pending)
    {
        ZubVariant result;
        // The argument count is 0 in each call made through this helper, so the results are
        // selector * 10, plus 1000 for construction. The member must exist, since the pointer is
        // used at once.
        const RuntimeError status =
            object(name)->execute(this_object, 0, stack, result, as_constructor);
        EXPECT_EQ(status, expected) << name;
        // The message has to be read before the exception is cleared. After a successful call this
        // text is not used.
        const std::string message = member_text(stack, stack.get_pending_exception(), "message");
        stack.clear_pending_exception();
        // The conversion to int keeps decimals out of the text: 3000.0 becomes "3000", whereas
        // to_string of a double would give "3000.000000".
        return status == 0 ? std::to_string(int(result.get_number())) : message;
    }
};

TEST(ZubInterpretNativeFunctionTest, RegistersModules)
{
    Fixture f;
    ASSERT_EQ(f.env.register_module(module, f.parent), 0);
    ZubScriptableObject* widget_prototype = f.env.get_class_prototype(u8("Widget"));
    ZubScriptableObject* base_prototype = f.env.get_class_prototype(u8("Base"));
    ASSERT_NE(widget_prototype, nullptr);
    ASSERT_NE(base_prototype, nullptr);
    // The parent link is in place although Widget's entry precedes Base's.
    EXPECT_EQ(widget_prototype->get_prototype(f.stack), base_prototype);
    // An empty parent name ends the chain: Base gets no prototype at all.
    EXPECT_EQ(base_prototype->get_prototype(f.stack), nullptr);
    // The entry with an empty name is skipped, the others defined.
    for (const char* name :
         {"Widget", "plain", "callOnly", "makeOnly", "checked", "thrower", "after"})
        EXPECT_NE(f.object(name), nullptr) << name;
    CombStorage<SZubSOI> all;
    // The last argument asks for DontEnum members as well. The module's functions are DontEnum, so
    // a listing without it would miss them.
    ASSERT_EQ(f.parent->fill_members_map(f.stack, all, true, true), 0);
    // All members: the seven and "__proto__" (their order is the interning order).
    std::set<std::string> listed;
    // Collecting into a set makes the comparison independent of the interning order. An empty name
    // is turned into an empty string without reading its data pointer.
    for (std::uint32_t i = 0; i < all.nb_elem(); ++i)
        listed.insert(all[i].get_name().is_empty()
                          ? std::string()
                          : std::string(reinterpret_cast<const char*>(all[i].get_name().get_data()),
                                        all[i].get_name().get_byte_length()));
    EXPECT_EQ(listed, (std::set<std::string>{"Widget", "plain", "callOnly", "makeOnly", "checked",
                                             "thrower", "after", "__proto__"}));

    auto* constructor = dynamic_cast<ZubInterpretNativeFunction*>(f.object("Widget"));
    ASSERT_NE(constructor, nullptr);
    // The selector in the table, 300, serves plain calls; construction has its own, 15.
    EXPECT_EQ(constructor->get_construct_selector(), 15u);
    EXPECT_EQ(constructor->get_call_selector(), 300u);
    const SZubScriptCommonNames& names = zub_script_common_names();
    ZubVariant value;
    // The constructor entry carries the class name "Widget", which ties it to that class. The link
    // is checked in both directions: constructor to prototype here, prototype back to constructor
    // below.
    ZubScriptableObject::get_member(constructor, names.ids[cmi_prototype], f.stack, value);
    ZubScriptableObject* linked = nullptr;
    EXPECT_TRUE(value.as_object(linked));
    EXPECT_EQ(linked, widget_prototype);
    ZubScriptableObject::get_member(widget_prototype, names.ids[cmi_constructor], f.stack, value);
    EXPECT_TRUE(value.as_object(linked));
    EXPECT_EQ(linked, constructor);
    // Starts as true so that the false expected below must have been written by has_property.
    bool enumerable = true;
    EXPECT_TRUE(constructor->has_property(names.ids[cmi_prototype], f.stack, true, &enumerable));
    EXPECT_FALSE(enumerable);
    EXPECT_FALSE(constructor->can_put(names.ids[cmi_prototype], f.stack));
    EXPECT_FALSE(constructor->delete_member(names.ids[cmi_prototype], *f.env.heap));
    // Constants: DontEnum, DontDelete, ReadOnly.
    ZubScriptableObject::get_member(constructor, id_of("LIMIT"), f.stack, value);
    EXPECT_EQ(value.get_number(), 42);
    EXPECT_FALSE(constructor->can_put(id_of("LIMIT"), f.stack));
    // The module's functions are DontEnum on the parent.
    EXPECT_TRUE(f.parent->has_property(id_of("plain"), f.stack, true, &enumerable));
    EXPECT_FALSE(enumerable);
    // Selectors: construction gets 15.
    EXPECT_EQ(f.call("Widget", nullptr, false, 0), "3000");
    // 15 * 10 + 0 arguments + 1000 for construction = 1150.
    EXPECT_EQ(f.call("Widget", nullptr, true, 0), "1150");
}

TEST(ZubInterpretNativeFunctionTest, FactoryGivingNothing)
{
    Fixture f;
    const SClassDesc broken[] = {
        {zub_static_str("Broken"), zub_static_str(""), wxCLASSINFO(NativeTestNoFactory), nullptr,
         0},
    };
    // Takes the first two function entries, "Widget" and "plain", and a class table of one entry
    // whose prototype cannot be created.
    const SModuleDesc broken_module = {objects, 2, broken, 1};
    // The failed prototype is reported as 1024, the code whose default text is "Insufficient
    // memory" in the ThrowError test.
    EXPECT_EQ(f.env.register_module(broken_module, f.parent), 1024);
    // The failure does not undo or prevent the functions: "plain" is on the parent although the
    // status is an error.
    EXPECT_NE(f.object("plain"), nullptr);
    EXPECT_EQ(f.env.get_class_prototype(u8("Broken")), nullptr);
}

TEST(ZubInterpretNativeFunctionTest, CallingProtocol)
{
    Fixture f;
    ASSERT_EQ(f.env.register_module(module, f.parent), 0);
    ZubVariant poke_value;
    // Methods live on the class prototype, not on the parent object, so poke is fetched from
    // there.
    ZubScriptableObject::get_member(f.env.get_class_prototype(u8("Widget")), id_of("poke"), f.stack,
                                    poke_value);
    ZubScriptableObject* poke = nullptr;
    ASSERT_TRUE(poke_value.as_object(poke));
    // A plain script object, used as a receiver that is not a NativeTestWidget.
    ZubInterpretObject* other = f.parent;
    // Created in two steps, because a class made through wxWidgets' factory has a default
    // constructor and gets its heap afterwards from create.
    auto* widget = new NativeTestWidget();
    widget->create(f.env.heap, true);
    ZubIGCVariant held(&f.stack);
    held.value.set_object(widget);
    ZubVariant result;
    // The receiver is checked before the implementation runs, so a wrong object gives a pending
    // exception instead of a number.
    EXPECT_EQ(poke->execute(other, 0, f.stack, result, false), sst_exception_pending);
    EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "message"),
              "'this' object not of expected type Widget");
    EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "name"), "TypeError");
    f.stack.clear_pending_exception();
    EXPECT_EQ(poke->execute(widget, 0, f.stack, result, false), 0);
    EXPECT_EQ(result.get_number(), 70);

    // Asks for the same receiver type as poke, but it is a function of the module and not a class
    // method, and its message names no class. A null receiver below fails in the same way.
    EXPECT_EQ(f.call("checked", other, false),
              "'this' object not of expected type (probable inconsistency)");
    EXPECT_EQ(f.call("checked", nullptr, false),
              "'this' object not of expected type (probable inconsistency)");
    EXPECT_EQ(f.call("checked", widget, false, 0), "40");
    // With neither implementation present, the call and the construction give the same message.
    // The entries with one of the two get a message saying which use is wrong.
    EXPECT_EQ(f.call("plain", nullptr, false),
              "this constructor is not intended to be called directly");
    EXPECT_EQ(f.call("plain", nullptr, true),
              "this constructor is not intended to be called directly");
    EXPECT_EQ(f.call("callOnly", nullptr, true), "non-constructor function called with new");
    EXPECT_EQ(f.call("makeOnly", nullptr, false), "constructor-only function called without new");
    // The table gives makeOnly selector 3, yet the result is 1150 as for Widget: construction
    // passes 15 whatever the entry says.
    EXPECT_EQ(f.call("makeOnly", nullptr, true, 0), "1150");

    // A thrown ZubError: a catchable TypeError (1029), the values cut back, no frame left.
    f.stack.push_number(9);
    // Measured with one value already on the stack, so cutting too much would show as well as
    // leaving thrower's two values behind.
    const std::uint32_t depth = f.stack.get_count();
    EXPECT_EQ(f.call("thrower", nullptr, false), "not a widget");
    EXPECT_EQ(f.stack.get_count(), depth);
    EXPECT_EQ(f.stack.get_state_count(), 0u);
    EXPECT_EQ(f.stack.get_native_depth(), 0u);
    f.stack.pop(1);

    // instanceof through the constructor's prototype.
    ZubVariant widget_prototype;
    widget_prototype.set_object(f.env.get_class_prototype(u8("Widget")));
    // The widget was made from C++ and not by the script constructor, so it has to be linked to
    // the prototype before instanceof can find it.
    widget->set_prototype(f.stack, widget_prototype);
    ZubVariant answer;
    EXPECT_EQ(f.object("Widget")->has_instance(f.stack, held.value, answer), 0);
    EXPECT_TRUE(answer.get_boolean());
    EXPECT_EQ(f.object("Widget")->has_instance(f.stack, f.global.value, answer), 0);
    EXPECT_FALSE(answer.get_boolean());
    // A primitive value is simply not an instance: the answer is false with status 0, not an
    // exception.
    ZubVariant five;
    five.set_number(5);
    EXPECT_EQ(f.object("Widget")->has_instance(f.stack, five, answer), 0);
    EXPECT_FALSE(answer.get_boolean());
    // "plain" names no class and so has no prototype object to compare with. That is an error, not
    // a false answer.
    EXPECT_EQ(f.object("plain")->has_instance(f.stack, held.value, answer), sst_exception_pending);
    EXPECT_EQ(member_text(f.stack, f.stack.get_pending_exception(), "message"),
              "prototype not an object");
    f.stack.clear_pending_exception();
}

TEST(ZubInterpretNativeFunctionTest, LengthIsTheArity)
{
    Fixture f;
    ASSERT_EQ(f.env.register_module(module, f.parent), 0);
    ZubScriptableObject* make_only = f.object("makeOnly");
    const SZubSOI& length = zub_script_common_names().ids[cmi_length];
    ZubVariant value;
    EXPECT_EQ(ZubScriptableObject::get_member(make_only, length, f.stack, value), 0);
    EXPECT_EQ(value.get_integer(), 5);
    CombStorage<SZubSOI> all;
    ASSERT_EQ(make_only->fill_members_map(f.stack, all, true, true), 0);
    ASSERT_GT(all.nb_elem(), 0u);
    // The computed length comes first in the listing, before the members that are stored.
    EXPECT_TRUE(all[0] == length);
    CombStorage<SZubSOI> enumerable_only;
    ASSERT_EQ(make_only->fill_members_map(f.stack, enumerable_only, true, false), 0);
    // Length is DontEnum, so it must be absent when such members are not asked for.
    for (std::uint32_t i = 0; i < enumerable_only.nb_elem(); ++i)
        EXPECT_FALSE(enumerable_only[i] == length);
    bool enumerable = true;
    EXPECT_TRUE(make_only->has_property(length, f.stack, true, &enumerable));
    EXPECT_FALSE(enumerable);
    EXPECT_FALSE(make_only->can_put(length, f.stack));
    EXPECT_FALSE(make_only->delete_member(length, *f.env.heap));
    ZubVariant three;
    three.set_number(3);
    // The write is dropped without any exception to clear, and the arity 5 is still read
    // afterwards.
    ZubScriptableObject::put_member(make_only, length, f.stack, three);
    ZubScriptableObject::get_member(make_only, length, f.stack, value);
    EXPECT_EQ(value.get_integer(), 5);
}
} // namespace
