#include "pallwick/common/src/services/NQUILog.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubTranslate.h"

namespace
{

// Zero-time attempts before the unlimited wait of add_entry, next_pending and clear.
constexpr std::int32_t spin_attempts = 20;

constexpr char repeat_text[] = "Previous message was repeated %d times, until %s";

// Made by static initialisation, so the lock exists before any code of main runs.
[[maybe_unused]] ZubCriticalSection& early_lock = NQUILog::get_lock();

wxString time_of_day(const wxDateTime& time)
{
    return time.IsValid() ? time.Format(wxS("%X")) : wxString();
}

wxString entry_line(const NQUILog::SLogEntry& entry, const wxDateTime& time)
{
    wxString line = time_of_day(time);
    if (!entry.origin.empty())
        line << wxS(": ") << entry.origin;
    line << wxS(": ") << entry.message << wxS('\n');
    return line;
}

// `pattern` with its one %d replaced by `count` and its one %s, which must follow, by
// `until`; "%%" stands for "%". False for any other shape, so that a damaged catalogue text
// never reaches a formatter.
bool fill_repeat_text(const wxString& pattern, int count, const wxString& until, wxString& out)
{
    out.clear();
    int placeholders = 0;
    for (auto it = pattern.begin(); it != pattern.end(); ++it)
    {
        if (*it != wxS('%'))
        {
            out << *it;
            continue;
        }
        if (++it == pattern.end())
            return false;
        if (*it == wxS('%'))
            out << wxS('%');
        else if (*it == wxS('d') && placeholders == 0)
            out << count, ++placeholders;
        else if (*it == wxS('s') && placeholders == 1)
            out << until, ++placeholders;
        else
            return false;
    }
    return placeholders == 2;
}

} // namespace

ZubCriticalSection& NQUILog::get_lock()
{
    // Deliberately never destroyed: records may be logged from static destructors.
    static ZubCriticalSection* const lock = new ZubCriticalSection();
    return *lock;
}

void NQUILog::add_entry(int level, const wxDateTime& date, const wxString& message,
                        const wxString& origin)
{
    ZubLocker locker(&get_lock());
    locker.lock(-1, spin_attempts);
    const std::uint32_t count = m_entries.nb_elem();
    if (m_cursor < count)
    {
        SLogEntry& last = m_entries[count - 1];
        if (last.message == message && last.origin == origin)
        {
            ++last.count;
            last.last_time = date;
            return;
        }
    }
    SLogEntry* entry = m_entries.new_top();
    if (entry == nullptr)
        return;
    entry->level = level;
    entry->count = 1;
    entry->first_time = date;
    entry->last_time = date;
    entry->origin = origin;
    entry->message = message;
}

NQUILog::SLogEntry* NQUILog::next_pending()
{
    ZubLocker locker(&get_lock());
    locker.lock(-1, spin_attempts);
    if (m_cursor > 0)
        m_entries[m_cursor - 1] = SLogEntry();
    if (m_cursor < m_entries.nb_elem())
        return &m_entries[m_cursor++];
    m_cursor = 0;
    m_entries.set_nb_elem(0);
    return nullptr;
}

void NQUILog::copy_pending(CombStorage<SLogEntry>& target) const
{
    // The count is read again at each step: producers may add while the copies are pushed.
    for (std::uint32_t index = get_cursor();; ++index)
    {
        SLogEntry copy;
        {
            ZubLocker locker(&get_lock());
            locker.lock(-1, 0);
            if (index >= m_entries.nb_elem())
                return;
            copy = std::as_const(m_entries)[index];
        }
        target.push(copy);
    }
}

void NQUILog::clear()
{
    ZubLocker locker(&get_lock());
    locker.lock(-1, spin_attempts);
    m_entries.empty();
    m_cursor = 0;
}

bool NQUILog::has_pending() const
{
    ZubLocker locker(&get_lock());
    locker.lock(-1, 0);
    return m_cursor < m_entries.nb_elem();
}

std::uint32_t NQUILog::get_cursor() const
{
    ZubLocker locker(&get_lock());
    locker.lock(-1, 0);
    return m_cursor;
}

std::uint32_t NQUILog::get_count() const
{
    ZubLocker locker(&get_lock());
    locker.lock(-1, 0);
    return m_entries.nb_elem();
}

std::uint32_t NQUILog::get_capacity() const
{
    ZubLocker locker(&get_lock());
    locker.lock(-1, 0);
    return m_entries.capacity();
}

wxString NQUILog::format_entry(const SLogEntry& entry)
{
    wxString text = entry_line(entry, entry.first_time);
    if (entry.count == 2)
    {
        text << entry_line(entry, entry.last_time);
    }
    else if (entry.count > 2)
    {
        const wxString until = time_of_day(entry.last_time);
        wxString repeat;
        if (!fill_repeat_text(zub_translate(repeat_text).to_wx(), entry.count, until, repeat))
            fill_repeat_text(wxString::FromUTF8(repeat_text), entry.count, until, repeat);
        text << repeat << wxS('\n');
    }
    return text;
}
