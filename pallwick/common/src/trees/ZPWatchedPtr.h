// ZPWatchedPtr: a counted reference with a watcher link on the same object, the shape of
// ZPObjectPtr, ZPTreeObjectPtr and ZPRequestPtr; and ZPObjectPtr itself.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatcher.h"

#include <cstdint>
#include <type_traits>

class ZPObject;

// A ZubSmartPtr on an object of class T (counted through its `add_ref` and `release`)
// followed by a ZubWatcher<T> chained on the same object while both are set, so that the
// link's receiver hears the object's events with the link's user data (the watcher's tag).
// The holder chooses receiver and user data; a pointer made from a bare object has neither.
//
// A default pointer holds nothing and its link is chained to nothing. Copying or assigning
// holds the other's object and chains a link of its own on it with the other's receiver and
// user data (the old link is unchained first); destruction unchains the link, then releases
// the reference. Main thread (the link), any thread for the count.
template <class T>
class ZPWatchedPtr
{
public:
    ZPWatchedPtr() = default;
    // Holds `object` (may be null) with a link that has no receiver and no user data.
    explicit ZPWatchedPtr(T* object) { set(object); }
    // Holds `object` with a link to `receiver` (may be null) carrying `user_data`.
    ZPWatchedPtr(T* object, IZubWatcher* receiver, std::intptr_t user_data)
    {
        m_link.set_receiver(receiver);
        m_link.set_tag(user_data);
        set(object);
    }
    ZPWatchedPtr(const ZPWatchedPtr& other)
        : ZPWatchedPtr(other.pointer(), other.get_receiver(), other.get_user_data())
    {
    }
    // From a pointer to a derived class.
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>,
                                        int> = 0>
    ZPWatchedPtr(const ZPWatchedPtr<U>& other)
        : ZPWatchedPtr(other.pointer(), other.get_receiver(), other.get_user_data())
    {
    }
    ZPWatchedPtr& operator=(const ZPWatchedPtr& other)
    {
        if (this != &other)
            assign(other.pointer(), other.get_receiver(), other.get_user_data());
        return *this;
    }
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>,
                                        int> = 0>
    ZPWatchedPtr& operator=(const ZPWatchedPtr<U>& other)
    {
        assign(other.pointer(), other.get_receiver(), other.get_user_data());
        return *this;
    }
    // The link unchains itself (m_link goes first), then the reference is released.
    ~ZPWatchedPtr() = default;

    // Holds `object` instead, keeping receiver and user data: the link leaves the old object
    // before the old reference is released (which may destroy it) and is chained on the new
    // one (none for null). Holding the object already changes nothing, so the link keeps its
    // place among the object's watchers.
    void set(T* object)
    {
        if (object == m_object.pointer() && object == m_link.get_watched_object())
            return;
        m_link.set_watched_object(object);
        m_object.set(object);
    }
    // Unchains the link and releases the object; receiver and user data stay.
    void empty()
    {
        m_link.detach();
        m_object.empty();
    }

    T* pointer() const noexcept { return m_object.pointer(); }
    T* operator->() const noexcept { return m_object.pointer(); }
    T& operator*() const noexcept { return *m_object.pointer(); }
    explicit operator bool() const noexcept { return m_object.pointer() != nullptr; }

    // The link (its receiver, user data and chaining); chain it only through `set`.
    const ZubWatcher<T>& link() const noexcept { return m_link; }
    ZubWatcher<T>& link() noexcept { return m_link; }
    IZubWatcher* get_receiver() const noexcept { return m_link.get_receiver(); }
    // Takes effect at once: later events reach the new receiver.
    void set_receiver(IZubWatcher* receiver) noexcept { m_link.set_receiver(receiver); }
    std::intptr_t get_user_data() const noexcept { return m_link.get_tag(); }
    void set_user_data(std::intptr_t user_data) noexcept { m_link.set_tag(user_data); }

    // The same object (links do not count).
    friend bool operator==(const ZPWatchedPtr& a, const ZPWatchedPtr& b)
    {
        return a.pointer() == b.pointer();
    }

private:
    void assign(T* object, IZubWatcher* receiver, std::intptr_t user_data)
    {
        m_link.set_receiver(receiver);
        m_link.set_tag(user_data);
        set(object);
    }

    ZubSmartPtr<T> m_object;
    ZubWatcher<T> m_link;
};

// The pointer to a context or tree object that rules, requests and request events hold.
using ZPObjectPtr = ZPWatchedPtr<ZPObject>;
