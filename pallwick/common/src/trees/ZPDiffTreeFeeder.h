// ZPDiffTreeFeeder: the tree feeder of a folder comparison, which associates the children
// of up to four side feeders by key into comparison nodes; SDiffTreeFeedingRule, its rule.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "pallwick/common/src/trees/STreeFeedingRule.h"
#include "pallwick/common/src/trees/ZPDiffTreeObject.h"
#include "pallwick/common/src/trees/ZPIntermediateDiffRequest.h"
#include "pallwick/common/src/trees/ZPTreeFeeder.h"

#include <cstdint>
#include <vector>

class NQUserInterface;

// The comparison rule: the key functions, the maker of nodes and one side rule per side (a
// side without feeder or with rule id -1 is not listed).
struct SDiffTreeFeedingRule : STreeFeedingRule
{
    // The identifier of a side object into `out`; false when it has none.
    using IdFunction = bool (*)(const ZPTreeObjectPtr& object, ZubDescStr& out, void* user_data);
    using NewObjectFunction = ZPDiffTreeObject* (*)(ZPDiffTreeFeeder* feeder,
                                                    ZPIntermediateDiffRequest* request,
                                                    void* user_data);

    IdFunction get_local_id = nullptr;
    // The association key; `get_local_id` when null.
    IdFunction get_assoc_id = nullptr;
    void* id_user_data = nullptr;
    // Makes the nodes; a plain ZPDiffTreeObject when null.
    NewObjectFunction new_diff_tree_object = nullptr;
    void* object_user_data = nullptr;
    // A node whose last side goes stays in the tree with no side set.
    bool keep_empty_objects = false;
    STreeFeedingRule side_rules[kDiffSideCount];
};

// A dictionary key that follows an object: it reads null once the object is gone, but
// hashes and compares by the address it was made with, so a dead key stays where it is.
template <class T>
struct SWatchedKey
{
    SWatchedKey(T* object, IZubWatcher* receiver, std::intptr_t user_data)
        : watcher(receiver), address(object)
    {
        watcher.set_tag(user_data);
        watcher.set_watched_object(object);
    }
    // A key to look an address up with; it follows nothing.
    explicit SWatchedKey(const void* address) : address(address) {}
    SWatchedKey(const SWatchedKey&) = default;
    SWatchedKey& operator=(const SWatchedKey&) = default;

    T* get() const { return watcher.get_watched_object(); }

    mutable ZubWatcher<T> watcher;
    const void* address;
};

template <class T>
struct CZUBDictionaryHash<SWatchedKey<T>>
{
    uint32_t operator()(const SWatchedKey<T>& key) const noexcept
    {
        return CZUBDictionaryHash<const void*>()(key.address);
    }
};
template <class T>
struct CZUBDictionaryEqual<SWatchedKey<T>>
{
    bool operator()(const SWatchedKey<T>& a, const SWatchedKey<T>& b) const noexcept
    {
        return a.address == b.address;
    }
};

// Composes the side feeders of the registered rules. It hears every side request with the
// comparison request as the watcher's user data (the side is the entry's index), and the
// destruction of the nodes it recorded requests for with itself as user data. Main thread.
class ZPDiffTreeFeeder : public ZPTreeFeeder
{
public:
    using Association = SDiffAssociation;

    ZPDiffTreeFeeder();
    ~ZPDiffTreeFeeder() override;

    // Stores a copy under its rule id, replacing the rule of that id.
    void set_rule(const SDiffTreeFeedingRule& rule);
    // The stored rule of that id; 1003 "invalid rule_id in ZPDiffTreeFeeder::find_rule".
    SDiffTreeFeedingRule& find_rule(const STreeFeedingRule& rule);
    SDiffTreeFeedingRule& find_rule(int rule_id);
    void set_deferred_refresh(bool defer) { defer_refreshes = defer; }
    // A request without object, dates or rule (complete at once).
    ZPRequestPtr create_root_request();
    // A node whose parent request is `root_request` with the non-empty sides set.
    ZPTreeObjectPtr create_root_object(const ZPRequestPtr& root_request,
                                       const ZPTreeObjectPtr* side_objects,
                                       SDiffTreeFeedingRule::NewObjectFunction new_object,
                                       void* user_data);
    // Side `side` of rule `rule_id` becomes `rule` unless it is the same; then that side of
    // every recorded request is invalidated.
    void update_side_rule(int rule_id, int side, const STreeFeedingRule& rule,
                          NQUserInterface* user_interface);

    bool tf_may_have_children(const SFContext& context, const ZPTreeObjectPtr& parent) override;
    // The children of a comparison node, associated from the sides' children, and the
    // request that keeps them up to date. The first side failure is the result; the request
    // is then complete with that failure.
    ZubError tf_get_children(const SFContext& context, const ZPTreeObjectPtr& parent,
                             CZUBList<ZPTreeObjectPtr>& children, ZPRequestPtr& request) override;
    bool tf_is_parent_for_rule(const SFContext& context, const ZPTreeObjectPtr& object) override;
    bool tf_poll_for_request_completions() override;

    void rq_object_increment(ZubWatcherBase* watcher, const ZPObjectPtr& object,
                             bool added) override;
    void rq_renewed(ZubWatcherBase* watcher, const CZUBList<ZPObjectPtr>& objects) override;
    void rq_completion_reached(ZubWatcherBase* watcher) override;
    void vw_destroyed(ZubWatcherBase* watcher) override;

    // Runs the queued refreshes: one request with `one_step`, else each request queued when
    // the call starts at most once. `more` tells whether entries remain.
    ZubError process_pending_refreshes(bool one_step, bool& more, NQUserInterface* user_interface);

    // What the comparison requests call.
    bool is_side_refresh_pending(ZPIntermediateDiffRequest* request, int side) const;
    bool side_may_have_children(ZPDiffTreeObject* object, int side,
                                const SDiffTreeFeedingRule& rule);
    // Lists side `side` of `request` again; a side failure leaves the side empty.
    void refresh_side(ZPIntermediateDiffRequest* request, int side,
                      NQUserInterface* user_interface);
    void invalidate_request_side(ZPIntermediateDiffRequest* request, int side,
                                 NQUserInterface* user_interface);
    void invalidate_object_side(ZPDiffTreeObject* object, int side);

    bool defer_refreshes = false;
    CZUBDictionary<unsigned int, SDiffTreeFeedingRule> rules;
    CZUBDictionary<SWatchedKey<ZPObject>, CZUBList<ZubWatcher<ZPRequest>>> object_requests;
    CZUBDictionary<SWatchedKey<ZPRequest>, unsigned int> pending_refreshes;

private:
    ZubDescStr get_assoc_id(const SDiffTreeFeedingRule& rule, const ZPTreeObjectPtr& object);
    // The side of the sub-request whose entry link is `watcher`; 1003 when none.
    static int get_source_request_role(ZPIntermediateDiffRequest* request,
                                       ZubWatcherBase* watcher);
    ZPTreeObjectPtr make_object(ZPIntermediateDiffRequest* request,
                                SDiffTreeFeedingRule::NewObjectFunction new_object,
                                void* user_data, int side, ZPTreeObject* side_object);
    void reassociate_side(ZPIntermediateDiffRequest* request, int side,
                          NQUserInterface* user_interface, const std::vector<ZPTreeObject*>& objects);
    void apply_association(ZPIntermediateDiffRequest* request,
                           ZubBinaryTreeIterator<SDiffAssociation> association, int side,
                           const ZubDescStr& key, const std::vector<ZPTreeObject*>& objects);
    void association_increment(ZPIntermediateDiffRequest* request, bool add, int side,
                               const ZubDescStr& key, ZPTreeObject* object);
    void object_increment(ZPIntermediateDiffRequest* request, SDiffAssociation& association,
                          ZPDiffTreeObject* node, bool add, int side, ZPTreeObject* object);
    // The live requests recorded for `object`.
    std::vector<ZPRequestPtr> recorded_requests(ZPObject* object) const;
    void record_request(ZPDiffTreeObject* parent, ZPIntermediateDiffRequest* request);
    SFContext side_context(const STreeFeedingRule& side_rule, const ZubDate* date,
                           NQUserInterface* user_interface);
};
