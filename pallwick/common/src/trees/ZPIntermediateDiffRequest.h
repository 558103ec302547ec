// ZPIntermediateDiffRequest: the request for the children of one comparison node, composed
// of one side request per side, with its associations and its completion evaluation.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubRBTree.h"
#include "pallwick/common/src/trees/ZPDiffTreeObject.h"
#include "pallwick/common/src/trees/ZPIntermediateRequest.h"

#include <cstdint>

class ZPDiffTreeFeeder;
struct SDiffTreeFeedingRule;

// The comparison nodes of one association key, in insertion order (more than one when a
// side holds several items of that key). Its destruction clears the `parent_request` of the
// nodes it lists.
struct SDiffAssociation
{
    SDiffAssociation() = default;
    explicit SDiffAssociation(const ZubDescStr& key) : key(key) {}
    SDiffAssociation(const SDiffAssociation&) = default;
    SDiffAssociation& operator=(const SDiffAssociation&) = default;
    ~SDiffAssociation();

    ZubDescStr key;
    CZUBList<ZPTreeObjectPtr> objects;

    // Keys compare exactly (no case folding): the key function decides what is the same.
    struct Compare
    {
        int operator()(const SDiffAssociation& a, const SDiffAssociation& b) const
        {
            return a.key.compare(b.key);
        }
        int operator()(const ZubDescStr& key, const SDiffAssociation& b) const
        {
            return key.compare(b.key);
        }
    };
};

// The sub-requests hold, once the first listing was made, exactly four entries, one per
// side in side order (an entry may be empty). Main thread.
class ZPIntermediateDiffRequest : public ZPIntermediateRequest
{
public:
    // The completion record of one side.
    struct SSideState
    {
        ZubDescriptiveError error;
        // 0 incomplete, 1 complete, 2 to be evaluated.
        std::int32_t state = 2;
    };

    // `side_dates` (may be null: all "not set") holds four dates; `rule` is not owned.
    ZPIntermediateDiffRequest(ZPDiffTreeFeeder* feeder, ZPDiffTreeObject* object,
                              const ZubDate* side_dates, const SDiffTreeFeedingRule* rule);
    ~ZPIntermediateDiffRequest() override;

    // For each entry the context allows: the side date becomes `date`, and a side request
    // receives it without context.
    void set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                            ZPObject* context) override;
    bool is_completion_reached(ZubDescriptiveError* error, ZPObject* context) override;
    ZubError reach_completion_state(NQUserInterface* user_interface, ZPObject* context) override;

    // The feeder (null once gone), the parent node (null once gone) and the rule.
    ZPDiffTreeFeeder* diff_feeder() const;
    ZPDiffTreeObject* parent_object() const;
    const SDiffTreeFeedingRule* diff_rule() const;
    // The entry of side `side`, or null before the first listing.
    ZPRequestPtr* side_entry(int side);

    ZubDate side_dates[kDiffSideCount];
    SSideState side_states[kDiffSideCount];
    ZubRBTree<SDiffAssociation, SDiffAssociation::Compare> associations;
    // Set while one side is being associated, and while an evaluation runs.
    bool associating = false;
    bool evaluating = false;

private:
    // The completion evaluation; `reach` starts the work.
    ZubError evaluate(ZPObject* context, bool reach, NQUserInterface* user_interface,
                      ZubDescriptiveError* error, bool& done);
    // The state of side `side`, or of all sides (-1).
    SSideState current_state(int side) const;
};
