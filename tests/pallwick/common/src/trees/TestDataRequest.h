// A data request over an in-memory list of keyed items, recording what keyed
// synchronisation does to it; shared by the tests and the benchmark.
#pragma once

#include "pallwick/common/src/trees/ZPDataRequest.h"
#include "tests/pallwick/common/src/trees/TreesTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <cstddef>
#include <string>
#include <vector>

namespace trees_test
{
// A data request over a list of (key, object) items, whose objects are TestObjects named by
// the test (an added item is keyed by the first `key_length` characters of its name).
// Records the changes `synchronize_from` makes while `logging`: "remove <object>",
// "update <object> from <source object>", "add <object>".
class TestDataRequest : public ZPAtomicCounted<ZPDataRequest>
{
public:
    struct SItem
    {
        std::string key;
        ZPObjectPtr object;
    };

    TestDataRequest() : ZPAtomicCounted<ZPDataRequest>(nullptr, nullptr) {}

    // Appends an item named `name` under `key`.
    void append(const std::string& key, const std::string& name)
    {
        items.AddTail(SItem{key, ZPObjectPtr(new TestObject(name))});
    }
    // "key:name" per item, in order.
    std::string content() const
    {
        std::string out;
        for (auto it = items.Begin(); it != items.End(); ++it)
            out += (out.empty() ? "" : " ") + it->key + ":" + name_of(it->object);
        return out;
    }
    static std::string name_of(const ZPObjectPtr& object)
    {
        return static_cast<const TestObject*>(object.pointer())->name;
    }

    class Iterator : public ZPAtomicCounted<ZPDataRequest::Iterator>
    {
    public:
        Iterator(TestDataRequest* request, CZUBListNode<SItem>* node)
            : m_request(request), m_node(node)
        {
        }
        ZPDataRequest* request() const override { return m_request; }
        ZubSmartPtr<ZPDataRequest::Iterator> clone() const override
        {
            return ZubSmartPtr<ZPDataRequest::Iterator>(new Iterator(m_request, m_node));
        }
        ZPObjectPtr current() override { return m_node->value.object; }
        Iterator& operator++() override
        {
            m_node = m_node->next;
            return *this;
        }
        void update_current(const ZPObjectPtr& object) override
        {
            if (m_request->logging)
                m_request->log.push_back("update " + name_of(m_node->value.object) + " from " +
                                         name_of(object));
        }
        void get_key(ZubDescStr& key) override { key = vindle_test::utf8(m_node->value.key); }
        bool is_end() const override { return m_node == nullptr; }

        CZUBListNode<SItem>* node() const { return m_node; }

    private:
        TestDataRequest* m_request;
        CZUBListNode<SItem>* m_node;
    };

    ZubSmartPtr<ZPDataRequest::Iterator> begin() const override
    {
        auto* self = const_cast<TestDataRequest*>(this);
        return ZubSmartPtr<ZPDataRequest::Iterator>(new Iterator(self, items.Begin().node()));
    }
    void remove_item(ZPDataRequest::Iterator& position) override
    {
        auto& at = static_cast<Iterator&>(position);
        if (logging)
            log.push_back("remove " + name_of(at.node()->value.object));
        items.remove_node(at.node());
    }
    void add_item(const ZPObjectPtr& object) override
    {
        if (logging)
            log.push_back("add " + name_of(object));
        items.AddTail(SItem{name_of(object).substr(0, key_length), object});
    }

    void set_freshness_date(const ZubDate&, NQUserInterface*, ZPObject*) override {}
    bool is_completion_reached(ZubDescriptiveError*, ZPObject*) override { return true; }
    ZubError reach_completion_state(NQUserInterface*, ZPObject*) override { return 0; }

    CZUBList<SItem> items;
    std::vector<std::string> log;
    // Whether `log` is written.
    bool logging = true;
    // An added item's key: this many first characters of its object's name (npos: all).
    std::size_t key_length = 1;
};

// Items named by their key and a number: "a1" has key "a".
inline void fill(TestDataRequest& request, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        request.append(name.substr(0, 1), name);
}
} // namespace trees_test
