// Zub::Text::ContractionsHandler: the fold listener through which fold commands
// and fold changes of one text reach the layout. Ranges and positions are
// unsigned 64-bit code units of the full (unfolded) text. Called on the main
// thread only; implementations must accept being called back while they fold
// or unfold the same text themselves.
#pragma once

#include "Zub/zublib/sequence/SRange1.h"

namespace Zub::Text
{

class ContractionsHandler
{
public:
    virtual ~ContractionsHandler() = default;

    // The full range was folded behind a placeholder of new_length units.
    virtual void ch_contract(const SRange1<unsigned long long>& range,
                             unsigned long long new_length) = 0;
    // The fold that starts at position was unfolded.
    virtual void ch_expand(unsigned long long position) = 0;
    // Shows the range as highlighted. Default: ignored.
    virtual void ch_highlight(const SRange1<unsigned long long>& range) { (void)range; }
    // Removes the highlight. Default: ignored.
    virtual void ch_unhighlight() {}
};

} // namespace Zub::Text
