// The per-thread scripting environment and its thread slot.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubThreadData.h"
#include "Zub/zublib/script/SZubSOI.h"
#include "Zub/zublib/script/ZubInterpretObject.h"

#include <cstdlib>
#include <mutex>
#include <pthread.h>

namespace
{
// Written once, inside the call_once of get_thread_slot. If pthread_key_create fails, the flag
// stays false, the key is never used, and scripting has no cell on any thread.
pthread_key_t thread_key;
bool thread_key_made = false;

void make_thread_key()
{
    // `free` releases only the cell: a thread that ends without `zub_release_thread_data`
    // leaks its pair.
    thread_key_made = pthread_key_create(&thread_key, free) == 0;
    zub_set_interpreter_thread_cleanup(&SZubJavaScriptEnvironment::release_thread_environment);
}
// The stack's raiser: an error object built by the environment becomes the pending
// exception.
RuntimeError raise_through_environment(ZubInterpretStack& stack, int error_class,
                                       const ZubDescStr& message)
{
    // The cast holds because the environment's constructor links itself to its own stack before it
    // installs this raiser.
    auto* environment = static_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
    ZubIGCVariant error(&stack);
    const RuntimeError status = environment->create_error(error_class, message, error.value);
    // When the error object cannot be built, nothing is made pending here and the caller gets the
    // status of create_error instead.
    if (status != 0)
        return status;
    return stack.set_pending_exception(error.value);
}
} // namespace

SZubJavaScriptEnvironment::SZubJavaScriptEnvironment(ZubInterpretHeap* heap_) : heap(heap_)
{
    scope_chain.set_binding(heap, &stack);
    heap->register_root(&scope_chain, true);
    stack.set_environment_link(this);
    stack.set_error_raiser(&raise_through_environment);
    stack.set_heap(heap);
    // A default ZubVariant has kind none, so null has to be set explicitly.
    fallback.set_null();
    registry.link_to(&stack);
    registry.value.set_object(new ZubInterpretObject(heap));
}

SZubJavaScriptEnvironment::~SZubJavaScriptEnvironment()
{
    for (const std::function<void()>& handler : end_handlers)
        handler();
    end_handlers.clear();
    scope_chain.clear();
    // The heap outlives the environment, so the root registered in the constructor is withdrawn
    // here; otherwise the heap would keep the address of a destroyed member.
    heap->register_root(&scope_chain, false);
    registry.value = ZubVariant();
    registry.unlink();
}

void** SZubJavaScriptEnvironment::get_thread_slot()
{
    static std::once_flag once;
    std::call_once(once, make_thread_key);
    // The call_once does not run again after a failed key creation, so every later call ends here
    // too.
    if (!thread_key_made)
        return nullptr;
    void** cell = static_cast<void**>(pthread_getspecific(thread_key));
    if (cell)
        return cell;
    // The key's destructor is free, so the cell must come from the C allocator. The zeroed pointer
    // means that no pair has been made yet.
    cell = static_cast<void**>(calloc(1, sizeof(void*)));
    if (!cell)
        return nullptr;
    if (pthread_setspecific(thread_key, cell) != 0)
    {
        // The thread did not take the cell, so nothing else would release it.
        free(cell);
        return nullptr;
    }
    return cell;
}

SZubThreadScripting* SZubJavaScriptEnvironment::get_thread_environment()
{
    void** cell = get_thread_slot();
    if (!cell)
        return nullptr;
    // The cell is written only after the constructor has returned. If it throws, the cell stays
    // null and the next call tries again.
    if (*cell == nullptr)
        *cell = new SZubThreadScripting();
    return static_cast<SZubThreadScripting*>(*cell);
}

void SZubJavaScriptEnvironment::release_thread_environment()
{
    if (!thread_key_made)
        return;
    void** cell = static_cast<void**>(pthread_getspecific(thread_key));
    if (!cell || !*cell)
        return;
    // The cell is emptied before the delete, so end handlers that look at the slot do not find a
    // pair that is being destroyed, and a nested release returns at the check above. The cell
    // itself stays with the thread until the key's destructor frees it.
    SZubThreadScripting* pair = static_cast<SZubThreadScripting*>(*cell);
    *cell = nullptr;
    try
    {
        delete pair; // the environment, then the heap
    }
    catch (...)
    {
        // Thread-end boundary: nothing may escape.
    }
}

ZubVariant SZubJavaScriptEnvironment::get_global(const ZubDescStr& name, bool)
{
    if (name.is_empty())
        return fallback;
    ZubVariant value;
    ZubScriptableObject* object = nullptr;
    if (!registry.value.as_object(object) || object == nullptr)
        return value;
    try
    {
        SZubSOI id;
        id.assign_name(name);
        object->get_state(id, stack, value);
    }
    catch (const ZubError&)
    {
        // A failed lookup gives the same answer as a name nobody registered, whatever was already
        // written to the value.
        value = ZubVariant();
    }
    return value;
}

RuntimeError SZubJavaScriptEnvironment::register_prototype(const ZubDescStr& name,
                                                           ZubScriptableObject* prototype)
{
    ZubScriptableObject* object = nullptr;
    if (!registry.value.as_object(object) || object == nullptr)
        return sst_heap_invalid;
    try
    {
        SZubSOI id;
        id.assign_name(name);
        ZubVariant value;
        value.set_object(prototype);
        return ZubScriptableObject::put_member(object, id, stack, value);
    }
    catch (const ZubError& error)
    {
        // Callers get failures as a status only: a ZubError thrown while interning or writing
        // becomes its code.
        return error.code();
    }
}

ZubPrototypedScriptableObject* SZubJavaScriptEnvironment::get_global_object() const
{
    ZubPrototypedScriptableObject* object = nullptr;
    return global_object.as_object(object) ? object : nullptr;
}

ZubScriptableObject* SZubJavaScriptEnvironment::get_class_prototype(const ZubDescStr& class_name)
{
    ZubScriptableObject* object = nullptr;
    const ZubVariant value = get_global(class_name);
    // An unregistered name and a value that is not an object both give null.
    return value.as_object(object) ? object : nullptr;
}

bool SZubJavaScriptEnvironment::set_class_constructor(int class_id,
                                                      ZubNativeImplementation construct)
{
    // The accepted numbers map to slots 0 to 15, for example 229 to slot 13. Slot 1, for 217, is
    // never filled, so create_error answers sst_internal_state for that number.
    if (class_id < 216 || class_id > 231 || class_id == 217)
        return false;
    class_constructors[class_id - 216] = construct;
    return true;
}

RuntimeError SZubJavaScriptEnvironment::create_error(int class_id, const ZubDescStr& message,
                                                     ZubVariant& result)
{
    if (class_id < 216 || class_id > 231 || class_constructors[class_id - 216] == nullptr)
        return sst_internal_state;
    // The frames are dumped before the two arguments are pushed, so the dump describes the stack
    // as it was when the error arose.
    ZubDescStr dump;
    stack.dump_frames(dump);
    RuntimeError status = stack.push_string(message);
    if (status != 0)
        return status;
    status = stack.push_string(dump);
    if (status != 0)
    {
        // Only the message was pushed at this point; removing it leaves the stack at the height
        // the caller had.
        stack.pop(1);
        return status;
    }
    ZubScriptableObject* global = nullptr;
    global_object.as_object(global);
    status =
        class_constructors[class_id - 216](global, 2, stack, result, std::uint32_t(class_id), true);
    // Both arguments are popped whether or not the construct function succeeded, and its status is
    // returned afterwards.
    stack.pop(2);
    return status;
}

RuntimeError SZubJavaScriptEnvironment::create_error_from(const ZubDescriptiveError& error,
                                                          ZubVariant& result)
{
    return create_error(error.code() == 1029 ? sec_type_error : sec_error, error.get_full_text(),
                        result);
}
