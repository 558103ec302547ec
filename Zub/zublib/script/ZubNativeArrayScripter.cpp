// The object registry and the array-like collection base.
#include "Zub/zublib/script/ZubNativeArrayScripter.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretStack.h"

namespace ZubInterpreter
{
// Keeps a script-side view of a native collection, making an item's scripter when a script first
// reads that index and finding it again in a registry while it lives. Reads go from
// get_local_state through the registry to the static maker, which calls the derived class's
// make_element_scripter. Writes go through set_state, which checks the settings and the value
// before calling the virtual setters. The registry holds plain pointers, so collection and items
// must tell each other when one goes away: container_destroyed runs one way, dereference_contained
// the other.
wxIMPLEMENT_ABSTRACT_CLASS(NativeArrayScripter, ZubPrototypedScriptableObject);

// ---- ObjectRegistry ---------------------------------------------------------------------

ZubScriptableObject* ObjectRegistry::find(Key key, Maker maker, Keyer keyer, bool& created)
{
    created = false;
    // The keyer's result is used only for the dictionary; the maker below still gets the caller's
    // original key.
    const Key dictionary_key = keyer(*this, key);
    const auto it = m_items.find(dictionary_key);
    if (it != m_items.end())
        return it->second;
    // A null maker turns the call into a pure lookup, which write_length relies on.
    ZubScriptableObject* item = maker ? maker(*this, key) : nullptr;
    if (!item)
        return nullptr;
    m_items.emplace(dictionary_key, item);
    created = true;
    return item;
}

void ObjectRegistry::remove(Key key, Keyer keyer)
{
    m_items.erase(keyer(*this, key));
}

// Takes the dictionary key directly, without a keyer. Comparing the pointer keeps a departing item
// from removing another one registered under the same key.
void ObjectRegistry::remove_item(Key key, const ZubScriptableObject* item)
{
    const auto it = m_items.find(key);
    if (it != m_items.end() && it->second == item)
        m_items.erase(it);
}

void ObjectRegistry::gc_mark_used(ZubInterpretHeap& heap) const
{
    // Marks every entry without a condition, unlike NativeArrayScripter::gc_mark_used, which
    // filters.
    for_each([&](const ZubScriptableObject* item) { heap.mark_used(item); });
}

// ---- NativeArrayScripter ----------------------------------------------------------------

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// The stack may have no heap; the id then comes from the shared table of common names.
const SZubSOI& length_id(ZubInterpretStack& stack)
{
    return stack.get_heap() ? stack.get_heap()->common_id(cmi_length)
                            : zub_script_common_names().ids[cmi_length];
}
} // namespace

// The registry stores `this` as an untyped pointer, and static_element_scripter_maker casts it
// back to NativeArrayScripter, so the owner must stay exactly this type.
NativeArrayScripter::NativeArrayScripter(const SSettings& settings, int size_hint,
                                         bool keep_items)
    : m_settings(settings), m_registry(size_hint, this), m_keep_items(keep_items)
{
}

NativeArrayScripter::~NativeArrayScripter()
{
    // Virtual calls in a destructor do not reach derived classes; the qualified name makes that
    // explicit.
    NativeArrayScripter::container_destroyed();
}

// Refuses deletion for every id, not just indexes and length.
bool NativeArrayScripter::delete_member(const SZubSOI&, ZubInterpretHeap&)
{
    return false;
}

void NativeArrayScripter::container_destroyed()
{
    // Items are told before the entries are dropped. They must not call dereference_contained from
    // here, as that would erase from the map being walked.
    m_registry.for_each([](ZubScriptableObject* item) { item->container_destroyed(); });
    m_registry.clear();
}

void NativeArrayScripter::dereference_contained(ZubScriptableObject* contained)
{
    // get_element_key must still give the index the item was registered under; otherwise the entry
    // is not found and a stale pointer stays behind.
    m_registry.remove_item(get_element_key(contained), contained);
}

ZubScriptableObject* NativeArrayScripter::static_element_scripter_maker(ObjectRegistry& registry,
                                                                        ObjectRegistry::Key key)
{
    auto* collection = static_cast<NativeArrayScripter*>(registry.owner());
    ZubScriptableObject* item = collection->make_element_scripter(static_cast<std::uint32_t>(key));
    // The container is set before the item is registered or handed out, so it knows its collection
    // from the start.
    if (item)
        item->set_container(collection);
    return item;
}

RuntimeError NativeArrayScripter::set_value_at(ZubInterpretStack&, std::uint32_t,
                                               ZubScriptableObject*)
{
    throw ZubError(1002, ascii("set_value_at not yet implemented"));
}

RuntimeError NativeArrayScripter::set_length(ZubInterpretStack&, std::uint32_t)
{
    throw ZubError(1002, ascii("set_length not yet implemented"));
}

RuntimeError NativeArrayScripter::write_length(ZubInterpretStack& stack, const ZubVariant& value)
{
    // A fixed length ignores the write without an error and without converting the value.
    if (!m_settings.length_writable)
        return 0;
    ZubInterpretHeap& heap = *stack.get_heap();
    double number = 0;
    RuntimeError error = heap.to_number(stack, value, number);
    if (error != 0)
        return error;
    // An array length is an exact unsigned 32-bit integer.
    if (!(number >= 0 && number <= 4294967295.0) || number != double(std::uint32_t(number)))
        return stack.raise_error(sec_range_error);
    // The cast is exact here: NaN, negative, too large and fractional numbers such as 3.5 have
    // already raised a range error.
    const std::uint32_t length = static_cast<std::uint32_t>(number);
    const std::uint32_t count = get_count();
    // Detaches the scripters of items about to disappear: going from 5 items to 2 visits indexes
    // 2, 3 and 4. When the length grows or stays equal, the loop does not run.
    for (std::uint32_t index = length; index < count; ++index)
    {
        bool created = false;
        // Looks up without a maker, so no scripter is created just to be dropped.
        ZubScriptableObject* item =
            m_registry.find(index, nullptr, static_element_scripter_keyer, created);
        if (!item)
            continue;
        item->container_destroyed();
        m_registry.remove(index, static_element_scripter_keyer);
    }
    return set_length(stack, length);
}

// The index is not compared with the count, so set_value_at must handle positions at or beyond the
// end.
RuntimeError NativeArrayScripter::write_item(ZubInterpretStack& stack, std::uint32_t index,
                                             const ZubVariant& value)
{
    if (!m_settings.items_writable)
        return 0;
    // Held on the stack: ToObject may make a new wrapper on the heap.
    ZubIGCVariant object(&stack, value);
    if (value.get_type() != zvt_object)
    {
        const RuntimeError error = stack.get_heap()->to_object(stack, object.value);
        if (error != 0)
            return error;
    }
    // With no class configured, the test below accepts every scriptable object; IsKindOf also
    // admits derived classes.
    wxClassInfo* item_class =
        m_settings.item_class ? m_settings.item_class : wxCLASSINFO(ZubScriptableObject);
    ZubScriptableObject* item = object.value.get_object();
    if (object.value.get_type() != zvt_object || !item || !item->IsKindOf(item_class))
        return stack.throw_parameterized_error(
            sec_type_error, ascii("can't set a member of $0 with that type of object"),
            get_class());
    return set_value_at(stack, index, item);
}

RuntimeError NativeArrayScripter::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                            const ZubVariant& value)
{
    // The setters may throw ZubError, as their default versions do; it is caught here so that it
    // does not travel up through the interpreter. Other exception types pass through.
    try
    {
        if (id == length_id(stack))
            return write_length(stack, value);
        if (id.is_index())
            return write_item(stack, id.index, value);
    }
    catch (const ZubError& error)
    {
        // As a native call would: the program error becomes a script exception.
        return stack.throw_error_from(ZubDescriptiveError(error));
    }
    return ZubPrototypedScriptableObject::set_state(id, stack, value);
}

RuntimeError NativeArrayScripter::fill_local_members_map(ZubInterpretStack& stack,
                                                         CombStorage<SZubSOI>& list, bool all)
{
    // Indexes are always listed and length only on request, matching the enumerable flags of
    // has_local_property. A failed push leaves the list partly filled.
    const std::uint32_t count = get_count();
    for (std::uint32_t index = 0; index < count; ++index)
    {
        if (list.push(SZubSOI(index)) < 0)
            return 1024;
    }
    if (all && list.push(length_id(stack)) < 0)
        return 1024;
    return 0;
}

RuntimeError NativeArrayScripter::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                  ZubVariant& value)
{
    if (id == length_id(stack))
    {
        value.set_number(double(get_count()));
        return 0;
    }
    // The count is asked first, so an index past the end has no value even if the registry still
    // held a scripter for it.
    if (!id.is_index() || id.index >= get_count())
        return sst_no_value;
    bool created = false;
    // Repeated reads of an index give the same object while its scripter is registered, so script
    // comparisons by identity hold.
    ZubScriptableObject* item = m_registry.find(id.index, static_element_scripter_maker,
                                                static_element_scripter_keyer, created);
    if (item && stack.get_heap())
        stack.get_heap()->add_object(item);
    value.set_object(item);
    return 0;
}

bool NativeArrayScripter::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                             bool& enumerable, bool& writable)
{
    if (id == length_id(stack))
    {
        enumerable = false;
        writable = false;
        return true;
    }
    // Answered from the count alone; no item scripter is made for the question.
    if (id.is_index() && id.index < get_count())
    {
        enumerable = true;
        writable = false;
        return true;
    }
    return false;
}

void NativeArrayScripter::gc_mark_used(ZubInterpretHeap& heap) const
{
    ZubPrototypedScriptableObject::gc_mark_used(heap);
    // Without this flag the registry does not keep items alive: one that nothing else references
    // can be collected.
    if (!m_keep_items)
        return;
    m_registry.for_each(
        [&](ZubScriptableObject* item)
        {
            // An item that bears no information may be collected, because the maker can create an
            // equivalent one on the next read.
            if (item->is_bearing_information())
                heap.mark_used(item);
        });
}
} // namespace ZubInterpreter
