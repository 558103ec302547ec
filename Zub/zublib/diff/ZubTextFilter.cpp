// ZubTextFilter: the default answers of the operations a filter does not support.
#include "Zub/zublib/diff/ZubTextFilter.h"

#include "Zub/zublib/core/ZubError.h"

// Answers both operations with code 1091, after clearing the thread's error description so that no
// earlier text stays beside it.
int ZubTextFilter::filter(ZubAmendedStr& text, ZubSmartPtr<SAmendingState>& state)
{
    (void)text;
    (void)state;
    ZubError::clear_thread_description();
    return 1091;
}

// None of the reference arguments is set, so callers must check the code before reading them.
int ZubTextFilter::get_next_edition_operation(std::uint64_t& start, std::uint64_t& end,
                                              ZubDescStr& replacement, ZubDescStr& input,
                                              std::int64_t& difference)
{
    (void)start;
    (void)end;
    (void)replacement;
    (void)input;
    (void)difference;
    ZubError::clear_thread_description();
    return 1091;
}
