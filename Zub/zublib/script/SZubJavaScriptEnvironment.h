// SZubJavaScriptEnvironment: what a script run needs besides the compiled text (heap,
// global object, scope chain, evaluation stack, user-interface provider, class-prototype
// registry), one per thread that runs scripts, created with its heap on first use and
// destroyed with it when the thread ends.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/script/ZubInterpretGC.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubInterpretScopeChain.h"
#include "Zub/zublib/script/ZubInterpretStack.h"
#include "Zub/zublib/script/ZubVariant.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZubDescriptiveError;
class ZubInterpretNativeFunction;
class ZubInterpretObject;
namespace ZubInterpreter
{
struct SClassDesc;
struct SConstantDesc;
struct SModuleDesc;
struct SObjectDesc;
} // namespace ZubInterpreter
class ZubPrototypedScriptableObject;
class ZubRunnableBreaker;
struct SZubInterpretResult;

// The few operations of the user interface that long script operations use. The framework's
// user interface implements it; the base does nothing and never stops a run. Called on the
// script's own thread.
class IZubScriptUserInterface
{
public:
    virtual ~IZubScriptUserInterface() = default;
    // A progress zone of `kind` and `value` begins or ends.
    virtual void enter_progress_zone(int kind, double value)
    {
        (void)kind;
        (void)value;
    }
    virtual void leave_progress_zone() {}
    // Lets the user interface run; false stops the script.
    virtual bool yield() { return true; }
    // The breaker that waits (Thread.sleep) go through; null when none.
    virtual ZubRunnableBreaker* get_breaker() { return nullptr; }
    // A failure of script code that nobody called directly (timers, event handlers): its
    // error code and full text, to be logged at the code's level. Base: nothing.
    virtual void log_script_error(int code, const ZubDescStr& text)
    {
        (void)code;
        (void)text;
    }
};

// Gives the user interface to use from the provider's data, or null for none.
using ZubScriptUserInterfaceProvider = IZubScriptUserInterface* (*)(void* data);

// sleep (ms), the native function of System.Threading.Thread.sleep: the argument as a 32-bit
// integer of milliseconds; up to 100 ms, or without a user interface, the thread sleeps (not
// at all for a negative count); longer, the environment's user interface waits through its
// breaker, keeping the interface alive, and a break raises 1004. Result undefined.
RuntimeError zub_script_sleep(ZubScriptableObject* this_object, std::uint32_t argc,
                              ZubInterpretStack& stack, ZubVariant& result, std::uint32_t selector,
                              bool as_constructor);

// Everything here is private to the thread that made it; only the thread-slot key is shared.
struct SZubJavaScriptEnvironment : public IZubScriptEnvironmentLink
{
    struct SThreadScripting;

    // Built on `heap` (not owned; it must outlive the environment): all language features,
    // no global object, the scope chain and the evaluation stack registered as roots of the
    // heap, an empty class-prototype registry. Throws 1024 when memory runs out.
    explicit SZubJavaScriptEnvironment(ZubInterpretHeap* heap);
    SZubJavaScriptEnvironment(const SZubJavaScriptEnvironment&) = delete;
    SZubJavaScriptEnvironment& operator=(const SZubJavaScriptEnvironment&) = delete;
    ~SZubJavaScriptEnvironment() override;

    // The calling thread's cell (one pointer, null before first use); null when it cannot
    // be made. The first call in the process creates the key and registers the thread-end
    // clean-up with `zub_set_interpreter_thread_cleanup`.
    static void** get_thread_slot();
    // The calling thread's pair, made on first use; null when the thread has no cell.
    // Throws when the heap or the environment cannot be built (nothing is stored then).
    static SThreadScripting* get_thread_environment();
    // The thread-end clean-up: destroys the calling thread's environment, then its heap,
    // and clears its cell. Never throws. A thread not started through `ZubThreadHelper`
    // calls `zub_release_thread_data` at its end, which runs this.
    static void release_thread_environment();

    // The prototype registered under `name`, kind none when nobody registered one; for an
    // empty name a copy of the fallback value (null). Names are interned (member ids are
    // interned names) whatever `intern` says.
    ZubVariant get_global(const ZubDescStr& name, bool intern = true);
    // Registers `object` as the prototype of class `name`; a later registration replaces an
    // earlier one. Returns the write's status.
    RuntimeError register_prototype(const ZubDescStr& name, ZubScriptableObject* object);
    // The global object, or null before the built-ins are installed.
    ZubPrototypedScriptableObject* get_global_object() const;
    // The provider's argument unchanged: set (`get_ui_from_data`, interface) as provider
    // and data to make scripts report to that interface.
    static IZubScriptUserInterface* get_ui_from_data(void* data)
    {
        return static_cast<IZubScriptUserInterface*>(data);
    }
    // The current user interface (through the provider), or null.
    IZubScriptUserInterface* get_user_interface() const
    {
        return ui_provider ? ui_provider(ui_data) : nullptr;
    }

    // Runs `handler` first thing when the environment ends, in the order of registration,
    // while its heap, stack and globals still stand: modules let go of what they keep outside
    // the heap (native windows, timers) and of the heap roots they registered.
    void add_end_handler(std::function<void()> handler) { end_handlers.push_back(std::move(handler)); }

    // ---- Built-ins ---------------------------------------------------------------------
    // The built-in classes, then, only when they all installed, the global object into
    // `global_object`. The status is not reported: callers check `get_global_object`.
    // `given` (may be null) becomes the global object instead of a new plain one.
    void install_builtins(ZubInterpretObject* given = nullptr);
    // `register_classes` over the 16 built-in class descriptions.
    RuntimeError install_builtin_classes();
    // The global object into `global_value` (`given`, or a new plain object under
    // Object.prototype), its constructors (whose construct functions `create_error` then
    // uses), Math with its constants, NaN, Infinity, undefined and the global functions;
    // then it is pushed on the scope chain as variables object. Every step runs; the first
    // non-zero status is returned.
    RuntimeError install_global_object(ZubVariant& global_value, ZubInterpretObject* given);

    // ---- System objects (SZubJavaScriptEnvironmentSystem.cpp) ---------------------------
    // Once per environment, after `install_builtins` and before the application's modules:
    // LinearRange, Machine, Environment, I18N and the plain object System (which later
    // modules extend) with System.Console (also the global Console) and
    // System.Threading.Thread; SIGPIPE is ignored from then on when it had its default
    // action, so that a write to a closed pipe fails instead of ending the process. Every
    // step runs; the first non-zero status is returned (2015 at once without a global
    // object).
    RuntimeError install_system_module();

    // ---- Module registration (descriptions: ZubInterpreterModule.h) ---------------------
    // Statuses: the first non-zero status of the steps, which all run.

    // The module's classes, then its objects defined on `parent` (no owner).
    RuntimeError register_module(const ZubInterpreter::SModuleDesc& module,
                                 ZubInterpretObject* parent);
    // Creates every class's prototype through its factory and registers it, then links each
    // to its parent's prototype (so a parent may come later in the table) and defines its
    // members. 1024 at once for a factory that is missing, not of a `ZubInterpretObject`
    // class, or gives nothing. Throws ZubError 1024 when the working array cannot be made.
    RuntimeError register_classes(const ZubInterpreter::SClassDesc* classes, std::uint32_t count);
    // Defines each named entry on `parent` (owner: the name of the listing description, may
    // be null); after a failure later entries are still defined, without their members and
    // constants.
    RuntimeError define_objects(const ZubInterpreter::SObjectDesc* objects, std::uint32_t count,
                                ZubInterpretObject* parent, const ZubStaticStrS* owner);
    // One native function (or the factory class's object): its "prototype" member from the
    // class name (DontEnum, DontDelete, ReadOnly), the prototype's "constructor" back to it
    // when it constructs (DontEnum), and parent.<name> := it (DontEnum).
    RuntimeError define_object(const ZubInterpreter::SObjectDesc& object,
                               ZubInterpretObject* parent, const ZubStaticStrS* owner,
                               ZubInterpretNativeFunction*& created);
    // object.<name> := value, DontEnum, DontDelete and ReadOnly when `read_only`.
    RuntimeError define_constants(const ZubInterpreter::SConstantDesc* constants,
                                  std::uint32_t count, ZubInterpretObject* object, bool read_only);

    // The construct function of a built-in constructor class (216 Array, 218 Number, 219
    // String, 220 Boolean, 221 RegExp, 222 Function, 223 Date, 224 to 230 the Error family,
    // 231 Object), set when the built-ins are installed; false for another number.
    bool set_class_constructor(int class_id, ZubNativeImplementation construct);
    // The error object of constructor class `class_id` for `message`: the message and the
    // joined frames dump are pushed as two string arguments, the class's construct function
    // is called as constructor (this: the global object, selector: the class number), and
    // the two values are popped. 2015 for a class without construct function.
    RuntimeError create_error(int class_id, const ZubDescStr& message, ZubVariant& result);
    // `create_error` with the error's full text: class 229 for code 1029, else 224.
    RuntimeError create_error_from(const ZubDescriptiveError& error, ZubVariant& result);

    // ---- Running source texts (ZubInterpreterCalls.cpp) -------------------------------
    // Compiles `source` (format controls removed; `file_name`, may be null, names it in
    // parse errors) and runs it with `ZubInterpreter::run_text`. A text that does not
    // compile gives status 2017 with a SyntaxError pending and its text in the result.
    SZubInterpretResult evaluate_text(const std::uint32_t* features, const ZubDescStr& source,
                                      const ZubInterpretScopeChain& chain,
                                      const ZubVariant& this_value, ZubVariant* completion,
                                      bool keep_completion, const ZubDescStr* file_name);

    // IZubScriptEnvironmentLink.
    ZubScriptableObject* get_class_prototype(const ZubDescStr& class_name) override;
    const ZubVariant& get_global_value() override { return global_object; }

    ZubInterpretHeap* heap;
    // Bit 0 control statements, bit 1 function declarations: all set.
    std::uint32_t language_features = 0xFFFFFFFFu;
    // Kind none until the built-ins are installed, then the global object.
    ZubVariant global_object;
    ZubInterpretScopeChain scope_chain;
    ZubInterpretStack stack;
    ZubScriptUserInterfaceProvider ui_provider = nullptr;
    void* ui_data = nullptr;
    // The class-prototype registry: a plain object, neither global nor on the scope chain.
    ZubIGCVariant registry;
    // Null; what `get_global` gives for an empty name.
    ZubVariant fallback;
    // Indexed by class number - 216.
    ZubNativeImplementation class_constructors[16] = {};
    std::vector<std::function<void()>> end_handlers;
};

// The per-thread pair, in one block: the heap first, so that it outlives the environment.
struct SZubJavaScriptEnvironment::SThreadScripting
{
    SThreadScripting() : environment(&heap) {}
    ZubInterpretHeap heap;
    SZubJavaScriptEnvironment environment;
};
using SZubThreadScripting = SZubJavaScriptEnvironment::SThreadScripting;
