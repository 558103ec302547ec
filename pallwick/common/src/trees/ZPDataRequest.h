// ZPDataRequest: a request whose content is a list of keyed items read through an
// iterator, with the keyed synchronisation of one data request from another.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/trees/ZPRequest.h"

#include <cstdint>

// Abstract; the launcher's history request is one. Main thread.
class ZPDataRequest : public ZPRequest
{
public:
    // A position in a data request's items, reference counted (ZubSmartPtr; the count
    // operations are left to the implementation). Valid while its item stays in the request.
    class Iterator
    {
    public:
        virtual void add_ref(int n) = 0;
        // True when this release destroyed the iterator.
        virtual bool release(int n) = 0;
        virtual std::int32_t get_ref_count(int n) const = 0;
        virtual ~Iterator() = default;

        // The request iterated over.
        virtual ZPDataRequest* request() const = 0;
        // A new iterator at the same position.
        virtual ZubSmartPtr<Iterator> clone() const = 0;
        // The object of the item at the position (not at the end).
        virtual ZPObjectPtr current() = 0;
        // Moves to the next item.
        virtual Iterator& operator++() = 0;
        // Brings the item at the position up to date from `object`; the item keeps its
        // identity (its object, and what is attached to it).
        virtual void update_current(const ZPObjectPtr& object) = 0;
        // The item's key, into `key`.
        virtual void get_key(ZubDescStr& key) = 0;
        // Past the last item.
        virtual bool is_end() const = 0;

    protected:
        Iterator() = default;
        Iterator(const Iterator&) = default;
        Iterator& operator=(const Iterator&) = default;
    };

    using ZPRequest::ZPRequest;

    // An iterator at the first item (at the end when there is none).
    virtual ZubSmartPtr<Iterator> begin() const = 0;
    // Removes the item at `position`, which must not be used afterwards.
    virtual void remove_item(Iterator& position) = 0;
    // Appends an item for `object`.
    virtual void add_item(const ZPObjectPtr& object) = 0;

    // Makes this request's items equal to those of `source` by key: the source's items are
    // gathered by key, a later item replacing an earlier one of the same key; then each item
    // of this request whose key is there (and not yet taken) is updated from the source's
    // object (`update_current`) and takes the key, each other item is removed; the keys left
    // are added in the order in which a dictionary made with the sizing arguments 80 and 4
    // (11 buckets) lists them: by key hash modulo 11, and within one bucket the key first seen
    // latest first. Items on both sides thus keep their identity; only vanished items are
    // removed and only new ones added. An empty source removes every item. `source` may be
    // this request. About linear in the items of both sides; throws std::bad_alloc when
    // memory runs out.
    void synchronize_from(const ZPDataRequest& source);
};
