// The transfer log's text of one libcurl debug callback: passwords and authorisation
// values hidden, unreadable bytes shown as "<cryptic data>", line ends and blanks trimmed.
// In the framework (no libcurl) so that the fuzz target reaches it.
#pragma once

#include <cstddef>
#include <string>

namespace zp_transfer_log
{
// What libcurl's debug callback gave: sent header data (">"), received header data ("<")
// or its own remarks ("c").
enum class EDirection : char
{
    sent = '>',
    received = '<',
    remark = 'c'
};

// The shown text of `size` bytes of callback data, as UTF-8. A text that begins with
// "PASS " becomes "PASS -------"; in every line of the text, the value of an
// "Authorization:" or "Proxy-Authorization:" header (names without regard to case) and
// of a "PASS " command becomes "-------", continuation lines of a hidden header go too.
// Text that is not UTF-8 becomes "<cryptic data>".
std::string shown_text(const char* data, std::size_t size);

// The log line "<label> [<server>]: <direction> <text>" (UTF-8 parts).
std::string line(const std::string& label, const std::string& server, EDirection direction,
                 const std::string& text);
} // namespace zp_transfer_log
