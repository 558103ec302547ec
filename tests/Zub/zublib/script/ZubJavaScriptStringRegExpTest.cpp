// The replacement expansion, the text-blocks accessor, RegExp and String on their worked
// examples.
#include "Zub/zublib/script/ZubJavaScriptRegExp.h"
#include "Zub/zublib/script/ZubJavaScriptReplacement.h"
#include "Zub/zublib/script/ZubScriptableTextEnumerator.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"

#include "tests/Zub/zublib/script/ScriptCaseTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using script_test::run_script_cases;
using script_test::ScriptCase;
using script_test::ScriptHost;
using script_test::utf8;

ZubDescStr text(const char* s)
{
    return ZubDescStr(s, ZUB_STR_END, ZubEnc::utf8);
}

TEST(ZubJavaScriptReplacementTest, ExpandsReferences)
{
    // Substrings: match "M", before "B", after "A", captures x and y.
    const ZubDescStr two[] = {text("M"), text("B"), text("A"), text("x"), text("y")};
    const ZubDescStr one[] = {text("M"), text("B"), text("A"), text("x")};
    const ZubDescStr unused_context[] = {text("M"), ZubDescStr(), ZubDescStr()};
    struct Row
    {
        const char* replacement;
        const ZubDescStr* substrings;
        std::uint32_t count;
        const char* expected;
    } rows[] = {
        {"a$", two, 5, "a$"},
        {"$$", two, 5, "$"},
        {"$$1", two, 5, "$1"},
        {"$2$1", two, 5, "yx"},
        {"$01", two, 5, "x"},
        {"$00 $0", two, 5, "$00 $0"},
        {"$3", two, 5, "[substring 3 does not exist]"},
        {"$10", one, 4, "[substring 10 does not exist]"},
        {"<$&|$`|$'>", two, 5, "<M|B|A>"},
        {"<$&|$`|$'>", unused_context, 3, "<M||>"},
        {"$x $", two, 5, "$x $"},
        {"é$1é", two, 5, "éxé"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(utf8(ZubJavaScript::expand_replacement(text(row.replacement), row.substrings,
                                                         row.count)),
                  row.expected)
            << row.replacement;
}

TEST(ZubJavaScriptRegExpTest, WorkedExamples)
{
    const ScriptCase cases[] = {
        {"try { new RegExp('a', 'gg') } catch (e) { out(e.name + ': ' + e.message) } try { new "
         "RegExp('a', 'x') } catch (e) { out(e.message) } try { new RegExp('(') } catch (e) { "
         "out(e.name + ' ' + (e.message.indexOf('parsing regular expression pattern: ') == 0)) }",
         "SyntaxError: parsing regular expression flags\nparsing regular expression flags\n"
         "SyntaxError true\n"},
        {"out(String(new RegExp('a/b', 'mgi'))); out(String(new RegExp(''))); var r = /x/; "
         "out(RegExp(r) === r); r.lastIndex = 3; var c = new RegExp(r); out(c !== r); "
         "out(c.lastIndex); out(c.source); try { new RegExp(r, 'g') } catch (e) { out(e.name + "
         "'[' + e.message + ']') }",
         "/a\\/b/gim\n/(?:)/\ntrue\ntrue\n0\nx\nTypeError[]\n"},
        {"var re = /a/g; var m = re.exec('baa'); out([m.index, m.endIndex, re.lastIndex, m[0], "
         "m.input].join()); m = re.exec('baa'); out([m.index, re.lastIndex].join()); "
         "out(re.exec('baa')); out(re.lastIndex);",
         "1,2,2,a,baa\n2,3\nnull\n0\n"},
        {"var re = /a/; re.lastIndex = 2; out(re.exec('aba').index); out(re.lastIndex); var g = "
         "/a/g; g.endIndex = 2; out(g.exec('bba')); g.lastIndex = 0; g.endIndex = 3; "
         "out(g.exec('bba').index); out(g.endIndex); g.endIndex = undefined; out(g.endIndex);",
         "0\n2\nnull\n2\n3\nInfinity\n"},
        {"var g = /b/g; out(g.execBackward('abcb')); g.lastIndex = Infinity; var k; while ((k = "
         "g.execBackward('abcb'))) out(k.index + ' ' + g.lastIndex); out(g.lastIndex);",
         "null\n3 3\n1 1\n0\n"},
        {"var g = /b/g; g.source = 'x'; g.global = false; g.lastIndex = 'x'; delete g.global; "
         "out(g.source + g.global + g.lastIndex); for (var k in g) out(k); var m = "
         "/(x)(y)?/.exec('zx'); out(m.length + ' ' + m[1] + ' ' + m[2]);",
         "btrueNaN\n3 x undefined\n"},
        {"out(RegExp.format(/(b)/.exec('abc'), '[$1]')); out(RegExp.format(/(b)/.exec('abc'), "
         "\"$`|$'\")); try { RegExp.format(1, 'x') } catch (e) { out(e.name + ': ' + e.message) "
         "} out(RegExp.format(/(b)(c)/.exec('abcd'), function (m, a, b, p, i) { return [m, a, "
         "b, p, i].join('|'); }));",
         "[b]\na|c\nTypeError: expected an Array as parameter 0\nbc|b|c|1|abcd\n"},
        // The code point before a global search's start is seen.
        {"var r = /^a/g; out(r.exec('aaa').index); out(r.exec('aaa')); var b = /\\bb/g; "
         "b.lastIndex = 1; out(b.exec('abb')); var m = /^a/gm; m.lastIndex = 1; "
         "out(m.exec('x\\na').index); var back = /^a/g; back.lastIndex = Infinity; "
         "out(back.execBackward('aaa').index);",
         "0\nnull\nnull\n2\n0\n"},
        // The engine's complexity limit ends a pathological search with an Error.
        {"var t = ''; for (var i = 0; i < 30; i++) t += 'x'; try { /(x+x+)+y/.exec(t); "
         "out('none') } catch (e) { out(e.name) } try { t.replace(/(x+x+)+y/g, '') } catch (e) "
         "{ out(e.name) }",
         "Error\nError\n"},
        {"out(RegExp.prototype.exec('')); out(RegExp.prototype.source === ''); "
         "out(/a/.test('cat') + ' ' + /a/.test('dog')); try { RegExp.prototype.exec.call({}, "
         "'') } catch (e) { out(e.message) }",
         "null\ntrue\ntrue false\n'this' object not of expected type RegExp\n"},
    };
    run_script_cases(cases, std::size(cases));
}

TEST(ZubJavaScriptStringTest, WorkedExamples)
{
    const ScriptCase cases[] = {
        {"out('é'.length); out('é'.charAt(1).length); out('é'.charCodeAt(0)); "
         "out('abc'.charAt(4294967297)); out('abc'.charCodeAt(-1)); out('abc'.charAt(3) === '');",
         "2\n1\n233\nb\nNaN\ntrue\n"},
        {"out('abc'.indexOf('', 3)); out('abc'.lastIndexOf('', 3)); out('abc'.indexOf('c', NaN)); "
         "out('abcabc'.lastIndexOf('bc', 4)); out('abcabc'.lastIndexOf('bc')); "
         "out('abc'.indexOf()); out('abcabc'.indexOf('c', 3));",
         "-1\n3\n2\n4\n4\n-1\n5\n"},
        {"out('abc'.slice(-2)); out('abc'.slice(1, -1)); out('abc'.slice(2, 1) === ''); "
         "out('abc'.substring(2, 0)); out('abc'.substring(NaN, 9)); "
         "var s = String.fromCharCode(65, 0x1F600); out(s.length); out(s.charCodeAt(1)); "
         "out(String.fromCharCode(-1).charCodeAt(0)); out(String.fromCharCode() === '');",
         "bc\nb\ntrue\nab\nabc\n5\n128512\n65535\ntrue\n"},
        {"out('aaa'.match(/x/g).length); out('aaa'.match(/a*/g).join('|')); out('aaa'.match(/x/)); "
         "out('xaby'.match(/a(b)/).join()); out('a1b2'.match(/\\d/g).join());",
         "0\naaa|\nnull\nab,b\n1,2\n"},
        {"out('a-b-c'.split('-', 2).join('|')); out(''.split('').length); out(''.split('x').length); "
         "out('ab'.split('').join('|')); out('a1b'.split(/(\\d)/).join('|')); "
         "out('abc'.split().length); out('a,b,,c'.split(',').length); out('ab'.split('', 0).length); "
         "out('A<B>C'.split(/[<>]/).join('|')); out('a1b2c'.split(/(\\d)/, 2).join('|'));",
         "a|b\n0\n1\na|b\na|1|b\n1\n4\n0\nA|B|C\na|1\n"},
        {"out('xyz'.replace('y', '$&$&')); var n = /a/; out('aa'.replace(n, 'b')); "
         "out('aa'.replace(n, 'b')); out('aaa'.replace(/^a/g, 'b')); "
         "out('bb'.match(/\\bb/g).join('|')); out('aXbX'.replace(/X/g, '-')); "
         "out('abc'.replace(/(b)(z)?/, '[$1|$2|$`|$\\']')); out('abc'.replace(/x*/g, '-'));",
         "xyyz\nba\nba\nbaa\nb\na-b-\na[b||a|c]c\n-a-b-c-\n"},
        {"out('abc'.replace(/(b)(z)?/, function (m, a, b, p, i) { return '[' + [arguments.length, "
         "m, a, b === '', p, i].join() + ']'; })); out('x'.replace('x', function (m, p, i) { "
         "return {toString: function () { return m + p + i; }}; })); try { 'a'.replace('a', "
         "function () { throw 'boom'; }) } catch (e) { out(e) } out('a'.replace('a'));",
         "a[5,b,b,true,1,abc]c\nx0x\nboom\nundefined\n"},
        {"var s = new String('ab'); s.length = 5; delete s.length; out(s.length); for (var k in s) "
         "out('listed ' + k); out(s[0]); out(s.propertyIsEnumerable('length')); "
         "try { String.prototype.toString.call(5) } catch (e) { out(e.message) } "
         "out('a'.toSource()); out('it\\'s'.toSource());",
         "2\nundefined\nfalse\n'this' object not of expected type String\n'a'\n'it\\'s'\n"},
        {"out('a'.localeCompare('b')); out('b'.localeCompare('a')); out('a'.localeCompare('a')); "
         "out('aBc'.toUpperCase() + 'aBc'.toLowerCase() + 'É'.toLowerCase()); out('a'.concat(1, "
         "null)); out('abc'.search(/c/)); out('abc'.search('x')); out(String(5) + typeof "
         "String(5) + typeof new String(5)); out(String()); out(String.prototype.length);",
         "-1\n1\n0\nABCabcé\na1null\n2\n-1\n5stringobject\n\n0\n"},
        {"var o = {toString: function () { return 'xyz'; }}; o.charAt = String.prototype.charAt; "
         "out(o.charAt(1)); var t = {valueOf: function () { throw 3; }}; try { 'a'.charAt(t) } "
         "catch (e) { out(e) } try { 'a'.concat(t, {toString: function () { throw 4; }}) } catch "
         "(e) { out(e) }",
         "y\n3\n4\n"},
    };
    run_script_cases(cases, std::size(cases));
}

// ---- Accessors over native texts --------------------------------------------------------

// The native side of the test module: `hold(accessor)` keeps a reference here.
struct SNativeTexts
{
    ZubSmartPtr<ZubTextEnumerator> held; // a native reference taken by `hold(accessor)`
};
thread_local SNativeTexts* t_native = nullptr;

RuntimeError make_accessor(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t, bool)
{
    ZubDescStr name;
    const RuntimeError status = stack.get_heap()->to_string(stack, stack.get_parameter(0, argc), name);
    if (status != 0)
        return status;
    // "five": five units of UTF-8; "cp1252": «café» in Windows-1252; "sjis": a Shift-JIS text.
    ZubDescStr content = text("abcde");
    if (utf8(name) == "cp1252")
        content = ZubDescStr("caf\xE9", 4, ZubEnc::windows_1252);
    else if (utf8(name) == "sjis")
        content = ZubDescStr("ab\x82\xA0", 4, 932);
    ZubSmartPtr<ZubTextEnumerator> inner(new ZubDescStrTextEnumerator(content));
    auto* accessor = new ZubScriptableTextEnumerator(inner);
    stack.get_heap()->add_object(accessor);
    result.set_object(accessor);
    return 0;
}

// An accessor over a text that grows by one "x" at each refresh.
class GrowingAccessor : public ZubScriptableTextEnumerator
{
public:
    GrowingAccessor() : ZubScriptableTextEnumerator(over("")) {}

protected:
    void refresh_inner() override
    {
        m_text += "x";
        set_inner(over(m_text));
    }

private:
    static ZubSmartPtr<ZubTextEnumerator> over(const std::string& text)
    {
        return ZubSmartPtr<ZubTextEnumerator>(
            new ZubDescStrTextEnumerator(ZubDescStr(text.data(), text.size(), ZubEnc::utf8)));
    }
    std::string m_text;
};

RuntimeError make_growing(ZubScriptableObject*, std::uint32_t, ZubInterpretStack& stack,
                          ZubVariant& result, std::uint32_t, bool)
{
    auto* accessor = new GrowingAccessor;
    stack.get_heap()->add_object(accessor);
    result.set_object(accessor);
    return 0;
}

RuntimeError hold_accessor(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                           ZubVariant& result, std::uint32_t, bool)
{
    ZubScriptableTextEnumerator* accessor = nullptr;
    if (stack.get_parameter(0, argc).as_object(accessor))
        t_native->held = ZubSmartPtr<ZubTextEnumerator>(accessor);
    result.set_undefined();
    return 0;
}

const ZubInterpreter::SModuleDesc& accessor_module()
{
    static const ZubInterpreter::SObjectDesc objects[] = {
        {zub_static_str("accessor"), 1, 15, make_accessor, nullptr, 1, zub_static_str(""),
         nullptr, nullptr, 0, nullptr, 0, nullptr},
        {zub_static_str("hold"), 2, 15, hold_accessor, nullptr, 1, zub_static_str(""), nullptr,
         nullptr, 0, nullptr, 0, nullptr},
        {zub_static_str("growing"), 3, 15, make_growing, nullptr, 0, zub_static_str(""),
         nullptr, nullptr, 0, nullptr, 0, nullptr}};
    static const ZubInterpreter::SModuleDesc module = {objects, 3, nullptr, 0};
    return module;
}

struct AccessorHost : ScriptHost
{
    SNativeTexts native;
    AccessorHost()
    {
        t_native = &native;
        env.register_module(accessor_module(), dynamic_cast<ZubInterpretObject*>(env.get_global_object()));
    }
    ~AccessorHost() { t_native = nullptr; }
};

void run_accessor_case(const char* source, const char* expected)
{
    AccessorHost host;
    const SZubInterpretResult result = host.run(source);
    EXPECT_EQ(result.status, 0) << source << "\n" << utf8(result.exception_text);
    EXPECT_EQ(host.output, expected) << source;
}

// A subclass brings its inner text up to date before `length` is read and before a RegExp
// takes the inner, never while the text is walked.
TEST(ZubScriptableTextEnumeratorTest, RefreshedBeforeEachUse)
{
    run_accessor_case("var a = growing(); out(a.length); out(a.length);"
                      " var m = /x+$/.exec(a); out(m.index + ' ' + m[0].length); out(a.length);",
                      "1\n2\n0 3\n4\n");
}

TEST(ZubScriptableTextEnumeratorTest, SearchedByRegExpsWithoutCopying)
{
    run_accessor_case("var a = accessor('five'); out(a.length); a.length = 9; a.x = 1; out(a.length); "
                      "out(a.x); out(delete a.length); for (var k in a) out('listed ' + k); var m = "
                      "/c(d)/.exec(a); out(m.input === a); out(m.index + ' ' + m.endIndex + ' ' + "
                      "m[1]); var g = /[a-e]/g; g.lastIndex = Infinity; out(g.execBackward(a)[0]); "
                      "out(RegExp.format(m, '<$1>')); out(Object.prototype.toString.call(a));",
                      "5\n5\nundefined\nfalse\ntrue\n2 4 d\ne\n<d>\n[object TextBlocksAccessor]\n");
    // Windows-1252: a pattern character matches the byte of the same value.
    run_accessor_case("var m = /é/.exec(accessor('cp1252')); out(m.index + ' ' + m.endIndex);",
                      "3 4\n");
    // A multi-byte code page cannot be walked: an exception, never a silent no match.
    AccessorHost host;
    const SZubInterpretResult result = host.run("/b/.exec(accessor('sjis'))");
    EXPECT_NE(result.status, 0);
}

TEST(ZubScriptableTextEnumeratorTest, NativeReferenceOutlivesTheHeap)
{
    AccessorHost host;
    const SZubInterpretResult result = host.run("hold(accessor('five'));");
    ASSERT_EQ(result.status, 0) << utf8(result.exception_text);
    host.env.heap->collect_garbage();
    ASSERT_TRUE(host.native.held);
    EXPECT_EQ(host.native.held->get_length(), 5u);
    EXPECT_EQ(utf8(host.native.held->get_text(1, 3)), "bc");
    EXPECT_EQ(host.native.held->get_ref_count(), 1);
    host.native.held = ZubSmartPtr<ZubTextEnumerator>();
}

TEST(ZubScriptableTextEnumeratorTest, FromTextIsAnAccessorOnNoHeap)
{
    ZubSmartPtr<ZubTextEnumerator> accessor = ZubScriptableTextEnumerator::from_text(text("héllo"));
    EXPECT_EQ(accessor->get_length(), 6u);
    EXPECT_EQ(accessor->get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(accessor->get_ref_count(), 1);
    EXPECT_NE(dynamic_cast<ZubScriptableTextEnumerator*>(accessor.pointer()), nullptr);
}
} // namespace
