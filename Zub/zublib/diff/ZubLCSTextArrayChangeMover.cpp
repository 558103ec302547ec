// ZubLCSTextArrayChangeMover: moving runs of changed tokens up to preferred terminators.
#include "Zub/zublib/diff/ZubLCSTextArrayChangeMover.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"

#include <vector>

// Copies each terminator's first character and priority, so the list is not needed afterwards. It
// is walked twice because the table is sized before it is filled. Returns false when that
// allocation fails; a null list asks for an empty table, with which move_changes does nothing.
bool ZubLCSTextArrayChangeMover::setup(
    const CZUBList<SLCSTextDiffOptions::STerminatorWithPriority>* terminators,
    bool keep_trailing_white_space)
{
    m_keep_trailing_white_space = keep_trailing_white_space;
    m_highest_priority = INT32_MIN;
    uint32_t count = 0;
    if (terminators)
        for (auto it = terminators->Begin(); it != terminators->End(); ++it)
            ++count;
    if (!m_terminators.allocate(count))
        return false;
    uint32_t k = 0;
    if (terminators)
        for (auto it = terminators->Begin(); it != terminators->End(); ++it, ++k)
        {
            const auto& item = *it;
            const uint32_t c = item.terminator.get_length() ? item.terminator.get_char_at(0) : 0;
            m_terminators[k] = STerminator{c, item.priority};
            if (item.priority > m_highest_priority)
                m_highest_priority = item.priority;
        }
    return true;
}

// Slides one run of changed tokens per hunk up, so that it begins just after a token ending in a
// terminator. A run with no such token in reach stays where it is.
void ZubLCSTextArrayChangeMover::move_changes(ZubLCSDiff::Input* const inputs[2],
                                              bool* const changed[2],
                                              const ZubLCSDiff::SSideInfo* const sides[2])
{
    const uint32_t terminators = m_terminators.nb_elem();
    if (terminators == 0)
        return;
    FixedStorageS<int32_t> last_found;
    if (!last_found.allocate(terminators))
        throw ZubError(1024, "FixedStorageS");

    const uint32_t counts[2] = {sides[0]->line_count(), sides[1]->line_count()};
    ZubTextArray::UsageCtxt contexts[2];
    std::vector<uint32_t> characters;
    uint32_t p[2] = {0, 0};
    while (p[0] < counts[0] || p[1] < counts[1])
    {
        while (p[0] < counts[0] && p[1] < counts[1] && !changed[0][p[0]] && !changed[1][p[1]])
            ++p[0], ++p[1];
        uint32_t start[2], length[2];
        for (int s = 0; s < 2; ++s)
        {
            start[s] = p[s];
            while (p[s] < counts[s] && changed[s][p[s]])
                ++p[s];
            length[s] = p[s] - start[s];
        }
        if (length[0] == 0 && length[1] == 0)
            break; // unpaired unchanged lines: nothing more to move

        // One side per hunk is moved: side 0 if it has changed tokens there, otherwise side 1.
        const int s = length[0] != 0 ? 0 : 1;
        const CombStorage<unsigned>& classes = sides[s]->equivs;
        ZubTextArray* array = static_cast<ZubLCSTextArrayInput*>(inputs[s])->get_array();
        const uint32_t len = length[s];
        bool met = false, stopped_high = false;
        int64_t chosen = -1;
        for (uint32_t k = start[s]; k > 0 && array; --k)
        {
            // Moving up by one takes in token k - 1 and gives up token k + len - 1, which keeps
            // the comparison valid only if both have the same class. For 3 tokens starting at 10,
            // token 9 is compared with 12, then 8 with 11.
            if (classes[k - 1] != classes[k + len - 1])
                break;
            ZubDescStr text;
            array->get_token_text(contexts[s], k - 1, text);
            if (!m_keep_trailing_white_space)
                text.trim_spaces(false, true);
            characters.clear();
            const uint64_t units = text.get_length();
            for (uint64_t at = 0; at < units;)
            {
                int32_t width = 0;
                characters.push_back(text.get_char_at(at, &width));
                // A reported width of 0 still advances by one, so the loop ends.
                at += width > 0 ? uint64_t(width) : 1;
            }
            bool last_high = false;
            // Goes backwards from the token's end and stops at the first character that is no
            // terminator, so just the closing run of terminators counts.
            for (size_t i = characters.size(); i-- > 0;)
            {
                uint32_t t = 0;
                while (t < terminators && m_terminators[t].character != characters[i])
                    ++t;
                if (t == terminators)
                    break;
                if (!met)
                {
                    // Cleared at the first hit of a hunk, so that hits from an earlier hunk cannot
                    // be chosen.
                    for (uint32_t r = 0; r < terminators; ++r)
                        last_found[r] = -1;
                    met = true;
                }
                last_found[t] = int32_t(k - 1);
                last_high = m_terminators[t].priority == m_highest_priority;
                if (last_high)
                    chosen = k - 1;
            }
            // When the last terminator looked at has the highest priority, no token further up is
            // tried.
            if (last_high)
            {
                stopped_high = true;
                break;
            }
        }
        if (!met)
            continue;
        if (!stopped_high)
        {
            // Without such a stop the best priority met wins; on a tie between terminators the
            // larger index does, which means the shorter move.
            chosen = -1;
            int32_t best = INT32_MIN;
            for (uint32_t t = 0; t < terminators; ++t)
            {
                if (last_found[t] < 0)
                    continue;
                const int32_t priority = m_terminators[t].priority;
                if (chosen < 0 || priority > best || (priority == best && last_found[t] > chosen))
                {
                    best = priority;
                    chosen = last_found[t];
                }
            }
        }
        if (chosen < 0)
            continue;
        uint32_t run_start = start[s];
        const uint32_t new_start = uint32_t(chosen + 1);
        bool* ch = changed[s];
        while (run_start > new_start)
        {
            // Keeps the run's length: with 3 tokens at 10 and chosen 7, tokens 9 and 8 are set
            // while 12 and 11 are cleared, leaving 8 to 10 changed. If the chosen token already
            // sits right before the run, nothing moves.
            ch[run_start - 1] = true;
            ch[run_start + len - 1] = false;
            --run_start;
        }
    }
}
