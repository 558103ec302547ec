// The per-thread pending description behind ZubError, the code-range registry and the
// message lookup.
#include "Zub/zublib/core/ZubError.h"

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubErrorDescriptionSaver.h"
#include "Zub/zublib/core/ZubErrorMessageTable.h"
#include "Zub/zublib/core/ZubErrorModule.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#include <wx/thread.h>

namespace
{
// ---- Pending descriptions ----------------------------------------------------------------
// One process-wide thread-specific key. Each thread's slot holds a cell that points to the
// thread's description (null until the thread first records one). The key's destructor frees
// the description together with its cell when a thread ends; the cell of the thread that
// exits the process is freed by an exit handler, which also deletes the key. The key's state
// is plain constant-initialised data, so it can be used from any static initialiser or
// destructor: after the exit handler has run, nothing is recorded any more.

struct Cell
{
    ZubError::Description* description = nullptr;
};

enum KeyState : int
{
    key_missing = 0,
    key_ready = 1,
    key_gone = 2 // creation failed, or released at exit
};

pthread_key_t g_key;
std::atomic<int> g_key_state{key_missing};
pthread_once_t g_key_once = PTHREAD_ONCE_INIT;

void destroy_cell(void* value)
{
    auto* cell = static_cast<Cell*>(value);
    delete cell->description;
    delete cell;
}

void release_key_at_exit()
{
    if (g_key_state.exchange(key_gone, std::memory_order_acq_rel) != key_ready)
        return;
    if (void* cell = pthread_getspecific(g_key))
    {
        pthread_setspecific(g_key, nullptr);
        destroy_cell(cell);
    }
    pthread_key_delete(g_key);
}

void create_key()
{
    if (pthread_key_create(&g_key, &destroy_cell) != 0)
    {
        g_key_state.store(key_gone, std::memory_order_release);
        return;
    }
    g_key_state.store(key_ready, std::memory_order_release);
    std::atexit(&release_key_at_exit);
}

bool key_is_ready()
{
    const int state = g_key_state.load(std::memory_order_acquire);
    if (state != key_missing)
        return state == key_ready;
    pthread_once(&g_key_once, &create_key);
    return g_key_state.load(std::memory_order_acquire) == key_ready;
}

// The key is made at process start (and on first use by earlier static initialisers).
[[maybe_unused]] const bool g_key_made_at_start = key_is_ready();

// The calling thread's cell; created when missing and `create` is set. Null when the key is
// unusable, or when a new cell cannot be allocated or stored in the slot.
Cell* thread_cell(bool create)
{
    if (!key_is_ready())
        return nullptr;
    auto* cell = static_cast<Cell*>(pthread_getspecific(g_key));
    if (cell || !create)
        return cell;
    cell = new (std::nothrow) Cell();
    if (!cell)
        return nullptr;
    if (pthread_setspecific(g_key, cell) != 0)
    {
        delete cell;
        return nullptr;
    }
    return cell;
}

// The calling thread's description, allocated on first use when `create` is set.
ZubError::Description* thread_description(bool create)
{
    Cell* cell = thread_cell(create);
    if (!cell)
        return nullptr;
    if (!cell->description && create)
        cell->description = new (std::nothrow) ZubError::Description();
    return cell->description;
}

// A borrowed text may point at memory that dies before the error is shown (a buffer of the
// raiser's frame): the recorded copy owns its bytes. When memory runs out it stays borrowed.
void own_bytes(ZubDescStr& text) noexcept
{
    if (text.is_borrowed() && !text.is_empty())
        text.ZubDesc::reserve(text.get_byte_length());
}

// ---- Registry ----------------------------------------------------------------------------

using RangeList = CZUBList<ZubError::SErrorRange>;

// Created on the first registration; read and written only under the module's lock.
RangeList* g_ranges = nullptr;

// The first registered range containing `code`, or null. Under the registry lock.
const ZubError::SErrorRange* find_range(int code)
{
    if (!g_ranges)
        return nullptr;
    for (auto it = g_ranges->Begin(); it != g_ranges->End(); ++it)
    {
        if (it->range.contains(code))
            return &*it;
    }
    return nullptr;
}

// The registry lock, held for the locker's scope; false outside the module's lifetime.
bool lock_registry(ZubLocker& locker)
{
    return locker.mechanism() && locker.lock(-1, 0) < 1000;
}

ZubDescStr utf8_copy(const char* text, std::size_t length)
{
    ZubDescStr s;
    s.set_raw(text, length, ZubEnc::utf8);
    return s;
}

// The library's translation of `id` (borrowed from the translation cache or the id).
ZubDescStr translated(const char* id)
{
    return zub_translate(id, zub_catalog_domain);
}
} // namespace

// ---- Description ---------------------------------------------------------------------------

void ZubError::Description::add_ref(int n) const
{
    (void)n;
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool ZubError::Description::release(int n) const
{
    (void)n;
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

bool ZubError::Description::operator==(const Description& other) const
{
    if (sub_code != other.sub_code)
        return false;
    // Comparing texts of different encodings converts copies, which may record or clear
    // details: keep the caller's pending description.
    ZubErrorDescriptionSaver saver;
    try
    {
        return message == other.message && item == other.item;
    }
    catch (const ZubError&)
    {
        return false;
    }
}

// ---- Constructors ----------------------------------------------------------------------------

ZubError::ZubError(int code, const ZubDescStr& text) : m_code(code)
{
    record(text, 0, ZubDescStr());
}

ZubError::ZubError(int code, const char* text) : ZubError(code, std::string_view(text ? text : ""))
{
}

ZubError::ZubError(int code, std::string_view text) : m_code(code)
{
    // When memory runs out the message stays empty, so no stale detail remains.
    ZubDescStr message;
    message.set_raw(text.data(), text.size(), ZubEnc::utf8);
    record(message, 0, ZubDescStr());
}

ZubError::ZubError(int code, const ZubDescStr& format, const ZubDescStr& parameter) : m_code(code)
{
    record_formatted(format, &parameter, 1, 0, ZubDescStr());
}

ZubError::ZubError(int code, const ZubDescStr& format, const ZubDescStr& p0, const ZubDescStr& p1,
                   const ZubDescStr& p2, const ZubDescStr& p3, const ZubDescStr& p4)
    : m_code(code)
{
    const ZubDescStr parameters[] = {p0, p1, p2, p3, p4};
    record_formatted(format, parameters, 5, 0, ZubDescStr());
}

ZubError::ZubError(const SCodedDetail& detail) : m_code(detail.code)
{
    record(ZubDescStr(), static_cast<std::uint32_t>(detail.sub_code), detail.item);
}

ZubError::ZubError(const SCodedDetail& detail, const ZubDescStr& text) : m_code(detail.code)
{
    record(text, static_cast<std::uint32_t>(detail.sub_code), detail.item);
}

ZubError::ZubError(const SCodedDetail& detail, const ZubDescStr& format, const ZubDescStr& p0,
                   const ZubDescStr& p1, const ZubDescStr& p2, const ZubDescStr& p3,
                   const ZubDescStr& p4)
    : m_code(detail.code)
{
    const ZubDescStr parameters[] = {p0, p1, p2, p3, p4};
    record_formatted(format, parameters, 5, static_cast<std::uint32_t>(detail.sub_code),
                     detail.item);
}

ZubError::ZubError(const ZubDescriptiveError& error) : m_code(error.code())
{
    if (const Description* d = error.description().pointer())
        set_thread_description(*d);
    else if (m_code != 0)
        clear_thread_description();
}

// ---- Pending description -----------------------------------------------------------------------

void ZubError::record(const ZubDescStr& message, std::uint32_t sub_code, const ZubDescStr& item)
{
    Description* d = thread_description(true);
    if (!d)
        return;
    d->message = message;
    own_bytes(d->message);
    d->sub_code = sub_code;
    d->item = item;
    own_bytes(d->item);
}

void ZubError::record_formatted(const ZubDescStr& format, const ZubDescStr* parameters, int count,
                                std::uint32_t sub_code, const ZubDescStr& item)
{
    ZubDescStr message;
    try
    {
        message = format.parameterize(parameters, static_cast<std::uint32_t>(count));
    }
    catch (...)
    {
        // A raiser must not fail on its own account: show the template unfilled.
        message = format;
    }
    record(message, sub_code, item);
}

void ZubError::clear_thread_description()
{
    Description* d = thread_description(false);
    if (!d)
    {
        thread_cell(true);
        return;
    }
    d->message = ZubDescStr();
    d->sub_code = 0;
    d->item = ZubDescStr();
}

ZubError::Description ZubError::get_thread_description()
{
    const Description* d = thread_description(false);
    return d ? *d : Description();
}

void ZubError::set_thread_description(const Description& description)
{
    record(description.message, description.sub_code, description.item);
}

ZubError::Description* ZubError::take_thread_description()
{
    auto* taken = new (std::nothrow) Description();
    if (!taken)
        return nullptr;
    if (Description* d = thread_description(false))
    {
        taken->message = std::move(d->message);
        taken->sub_code = d->sub_code;
        taken->item = std::move(d->item);
        d->message = ZubDescStr();
        d->sub_code = 0;
        d->item = ZubDescStr();
    }
    return taken;
}

void ZubError::release_thread_state()
{
    if (Cell* cell = thread_cell(false))
    {
        delete cell->description;
        cell->description = nullptr;
    }
    if (!wxThread::IsMain())
        return;
    ZubLocker locker(ZubErrorModule::get_registry_lock());
    if (lock_registry(locker) || !locker.mechanism())
    {
        // Without the lock the module has ended and no other thread reaches the list.
        delete g_ranges;
        g_ranges = nullptr;
    }
}

// ---- Messages and registry
// ------------------------------------------------------------------------

ZubError ZubError::from_system_error(int code, const ZubDescStr& item)
{
    if (code < 1000)
    {
        if (code != 0)
            clear_thread_description();
        return ZubError(code);
    }
    return ZubError(code, translated("System error ($0) for item $1"), get_message(code), item);
}

ZubDescStr ZubError::get_message(int code)
{
    ZubDescStr message;
    {
        ZubLocker locker(ZubErrorModule::get_registry_lock());
        if (lock_registry(locker))
        {
            const SErrorRange* range = find_range(code);
            if (range && range->message_source)
                message = range->message_source(code);
        }
    }
    if (!message.is_empty())
        return message;

    if (const char* id = zub_builtin_error_message(code))
    {
        const char* text = zub_translate_c(id, zub_catalog_domain);
        return utf8_copy(text, std::strlen(text));
    }

    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, code);
    ZubDescStr parameter = utf8_copy(digits, static_cast<std::size_t>(written.ptr - digits));
    const ZubDescStr class_name = get_class_name(code);
    if (!class_name.is_empty())
    {
        parameter.concatc_raw("=", 1, ZubEnc::utf8);
        parameter += class_name;
    }
    try
    {
        return translated("No message yet for this error code ($0)").parameterize(parameter);
    }
    catch (const ZubError&)
    {
        return parameter;
    }
}

ZubDescStr ZubError::get_class_name(int code)
{
    ZubLocker locker(ZubErrorModule::get_registry_lock());
    if (!lock_registry(locker))
        return ZubDescStr();
    const SErrorRange* range = find_range(code);
    if (range && range->class_name_source)
        return range->class_name_source(code);
    return ZubDescStr();
}

ZubError ZubError::register_range(const SZubRange<int, int>& range, MessageSource message_source,
                                  ClassNameSource class_name_source,
                                  NameToCodeSource name_to_code_source)
{
    ZubLocker locker(ZubErrorModule::get_registry_lock());
    if (!lock_registry(locker))
    {
        clear_thread_description();
        return ZubError(1007);
    }
    if (!g_ranges)
        g_ranges = new (std::nothrow) RangeList();
    if (!g_ranges)
    {
        clear_thread_description();
        return ZubError(1024);
    }
    const SErrorRange entry{range, message_source, class_name_source, name_to_code_source};
    for (auto it = g_ranges->Begin(); it != g_ranges->End(); ++it)
    {
        if (it->range.intersection(range).length >= 1 && !(*it == entry))
        {
            clear_thread_description();
            return ZubError(1003);
        }
    }
    try
    {
        g_ranges->AddTail(entry);
    }
    catch (const std::bad_alloc&)
    {
        clear_thread_description();
        return ZubError(1024);
    }
    return ZubError(0);
}

// ---- Code tables
// ------------------------------------------------------------------------------------

ZubDescStr ZubError::table_text(int code, const SCodeTable& table, int first_code, ETableText which)
{
    ZubDescStr text;
    const std::int64_t index = std::int64_t(code) - first_code;
    if (index < 0 || index >= table.row_count)
        return text;
    const SCodeTableRow& row = table.rows[index];
    text = which == ETableClassName ? row.class_name : row.message;
    return text;
}

bool ZubError::table_code(const ZubDescStr& name, const SCodeTable& table, int& code)
{
    for (std::int32_t i = 0; i < table.row_count; ++i)
    {
        ZubDescStr class_name;
        class_name = table.rows[i].class_name;
        if (name.compare(class_name, 0) == 0)
        {
            code = table.rows[i].code;
            return true;
        }
    }
    return false;
}
