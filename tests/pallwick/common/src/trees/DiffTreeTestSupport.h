// In-test side feeders for the comparison tree: side objects with children the test sets,
// side requests the test drives (add, remove, renew, complete), and a two-sided comparison
// with its root listing.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"
#include "tests/pallwick/common/src/trees/TreesTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace diff_test
{
using namespace trees_test;

// A side item: a folder (may have children, listed with a request) or a file.
class SideObject : public TestObject
{
public:
    explicit SideObject(std::string name, bool folder = true, bool* destroyed = nullptr)
        : TestObject(std::move(name), destroyed), folder(folder)
    {
    }
    bool folder;
    std::vector<ZPTreeObjectPtr> children;
    // Tells the watchers that property `property_class` changed.
    void changed(EFOPropertyClass property_class)
    {
        notify_watchers(ZPObjectPropertyChangedEvent(property_class));
    }
};

// A side listing whose changes the test makes.
class SideRequest : public TestRequest
{
public:
    using TestRequest::TestRequest;
    void add(ZPTreeObject* object) { notify_watchers(ZPRequestEvent(zpre_object_added, ZPObjectPtr(object))); }
    void remove(ZPTreeObject* object)
    {
        notify_watchers(ZPRequestEvent(zpre_object_removed, ZPObjectPtr(object)));
    }
    void renew(const std::vector<ZPTreeObject*>& objects)
    {
        CZUBList<ZPObjectPtr> content;
        for (ZPTreeObject* object : objects)
            content.AddTail(ZPObjectPtr(object));
        notify_watchers(ZPRequestEvent(zpre_renewed, content));
    }
    ZubError reach_completion_state(NQUserInterface* user_interface, ZPObject* context) override
    {
        if (on_reach)
            on_reach();
        return TestRequest::reach_completion_state(user_interface, context);
    }
    std::function<void()> on_reach;
    void finish()
    {
        complete = true;
        notify_watchers(ZPRequestEvent(zpre_completion_reached));
    }
};

// Lists the children of a folder with a SideRequest (none for a file); `fail_code` makes the
// next listings fail. Records every listing and its context.
class SideFeeder : public TestFeederBase
{
public:
    bool tf_may_have_children(const SFContext&, const ZPTreeObjectPtr& parent) override
    {
        auto* object = dynamic_cast<SideObject*>(parent.pointer());
        return object && object->folder;
    }
    ZubError tf_get_children(const SFContext& context, const ZPTreeObjectPtr& parent,
                             CZUBList<ZPTreeObjectPtr>& children, ZPRequestPtr& request) override
    {
        ++listings;
        dates.push_back(context.freshness_date ? context.freshness_date->to_double() : -1);
        if (fail_code)
            return fail_code;
        auto* object = dynamic_cast<SideObject*>(parent.pointer());
        if (!object || !object->folder)
            return 0;
        for (const ZPTreeObjectPtr& child : object->children)
            children.AddTail(child);
        last = new SideRequest();
        request.set(last);
        if (on_listed)
            on_listed();
        return 0;
    }
    bool tf_is_parent_for_rule(const SFContext&, const ZPTreeObjectPtr& object) override
    {
        asked_parents.push_back(object.pointer());
        return parent_answer;
    }
    bool tf_poll_for_request_completions() override
    {
        ++polls;
        return poll_answer;
    }

    bool parent_answer = true;
    bool poll_answer = false;
    int polls = 0;
    std::vector<ZPTreeObject*> asked_parents;

    int fail_code = 0;
    int listings = 0;
    // Runs after each listing made a request.
    std::function<void()> on_listed;
    std::vector<double> dates;
    SideRequest* last = nullptr;
};

// Keys: the name, folded to lower case when `fold` is set.
inline bool key_of(const ZPTreeObjectPtr& object, ZubDescStr& out, void* fold)
{
    auto* side = dynamic_cast<TestObject*>(object.pointer());
    if (!side || side->name == "!")
        return false;
    std::string key = side->name;
    if (fold)
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    out = ZubDescStr(key.c_str());
    return true;
}

inline std::string name_of(const ZPTreeObjectPtr& object)
{
    auto* side = dynamic_cast<TestObject*>(object.pointer());
    return side ? side->name : std::string("?");
}

// A node as "name:sides", the name that of its first side ("-" without one).
inline std::string describe(const ZPDiffTreeObject* node)
{
    std::string name = "-";
    std::string sides;
    for (int side = 0; side < kDiffSideCount; ++side)
    {
        if (node->sides[side])
        {
            if (name == "-")
                name = name_of(node->sides[side]);
            sides += static_cast<char>('0' + side);
        }
    }
    return name + ":" + sides;
}

// The children of a request, association by association, as "a:0 b:01".
inline std::string describe(const ZPIntermediateDiffRequest* request)
{
    std::string text;
    for (auto it = request->associations.Begin(); !it.is_end(); ++it)
    {
        for (auto object = it->objects.Begin(); object != it->objects.End(); ++object)
        {
            if (!text.empty())
                text += ' ';
            text += describe(dynamic_cast<ZPDiffTreeObject*>(object->pointer()));
        }
    }
    return text;
}

inline std::string describe(const CZUBList<ZPTreeObjectPtr>& children)
{
    std::string text;
    for (auto it = children.Begin(); it != children.End(); ++it)
    {
        if (!text.empty())
            text += ' ';
        text += describe(dynamic_cast<ZPDiffTreeObject*>(it->pointer()));
    }
    return text;
}

// A comparison of two sides (left 0, right 1) under rule 1 with side rules 2, whose roots
// are folders "L" and "R".
struct SComparison
{
    explicit SComparison(bool fold = false, bool keep_empty = false, bool defer = false)
    {
        rule.rule_id = 1;
        rule.feeder = &feeder;
        rule.get_local_id = &key_of;
        rule.id_user_data = fold ? &rule : nullptr;
        rule.keep_empty_objects = keep_empty;
        rule.side_rules[0] = STreeFeedingRule(2, &left, false);
        rule.side_rules[1] = STreeFeedingRule(2, &right, false);
        feeder.set_rule(rule);
        feeder.set_deferred_refresh(defer);
        root_request = feeder.create_root_request();
        left_root = new SideObject("L");
        right_root = new SideObject("R");
        ZPTreeObjectPtr sides[kDiffSideCount] = {ZPTreeObjectPtr(left_root),
                                                 ZPTreeObjectPtr(right_root), {}, {}};
        root = feeder.create_root_object(root_request, sides, nullptr, nullptr);
        request.set_receiver(&heard);
    }

    // A new side child of `parent`.
    SideObject* child(SideObject* parent, const std::string& name, bool folder = true)
    {
        auto* object = new SideObject(name, folder);
        parent->children.emplace_back(object);
        return object;
    }

    ZubError list(void* caller_data = nullptr, const ZubDate* date = nullptr)
    {
        ZPTreeFeeder::SFContext context;
        context.rule = &rule;
        context.caller_data = caller_data;
        context.freshness_date = date;
        children.Empty();
        return feeder.tf_get_children(context, root, children, request);
    }

    ZPIntermediateDiffRequest* diff_request() const
    {
        return dynamic_cast<ZPIntermediateDiffRequest*>(request.pointer());
    }

    // The node of the listing whose first side is named `name`.
    ZPDiffTreeObject* node(const std::string& name) const
    {
        for (auto it = children.Begin(); it != children.End(); ++it)
        {
            auto* found = dynamic_cast<ZPDiffTreeObject*>(it->pointer());
            if (found && describe(found).rfind(name + ":", 0) == 0)
                return found;
        }
        return nullptr;
    }

    std::vector<std::string> events() const { return heard.calls(); }

    SideFeeder left;
    SideFeeder right;
    ZPDiffTreeFeeder feeder;
    SDiffTreeFeedingRule rule;
    ZPRequestPtr root_request;
    SideObject* left_root;
    SideObject* right_root;
    ZPTreeObjectPtr root;
    Recorder heard;
    ZPRequestPtr request;
    CZUBList<ZPTreeObjectPtr> children;
};

// The message of the calling thread's pending description.
inline std::string pending_message()
{
    return vindle_test::utf8_of(ZubError::get_thread_description().message);
}
} // namespace diff_test
