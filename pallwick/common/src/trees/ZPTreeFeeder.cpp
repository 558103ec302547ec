// The default answers of tree feeders.
#include "pallwick/common/src/trees/ZPTreeFeeder.h"

// Defaults for a feeder that overrides nothing: children are possible, preparation succeeds and
// polling reports nothing finished.
bool ZPTreeFeeder::tf_may_have_children(const SFContext&, const ZPTreeObjectPtr&)
{
    return true;
}

ZubError ZPTreeFeeder::tf_prepare_to_get_children(const SFContext&, const ZPTreeObjectPtr&)
{
    return 0;
}

bool ZPTreeFeeder::tf_poll_for_request_completions()
{
    return false;
}
