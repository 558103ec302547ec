// The Array built-in: the worked examples (also run in the collector's stress mode), the
// element copy against a model of its rules, sort failures, member walks over huge sparse
// arrays, and long loops that the user interface can stop.
#include "Zub/zublib/script/ZubJavaScriptArray.h"

#include "Zub/zublib/script/ZubInterpreter.h"
#include "tests/Zub/zublib/script/ScriptCaseTable.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>

namespace
{
using script_test::run_script_cases;
using script_test::ScriptCase;
using script_test::ScriptHost;
using script_test::utf8;

// `show(a)`: the length, then each index's value or "_" for a hole.
const std::string show = "function show(a) { var s = []; for (var i = 0; i < a.length; i++) "
                         "s[i] = (i in a) ? '' + a[i] : '_'; return a.length + ':' + "
                         "s.join('|'); }\n";

// Each case pairs a script with the exact text it must print, one line per out call. A lone
// numeric argument sets the length, while '3' as a string becomes the single element. Arrays
// passed to concat are spread, but the plain object {length: 1, 0: 5} is appended whole, so
// [1].concat(2, [3, 4], object) has 5 entries. When that kind of object is the this value, it is
// spread by its length instead.
TEST(ZubJavaScriptArrayTest, WorkedExamples)
{
    // Two results here are easy to break by accident: splice(1) with no delete count removes
    // nothing and leaves 1,2,3, and the sort on a plain object of length 5 also collects index 7,
    // which lies beyond that length. That gives a, b, c at 0 to 2, with 3 and 7 gone and the
    // length still 5.
    const ScriptCase cases[] = {
        {"out(show(new Array(3))); out(show(new Array('3'))); out(show(new Array(1, 2))); "
         "out(show(Array(3)));",
         "3:_|_|_\n1:3\n2:1|2\n3:_|_|_\n"},
        {"try { new Array(3.5) } catch (e) { out(e.name) } try { new Array(-1) } catch (e) { "
         "out(e.name + '[' + e.message + ']') }",
         "RangeError\nRangeError[]\n"},
        {"var a = [1, 2, 3, 4]; a.length = 2; out(show(a)); try { a.length = -1 } catch (e) { "
         "out(e.name) } out(show(a)); a = []; a[10] = 1; out(a.length); a = [1, 2, 3, 4]; "
         "delete a[3]; out(a.length); out(delete a.length); for (var k in a) out(k);",
         "2:1|2\nRangeError\n2:1|2\n11\n4\nfalse\n0\n1\n2\n"},
        {"var a = []; out(a.pop()); out(a.shift()); out(a.length);", "undefined\nundefined\n0\n"},
        {"out([1, , 3].join()); out([null, undefined].join('-')); out([1, [2, 3]].toSource()); "
         "out([1, 2].toString('-')); try { Array.prototype.toString.call({}) } catch (e) { "
         "out(e.name + ': ' + e.message) }",
         "1,,3\n-\n[1,[2,3]]\n1,2\nTypeError: 'this' object not of expected type Array\n"},
        {"out([3, undefined, 1].sort().join()); out([10, 9].sort()[0]); try { [1, 2].sort(5) } "
         "catch (e) { out(e.message) }",
         "1,3,\n10\ntrying to call non-functional object\n"},
        {"var c = [1].concat(2, [3, 4], {length: 1, 0: 5}); out(c.length); out(c[4][0]); "
         "out(show(Array.prototype.concat.call({length: 2, 0: 'a'})));",
         "5\n5\n2:a|_\n"},
        {"out([1, 2, 3].slice(-2)); var a = [1, 2, 3]; out(a.splice(1, 1, 'a', 'b')); out(a); "
         "a = [1, 2, 3]; out(a.splice(1).length); out(show(a)); out(show([1, , 3].reverse()));",
         "2,3\n2\n1,a,b,3\n0\n3:1|2|3\n3:3|_|1\n"},
        {"var a = [1, 2]; out(a.unshift()); out(a.push(1, 2)); out(a); a = []; a.length = "
         "4294967295; try { a.unshift(0) } catch (e) { out(e.name) } out(a.length);",
         "2\n4\n1,2,1,2\nRangeError\n4294967295\n"},
        // Sort writes back in tree order, deletes the positions beyond the sorted values and
        // sets the length back; holes are not collected.
        {"var a = [3, , 1, , 2]; a.sort(); out(show(a)); var o = {0: 'b', 3: 'a', 7: 'c', "
         "length: 5}; Array.prototype.sort.call(o); out(o[0] + o[1] + o[2] + ' ' + (3 in o) + "
         "(7 in o) + ' ' + o.length);",
         "5:1|2|3|_|_\nabc falsefalse 5\n"},
    };
    // The show text is handed over with the cases because their scripts call that helper.
    run_script_cases(cases, std::size(cases), show);
}

TEST(ZubJavaScriptArrayTest, LengthIsComputedAndSpecial)
{
    // The highest array index is 4294967294, which gives the highest length, 4294967295. Writing
    // to a[4294967295] therefore stores an ordinary property: the value can be read back, but the
    // length does not grow.
    const ScriptCase cases[] = {
        {"var a = [1]; out(a.hasOwnProperty('length')); out(a.propertyIsEnumerable('length')); "
         "a.length = '3'; out(a.length); out(Array.prototype.length);",
         "true\nfalse\n3\n0\n"},
        {"var a = [1, 2]; a[4294967294] = 'x'; out(a.length); try { a[4294967295] = 'y'; "
         "out(a.length); out(a[4294967295]) } catch (e) { out(e.name) }",
         "4294967295\n4294967295\ny\n"},
        // A failed conversion of the new length changes nothing.
        {"var a = [1, 2]; try { a.length = {valueOf: function () { throw 'no' }} } catch (e) { "
         "out(e) } out(a.length);",
         "no\n2\n"},
    };
    run_script_cases(cases, std::size(cases));
}

// Huge lengths with few elements: every operation here walks members, so the run is quick.
TEST(ZubJavaScriptArrayTest, HugeSparseArraysAreWalkedByMembers)
{
    // Expected positions follow from the element at 4000000000, which makes the length 4000000001.
    // A shift moves it to 3999999999, unshift of two values moves it to 4000000002 and returns
    // 4000000003, and splice(1, 4000000000, 'q') moves it to index 3999999999 of the result and
    // leaves two elements. In the last case the length is already 4294967295, so concat fails for
    // one more value but accepts an empty array.
    const ScriptCase cases[] = {
        {"var a = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]; a.length = 4294967295; a[4294967290] = 'z'; "
         "a.length = 0; out(a.length); out(9 in a); out(4294967290 in a);",
         "0\nfalse\nfalse\n"},
        {"var a = ['a']; a[4000000000] = 'b'; out(a.shift()); out(a.length); out(a[3999999999]); "
         "out(4000000000 in a);",
         "a\n4000000000\nb\nfalse\n"},
        {"var a = ['a']; a[4000000000] = 'b'; out(a.unshift('x', 'y')); out(a[2]); "
         "out(a[4000000002]); out(3 in a);",
         "4000000003\na\nb\nfalse\n"},
        {"var a = ['a', 'b']; a[4000000000] = 'c'; var s = a.slice(1); out(s.length); out(s[0]); "
         "out(s[3999999999]);",
         "4000000000\nb\nc\n"},
        {"var a = ['a', 'b']; a[4000000000] = 'c'; var r = a.splice(1, 4000000000, 'q'); "
         "out(r.length); out(r[3999999999]); out(a.length); out(a[1]); out(4000000000 in a);",
         "4000000000\nc\n2\nq\nfalse\n"},
        {"var a = ['a']; a[4000000000] = 'c'; var r = a.splice(0, 1); out(a.length); "
         "out(a[3999999999]); out(r);",
         "4000000000\nc\na\n"},
        {"var a = [3]; a[4000000000] = 1; a.sort(); out(a.length); out(a[0] + ',' + a[1]); "
         "out(4000000000 in a);",
         "4000000001\n1,3\nfalse\n"},
        {"var a = []; a[4294967294] = 1; var c = a.concat(); out(c.length); out(c[4294967294]); "
         "try { c.concat(3) } catch (e) { out(e.name) } try { c.concat([2]) } catch (e) { "
         "out(e.name) } out(c.concat([]).length);",
         "4294967295\n1\nRangeError\nRangeError\n4294967295\n"},
    };
    run_script_cases(cases, std::size(cases));
}

// A throwing compare function leaves the array unchanged; it is not called again after the
// first failure, so the exception caught is the first one thrown.
TEST(ZubJavaScriptArrayTest, SortFailureKeepsTheFirstException)
{
    // The counter is printed after the catch, so 3 shows that no further compare call followed the
    // throw. The NaN case prints only the length: it pins that no element is lost, not which order
    // results.
    const ScriptCase cases[] = {
        {"var calls = 0; var a = [5, 3, 1, 4, 2, 8, 7, 6]; try { a.sort(function (x, y) { "
         "if (++calls >= 3) throw calls; return x - y; }) } catch (e) { out(e) } out(calls); "
         "out(a);",
         "3\n3\n5,3,1,4,2,8,7,6\n"},
        {"var a = [{toString: function () { throw 'text' }}, 1]; try { a.sort() } catch (e) { "
         "out(e) } out(a.length); out(a[1]);",
         "text\n2\n1\n"},
        // A compare function answering NaN or non-numbers treats the values as equal.
        {"out([3, 1, 2].sort(function () { return NaN; }).length); out([2, 1].sort(function (a, "
         "b) { return a > b ? '1' : '-1' }));",
         "3\n1,2\n"},
    };
    run_script_cases(cases, std::size(cases));
}

// Counts how often it is asked and answers false from call number stop_after on. With 200, calls 1
// to 199 answer true and the 200th answers false; with the default 0 even the first call does.
struct StoppingInterface : IZubScriptUserInterface
{
    int yields = 0;
    int stop_after = 0;
    bool yield() override { return ++yields < stop_after; }
};

// join, toSource, toLocaleString and reverse step through every index: over 4 * 10^9 of them
// a user interface answering false ends the call with 1004 instead of running for minutes.
TEST(ZubJavaScriptArrayTest, LongLoopsLetTheUserInterfaceStopThem)
{
    // The last entry runs join on a plain object, so the stop must also work where only a length
    // property drives the loop.
    for (const char* call : {"a.join()", "a.toSource()", "a.toLocaleString()", "a.reverse()",
                             "Array.prototype.join.call({length: 4294967295})"})
    {
        // A fresh host for each call keeps a stopped run from affecting the next one.
        ScriptHost host;
        StoppingInterface ui;
        ui.stop_after = 200;
        host.env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
        host.env.ui_data = &ui;
        const SZubInterpretResult result =
            host.run(std::string("var a = []; a.length = 4294967295; ") + call);
        EXPECT_EQ(result.status, 1004) << call;
        // Exactly 200 means the loop did not ask again after it was told to stop.
        EXPECT_EQ(ui.yields, 200) << call;
        // ui is declared after host and is destroyed first, so the provider is removed before
        // ui_data is left pointing at a dead object. The checks above are EXPECT, not ASSERT, so
        // this line is reached even when they fail.
        host.env.ui_provider = nullptr;
    }
    // Answering true leaves the results unchanged.
    ScriptHost host;
    StoppingInterface ui;
    // Far more than a loop over 10,000 indexes can use up, so yield keeps answering true.
    ui.stop_after = 1 << 30;
    host.env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    host.env.ui_data = &ui;
    const SZubInterpretResult result =
        host.run("var a = []; a[9999] = 'x'; a[0] = 'y'; out(a.join('') == 'yx'); a.reverse(); "
                 "out(a[0] + a[9999]);");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(host.output, "true\nxy\n");
    host.env.ui_provider = nullptr;
}

// ---- The element copy against a model ------------------------------------------------------

using Model = std::map<std::uint32_t, double>;

// The copy's rules read literally, one index after the other.
void model_copy(Model& destination, std::uint32_t d, Model& source, std::uint32_t s,
                std::uint32_t e, bool same)
{
    // When the ranges overlap and the target lies higher, a forward copy would read elements it
    // had already overwritten. Copying [0, 3) to 1 has to go 2 to 3, 1 to 2, 0 to 1; going forward
    // would spread element 0 over all three targets.
    const bool backward = same && s < d;
    // Needs s <= e, since the subtraction is unsigned; an empty range runs no step.
    for (std::uint32_t k = 0; k < e - s; ++k)
    {
        const std::uint32_t i = backward ? e - 1 - k : s + k;
        const std::uint32_t j = i - s + d;
        // A hole in the source erases the target only within one object. Between two objects the
        // destination keeps what it had there. With same set, both references name one map, and
        // the iterator stays valid because inserting into a std::map does not invalidate
        // iterators.
        const auto found = source.find(i);
        if (found != source.end())
            destination[j] = found->second;
        else if (same)
            destination.erase(j);
    }
}

// Needs a span of at least 1, because position draws from 0 to span - 1. Values are whole numbers
// below 1000, so comparing them as doubles is exact.
Model random_model(std::mt19937& random, std::uint32_t span)
{
    Model model;
    // Clustered elements with long runs of holes between the clusters.
    std::uniform_int_distribution<std::uint32_t> position(0, span - 1);
    // Zero to four clusters, so empty models occur as well.
    const int clusters = int(random() % 5);
    for (int c = 0; c < clusters; ++c)
    {
        const std::uint32_t start = position(random);
        const std::uint32_t length = random() % 12;
        // A cluster is cut off at span, and about one index in four inside it is left as a hole.
        // Clusters may overlap, in which case the later value wins.
        for (std::uint32_t i = start; i < start + length && i < span; ++i)
            if (random() % 4 != 0)
                model[i] = double(random() % 1000);
    }
    return model;
}

// Builds an object with the model's elements and returns a plain pointer to it. The caller
// supplies the holder and has to keep it for as long as the pointer is used.
ZubInterpretObject* make_object(ScriptHost& host, const Model& model, ZubIGCVariant& holder)
{
    auto* object = new ZubInterpretObject(host.env.heap);
    // Set before the first put_member, so the holder already refers to the object while members
    // are being added.
    holder.value.set_object(object);
    for (const auto& [index, value] : model)
    {
        ZubVariant number;
        number.set_number(value);
        EXPECT_EQ(ZubScriptableObject::put_member(object, SZubSOI(index), host.env.stack, number),
                  0);
    }
    return object;
}

// Collects the numeric members by walking down from the top, each step continuing from the index
// just found. Starting at 4294967295 lets the walk include 4294967294, the highest array index.
// Holes do not appear in the result, so comparing models also checks which indexes exist.
Model read_object(ScriptHost& host, ZubInterpretObject* object)
{
    Model model;
    for (std::uint32_t at = 4294967295u, found = 0;
         object->find_next_numeric_member(at, found, false); at = found)
    {
        ZubVariant value;
        EXPECT_EQ(ZubScriptableObject::get_member(object, SZubSOI(found), host.env.stack, value),
                  0);
        model[found] = value.get_numeric();
    }
    return model;
}

TEST(ZubJavaScriptArrayTest, CopyElementsFollowsItsRulesWithJumps)
{
    // The fixed seed repeats the same rounds on each run with the same standard library, so a
    // reported round can be reproduced.
    std::mt19937 random(71);
    ScriptHost host;
    const std::uint32_t span = 400;
    for (int round = 0; round < 3000; ++round)
    {
        const bool same = random() % 2 == 0;
        Model source = random_model(random, span);
        Model destination = same ? source : random_model(random, span);
        const std::uint32_t s = random() % span;
        // e lies between s and span inclusive. For s = 390 the remainder is 0 to 10, giving e from
        // 390 to 400, so empty ranges and ranges reaching the end both occur.
        const std::uint32_t e = s + random() % (span - s + 1);
        // d is drawn independently of the range, so copies go up, down or onto themselves, and
        // targets may run past span, up to index 798.
        const std::uint32_t d = random() % span;

        ZubIGCVariant source_holder(&host.env.stack);
        ZubIGCVariant destination_holder(&host.env.stack);
        ZubInterpretObject* source_object = make_object(host, source, source_holder);
        ZubInterpretObject* destination_object =
            same ? source_object : make_object(host, destination, destination_holder);

        ASSERT_EQ(ZubJavaScript::copy_elements(host.env.stack, destination_object, d, source_object,
                                               s, e),
                  0);
        // For a copy within one object the same map is passed as both source and destination,
        // mirroring the call above.
        if (same)
            model_copy(source, d, source, s, e, true);
        else
            model_copy(destination, d, source, s, e, false);
        ASSERT_EQ(read_object(host, destination_object), same ? source : destination)
            << "round " << round << " same " << same << " [" << s << ", " << e << ") to " << d;
        if (!same)
        {
            // A copy between two objects must leave the source as it was.
            ASSERT_EQ(read_object(host, source_object), source);
        }
    }
}

TEST(ZubJavaScriptArrayTest, CopyPastTheLastIndexCopiesNothing)
{
    ScriptHost host;
    ZubIGCVariant holder(&host.env.stack);
    ZubInterpretObject* object = make_object(host, {{0, 1}, {5, 2}}, holder);
    // The range [0, 6) would end at 4294967290 + 5 = 4294967295, one past the highest array index.
    // The whole copy is refused: even element 0, whose own target would fit, is not written.
    EXPECT_EQ(ZubJavaScript::copy_elements(host.env.stack, object, 4294967290u, object, 0, 6),
              sst_exception_pending);
    // The failed call left its exception on the stack, which the following calls use again.
    host.env.stack.clear_pending_exception();
    EXPECT_EQ(read_object(host, object), (Model{{0, 1}, {5, 2}}));
    // An empty range does nothing wherever it goes.
    EXPECT_EQ(ZubJavaScript::copy_elements(host.env.stack, object, 4294967295u, object, 3, 3), 0);
    // The last index can be written.
    EXPECT_EQ(ZubJavaScript::copy_elements(host.env.stack, object, 4294967289u, object, 0, 6), 0);
    // Starting one lower, element 5 lands on 4294967294. The holes at 1 to 4 create no members at
    // their targets.
    EXPECT_EQ(read_object(host, object),
              (Model{{0, 1}, {5, 2}, {4294967289u, 1}, {4294967294u, 2}}));
}
} // namespace
