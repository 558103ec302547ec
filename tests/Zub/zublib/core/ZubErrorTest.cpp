// ZubError: the pending description and its constructors, the code-range registry, the
// message lookup, the wx module of the registry and the allocation-free bare-code path.
#include "Zub/zublib/core/ZubError.h"

#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubErrorDescriptionSaver.h"
#include "Zub/zublib/core/ZubErrorModule.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "tests/support/TestData.h"
#include "tests/support/TestLocale.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>
#include <wx/intl.h>
#include <wx/module.h>
#include <wx/translation.h>

// ---- Allocation counting -------------------------------------------------------------------
// The global allocation functions of this test executable count calls made by a thread that
// has opted in through AllocationCounter; every other allocation passes through unchanged.

namespace
{
thread_local std::size_t* t_allocation_count = nullptr;

void* counted_allocation(std::size_t size) noexcept
{
    if (t_allocation_count)
        ++*t_allocation_count;
    return std::malloc(size ? size : 1);
}

// Counts the calling thread's allocations for its lifetime.
class AllocationCounter
{
public:
    AllocationCounter() : m_previous(t_allocation_count) { t_allocation_count = &m_count; }
    ~AllocationCounter() { t_allocation_count = m_previous; }
    std::size_t count() const { return m_count; }

private:
    std::size_t m_count = 0;
    std::size_t* m_previous;
};
} // namespace

void* operator new(std::size_t size)
{
    if (void* p = counted_allocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return counted_allocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return counted_allocation(size);
}
namespace
{
// Kept out of line: inlined into a caller, the pairing of operator new with free would be
// (wrongly) reported as a mismatch.
[[gnu::noinline]] void release_allocation(void* p) noexcept
{
    std::free(p);
}
} // namespace

void operator delete(void* p) noexcept
{
    release_allocation(p);
}
void operator delete[](void* p) noexcept
{
    release_allocation(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release_allocation(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release_allocation(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release_allocation(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release_allocation(p);
}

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

void set_stale_description()
{
    ZubError::Description stale;
    stale.message = utf8("stale");
    stale.sub_code = 9;
    stale.item = utf8("stale item");
    ZubError::set_thread_description(stale);
}

bool pending_is_empty()
{
    return ZubError::get_thread_description() == ZubError::Description();
}
} // namespace

// ---- Pending description ------------------------------------------------------------------------

TEST(ZubError, ConstructorsRecordThePendingDescription)
{
    const ZubDescStr item = utf8("/p");
    struct Case
    {
        const char* name;
        std::function<ZubError()> raise;
        int code;
        const char* message;
        std::uint32_t sub_code;
        const char* item;
    };
    const Case cases[] = {
        {"text", [] { return ZubError(1064, utf8("no such file")); }, 1064, "no such file", 0, ""},
        {"UTF-8 literal", [] { return ZubError(1023, "caf\xC3\xA9"); }, 1023, "caf\xC3\xA9", 0, ""},
        {"std::string", [] { return ZubError(1023, std::string("built")); }, 1023, "built", 0, ""},
        {"one parameter", [] { return ZubError(1003, utf8("a$0b$1c"), utf8("X")); }, 1003,
         "aXb(missing parameter in ZubDescStr::parameterize)c", 0, ""},
        {"five parameters",
         [] { return ZubError(1003, utf8("$0-$1-$2|$4$5"), utf8("A"), utf8("B")); }, 1003,
         "A-B-|(missing parameter in ZubDescStr::parameterize)", 0, ""},
        {"detail",
         [&] {
             return ZubError(ZubError::SCodedDetail{1064, 7, item});
         },
         1064, "", 7, "/p"},
        {"detail and text",
         [&] {
             return ZubError(ZubError::SCodedDetail{1041, 3, item}, utf8("busy"));
         },
         1041, "busy", 3, "/p"},
        {"detail and format",
         [&]
         {
             return ZubError(ZubError::SCodedDetail{1049, 2, item}, utf8("$1 exists in $0"),
                             utf8("dir"), utf8("name"));
         },
         1049, "name exists in dir", 2, "/p"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        set_stale_description();
        const ZubError e = c.raise();
        EXPECT_EQ(e.code(), c.code);
        const ZubError::Description d = ZubError::get_thread_description();
        EXPECT_EQ(utf8_text(d.message), c.message);
        EXPECT_EQ(d.sub_code, c.sub_code);
        EXPECT_EQ(utf8_text(d.item), c.item);
    }
}

TEST(ZubError, BareCodeRecordsNothingAndClearEmpties)
{
    ZubError(1023, "detail");
    ZubError bare(1030);
    EXPECT_EQ(bare.code(), 1030);
    EXPECT_EQ(pending_message(), "detail");
    ZubError::clear_thread_description();
    EXPECT_TRUE(pending_is_empty());
    EXPECT_EQ(ZubError().code(), 0);
    EXPECT_FALSE(ZubError(999).is_failure());
    EXPECT_TRUE(ZubError(1000).is_failure());
}

TEST(ZubError, ThrownByValue)
{
    try
    {
        throw ZubError(1024, "FixedStorage");
    }
    catch (ZubError e)
    {
        EXPECT_EQ(e, 1024);
        EXPECT_EQ(pending_message(), "FixedStorage");
    }
}

TEST(ZubError, RecordedTextsOwnTheirBytes)
{
    // A raiser may describe an error with text borrowed from its own frame.
    char buffer[] = "temporary item";
    {
        ZubDescStr borrowed;
        borrowed.set_static(buffer, std::strlen(buffer), ZubEnc::utf8);
        ZubError(ZubError::SCodedDetail{1064, 0, borrowed}, borrowed);
    }
    std::memset(buffer, 'x', std::strlen(buffer));
    const ZubError::Description d = ZubError::get_thread_description();
    EXPECT_EQ(utf8_text(d.message), "temporary item");
    EXPECT_EQ(utf8_text(d.item), "temporary item");
    EXPECT_FALSE(d.message.is_borrowed());
}

TEST(ZubError, DescriptionsArePerThread)
{
    ZubError(1001, "main thread");
    std::string seen_in_worker = "unset";
    std::thread worker(
        [&]
        {
            seen_in_worker = pending_message();
            ZubError(1002, "worker");
        });
    worker.join();
    EXPECT_EQ(seen_in_worker, "");
    EXPECT_EQ(pending_message(), "main thread");
}

TEST(ZubError, DescriptionEqualityComparesTextsAndSubCode)
{
    ZubError::Description a;
    a.message = utf8("caf\xC3\xA9");
    a.sub_code = 4;
    a.item = utf8("/i");
    ZubError::Description same_in_utf16 = a;
    same_in_utf16.message = a.message.converted(ZubEnc::utf16_le, true);
    ZubError::Description other_sub_code = a;
    other_sub_code.sub_code = 5;
    ZubError::Description other_item = a;
    other_item.item = utf8("/j");

    ZubError(1023, "kept");
    EXPECT_TRUE(a == same_in_utf16);
    EXPECT_FALSE(a == other_sub_code);
    EXPECT_FALSE(a == other_item);
    EXPECT_EQ(pending_message(), "kept"); // comparing does not disturb the pending details
    EXPECT_EQ(a.get_ref_count(), 0);
}

TEST(ZubError, SaverRestoresThePendingDescription)
{
    ZubError(ZubError::SCodedDetail{1064, 1, utf8("/outer")}, utf8("outer"));
    {
        ZubErrorDescriptionSaver saver;
        ZubError(1023, "inner");
        EXPECT_EQ(pending_message(), "inner");
        EXPECT_EQ(utf8_text(saver.saved().message), "outer");
    }
    const ZubError::Description d = ZubError::get_thread_description();
    EXPECT_EQ(utf8_text(d.message), "outer");
    EXPECT_EQ(d.sub_code, 1u);
    EXPECT_EQ(utf8_text(d.item), "/outer");
}

TEST(ZubError, FromSystemError)
{
    set_stale_description();
    ZubError e = ZubError::from_system_error(1064, utf8("/x"));
    EXPECT_EQ(e.code(), 1064);
    EXPECT_EQ(pending_message(), "System error (File system item not found) for item /x");
    EXPECT_EQ(ZubError::get_thread_description().item.get_length(), 0u);

    set_stale_description();
    EXPECT_EQ(ZubError::from_system_error(5, utf8("/x")).code(), 5);
    EXPECT_TRUE(pending_is_empty());

    set_stale_description();
    EXPECT_EQ(ZubError::from_system_error(0, utf8("/x")).code(), 0);
    EXPECT_EQ(pending_message(), "stale");
}

// ---- Allocation-free bare codes and thread clean-up ----------------------------------------

TEST(ZubError, BareCodeAllocatesNothingAfterTheThreadsFirstError)
{
    auto raise_bare = []
    {
        ZubError::clear_thread_description();
        try
        {
            throw ZubError(1030);
        }
        catch (const ZubError& e)
        {
            return e.code();
        }
    };
    std::size_t first_clear = 0, after_first_error = 0, after_release = 0;
    std::thread worker(
        [&]
        {
            {
                AllocationCounter counter;
                raise_bare();
                first_clear = counter.count();
            }
            ZubError(1064, "the thread's first error");
            {
                AllocationCounter counter;
                for (int i = 0; i < 100; ++i)
                    raise_bare();
                after_first_error = counter.count();
            }
            ZubError::release_thread_state();
            {
                AllocationCounter counter;
                raise_bare();
                ZubError(1064, "after release");
                after_release = counter.count();
            }
        });
    worker.join();
    EXPECT_GT(first_clear, 0u); // the thread's cell
    EXPECT_EQ(after_first_error, 0u);
    EXPECT_GT(after_release, 0u); // the description was deleted: a new one is made
}

TEST(ZubError, ReleaseOnAWorkerDeletesItsDescriptionOnly)
{
    ZubError(1023, "main detail");
    bool emptied = false;
    std::thread worker(
        [&]
        {
            ZubError(1001, "worker detail");
            ZubError::release_thread_state();
            emptied = pending_is_empty();
        });
    worker.join();
    EXPECT_TRUE(emptied);
    EXPECT_EQ(pending_message(), "main detail");
}

// ---- Messages ----------------------------------------------------------------------------------

TEST(ZubError, BuiltInMessages)
{
    const struct
    {
        int code;
        const char* message;
    } cases[] = {
        {0, "Success"},
        {1088, "Conflict detected"},
        {1023, "Invalid parameter"},
        {1002, "Function not implemented"},
        {1117, "XML document badly formatted"},
        {1030, "Operation timed out"},
        {1001, "Operation failed"},
        {1999, "No message yet for this error code (1999)"},
        {5, "No message yet for this error code (5)"},
        {-7, "No message yet for this error code (-7)"},
        {INT_MIN, "No message yet for this error code (-2147483648)"},
    };
    for (const auto& c : cases)
    {
        const ZubDescStr message = ZubError::get_message(c.code);
        EXPECT_EQ(utf8_text(message), c.message) << c.code;
        EXPECT_EQ(message.get_encoding(), ZubEnc::utf8) << c.code;
    }
    // The built-in text is a copy of its own.
    EXPECT_FALSE(ZubError::get_message(1088).is_borrowed());
}

// Every code the library raises has a message: those of the operating system's errors,
// of the concurrency layer, the caches, the folder walks and the streams.
TEST(ZubError, EveryRaisedCodeHasAMessage)
{
    std::vector<int> codes = {1001, 1004, 1005, 1015, 1028, 1029, 1030, 1032, 1033, 1034,
                              1036, 1038, 1039, 1077, 1080, 1093, 1101, 1110, 1114, 1118,
                              1119, 1120, 1121, 1123, 1124, 1125, 1126};
    for (int number = 1; number < 134; ++number)
        codes.push_back(ZubSystem::map_system_error(number));
    for (const int code : codes)
        EXPECT_EQ(std::string::npos,
                  utf8_text(ZubError::get_message(code)).find("No message yet"))
            << code;
}

// ---- Registry
// ------------------------------------------------------------------------------------

namespace
{
ZubDescStr message_of_2000s(int code)
{
    if (code == 2010 || code == 2011)
        return ZubDescStr();
    if (code == 2020)
    {
        // Sources run under the registry lock; it is recursive.
        ZubDescStr text = utf8("wrapped: ");
        text += ZubError::get_message(1023);
        return text;
    }
    return utf8(("message " + std::to_string(code)).c_str());
}

ZubDescStr class_of_2000s(int code)
{
    return code == 2010 ? utf8("Class2010") : ZubDescStr();
}

bool code_of_2000s(const ZubDescStr& name, int& code)
{
    if (utf8_text(name) != "Class2010")
        return false;
    code = 2010;
    return true;
}

ZubDescStr other_message(int)
{
    return utf8("other");
}

// The registry is process-wide and cannot be unregistered from; release_thread_state on the
// main thread deletes it, so each test starts and ends with an empty registry.
class ZubErrorRegistry : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(ZubErrorModule::get_registry_lock(), nullptr);
        ZubError::release_thread_state();
    }
    void TearDown() override { ZubError::release_thread_state(); }
};
} // namespace

TEST_F(ZubErrorRegistry, MessagesOfARegisteredRange)
{
    ASSERT_EQ(ZubError::register_range({2000, 36}, message_of_2000s, class_of_2000s, code_of_2000s),
              0);
    // A range without sources leaves its codes to the built-in table.
    ASSERT_EQ(ZubError::register_range({1080, 10}, nullptr, nullptr, nullptr), 0);

    const struct
    {
        int code;
        const char* message;
        const char* class_name;
    } cases[] = {
        {2005, "message 2005", ""},
        {2035, "message 2035", ""},
        {2010, "No message yet for this error code (2010=Class2010)", "Class2010"},
        {2011, "No message yet for this error code (2011)", ""},
        {2020, "wrapped: Invalid parameter", ""},
        {2036, "No message yet for this error code (2036)", ""},
        {1999, "No message yet for this error code (1999)", ""},
        {1088, "Conflict detected", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(utf8_text(ZubError::get_message(c.code)), c.message) << c.code;
        EXPECT_EQ(utf8_text(ZubError::get_class_name(c.code)), c.class_name) << c.code;
    }
}

TEST_F(ZubErrorRegistry, OverlappingRangesAreRefused)
{
    using Range = SZubRange<int, int>;
    ASSERT_EQ(ZubError::register_range({2000, 18}, message_of_2000s, nullptr, nullptr), 0);
    const struct
    {
        const char* name;
        Range range;
        ZubError::MessageSource source;
        int result;
    } cases[] = {
        {"2010..2020 overlaps", {2010, 11}, other_message, 1003},
        {"same range, other source", {2000, 18}, other_message, 1003},
        {"ending at 2000 by a negative length", {2001, -5}, other_message, 1003},
        {"2018..2035", {2018, 18}, other_message, 0},
        {"identical again", {2000, 18}, message_of_2000s, 0},
        {"1990..1999 touches only", {2000, -10}, other_message, 0},
        {"empty range", {2005, 0}, other_message, 0},
        {"inside 2018..2035", {2030, 2}, message_of_2000s, 1003},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        set_stale_description();
        const ZubError result = ZubError::register_range(c.range, c.source, nullptr, nullptr);
        EXPECT_EQ(result.code(), c.result);
        if (c.result != 0)
        {
            EXPECT_TRUE(pending_is_empty());
        }
    }
    // The refused registrations changed nothing; the first containing range answers.
    EXPECT_EQ(utf8_text(ZubError::get_message(2015)), "message 2015");
    EXPECT_EQ(utf8_text(ZubError::get_message(2018)), "other");
    EXPECT_EQ(utf8_text(ZubError::get_message(1995)), "other");
}

TEST_F(ZubErrorRegistry, ReleaseOnAWorkerKeepsTheRegistry)
{
    ASSERT_EQ(ZubError::register_range({2000, 36}, message_of_2000s, nullptr, nullptr), 0);
    std::thread worker([] { ZubError::release_thread_state(); });
    worker.join();
    EXPECT_EQ(utf8_text(ZubError::get_message(2001)), "message 2001");
    // On the main thread it goes with the thread state.
    ZubError::release_thread_state();
    EXPECT_EQ(utf8_text(ZubError::get_message(2001)), "No message yet for this error code (2001)");
}

TEST_F(ZubErrorRegistry, ModuleOwnsTheRegistryLock)
{
    wxClassInfo* info = wxClassInfo::FindClass("ZubErrorModule");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxModule)));
    EXPECT_NE(ZubErrorModule::get_registry_lock(), nullptr); // created by the test main's wx
    ASSERT_EQ(ZubError::register_range({2000, 36}, message_of_2000s, class_of_2000s, nullptr), 0);

    std::unique_ptr<wxModule> module(static_cast<wxModule*>(info->CreateObject()));
    module->OnExit();
    EXPECT_EQ(ZubErrorModule::get_registry_lock(), nullptr);
    // Outside the module's lifetime the registry answers as an empty one.
    set_stale_description();
    EXPECT_EQ(ZubError::register_range({3000, 5}, other_message, nullptr, nullptr), 1007);
    EXPECT_TRUE(pending_is_empty());
    EXPECT_EQ(utf8_text(ZubError::get_message(2001)), "No message yet for this error code (2001)");
    EXPECT_EQ(utf8_text(ZubError::get_class_name(2010)), "");
    EXPECT_EQ(utf8_text(ZubError::get_message(1088)), "Conflict detected");

    EXPECT_TRUE(module->OnInit());
    ZubCriticalSection* lock = ZubErrorModule::get_registry_lock();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->check(), 0);
    EXPECT_EQ(ZubError::register_range({3000, 5}, other_message, nullptr, nullptr), 0);
    EXPECT_EQ(utf8_text(ZubError::get_message(3001)), "other");
}

// ---- Ranges and code tables ------------------------------------------------------------------

TEST(SZubRange, IntersectionAndContains)
{
    using Range = SZubRange<int, int>;
    const struct
    {
        Range a, b, common;
    } cases[] = {
        {{0, 10}, {5, 10}, {5, 5}},
        {{5, 10}, {0, 10}, {5, 5}},
        {{0, 10}, {10, 5}, {10, 0}},
        {{0, 3}, {5, 2}, {5, 0}},
        {{10, -5}, {0, 7}, {5, 2}},    // 5..9 and 0..6
        {{10, -5}, {12, -10}, {5, 5}}, // 5..9 and 2..11
        {{2000, 18}, {2010, 11}, {2010, 8}},
        {{0, 0}, {0, 10}, {0, 0}},
        {{INT_MAX - 1, 10}, {INT_MAX - 5, 10}, {INT_MAX - 1, 6}}, // ends past INT_MAX
    };
    for (const auto& c : cases)
    {
        const Range r = c.a.intersection(c.b);
        EXPECT_EQ(r.start, c.common.start) << c.a.start << "," << c.a.length;
        EXPECT_EQ(r.length, c.common.length) << c.a.start << "," << c.a.length;
    }
    const Range backwards{10, -5};
    EXPECT_TRUE(backwards.contains(5));
    EXPECT_TRUE(backwards.contains(9));
    EXPECT_FALSE(backwards.contains(10));
    EXPECT_FALSE(backwards.contains(4));
    EXPECT_FALSE(Range({3, 0}).contains(3));
}

namespace
{
const ZubError::SCodeTableRow k_rows[] = {
    {3000, zub_static_str("First message"), zub_static_str("FirstClass")},
    {3001, zub_static_str("Second message"), zub_static_str("SecondClass")},
    {3002, zub_static_str("Third message"), zub_static_str("")},
};
const ZubError::SCodeTable k_table{k_rows, 3};
} // namespace

TEST(ZubError, CodeTables)
{
    const ZubDescStr second = ZubError::table_text(3001, k_table, 3000, ZubError::ETableMessage);
    EXPECT_EQ(utf8_text(second), "Second message");
    // The text borrows the row's literal.
    EXPECT_TRUE(second.is_borrowed());
    EXPECT_EQ(second.get_data(), k_rows[1].message.text);
    EXPECT_EQ(utf8_text(ZubError::table_text(3000, k_table, 3000, ZubError::ETableClassName)),
              "FirstClass");
    for (int outside : {2999, 3003, INT_MIN, INT_MAX})
        EXPECT_TRUE(
            ZubError::table_text(outside, k_table, 3000, ZubError::ETableMessage).is_empty())
            << outside;

    int code = -1;
    EXPECT_TRUE(ZubError::table_code(utf8("SecondClass"), k_table, code));
    EXPECT_EQ(code, 3001);
    code = -1;
    EXPECT_TRUE(
        ZubError::table_code(utf8("SecondClass").converted(ZubEnc::utf16_le, true), k_table, code));
    EXPECT_EQ(code, 3001);
    EXPECT_FALSE(ZubError::table_code(utf8("secondclass"), k_table, code)); // mode 0
    EXPECT_FALSE(ZubError::table_code(utf8("Missing"), k_table, code));
}

// ---- Translated messages -------------------------------------------------------------------

namespace
{
// The French test catalogue.
class ZubErrorTranslated : public vindle_test::CatalogueLocaleTest
{
protected:
    static void SetUpTestSuite()
    {
        build_suite_catalogue("zub-error-messages", "fr", "translations/nordtafel-zub-fr.po");
    }
};
} // namespace

TEST_F(ZubErrorTranslated, MessagesAreTranslated)
{
    const struct
    {
        int code;
        const char* message;
    } cases[] = {
        {0, "Succ\xC3\xA8s"},
        {1088, "Conflit d\xC3\xA9tect\xC3\xA9"},
        {1999, "Pas encore de message pour le code (1999)"},
        {1002, "Function not implemented"}, // no entry in the catalogue
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(utf8_text(ZubError::get_message(c.code)), c.message) << c.code;
        // Lookups may come from any thread.
        std::string on_worker;
        std::thread worker([&] { on_worker = utf8_text(ZubError::get_message(c.code)); });
        worker.join();
        EXPECT_EQ(on_worker, c.message) << c.code;
    }

    ZubError::from_system_error(1064, utf8("/x"));
    EXPECT_EQ(pending_message(), "Erreur syst\xC3\xA8me (\xC3\x89l\xC3\xA9ment introuvable) pour "
                                 "l'\xC3\xA9l\xC3\xA9ment /x");

    const ZubDescriptiveError e(ZubError(1023, "t"));
    EXPECT_EQ(utf8_text(e.get_full_text(true)), "t\nClasse d'erreur : Param\xC3\xA8tre invalide");
}
