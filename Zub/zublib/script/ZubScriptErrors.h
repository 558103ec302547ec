// The interpreter's status codes (2000 to 2035) and the registration of their messages.
#pragma once

#include "Zub/zublib/core/ZubError.h"

#include <cstdint>

// The status of every script-side operation: 0 success, else a `ZubError` code; 2017 means
// a script exception is pending on the evaluation stack and is passed up unchanged.
using RuntimeError = std::int32_t;

// The codes the interpreter's operations give (messages in ZubScriptErrors.cpp).
enum EScriptStatus : RuntimeError
{
    sst_unknown_member = 2000, // the object has no such member
    sst_no_value = 2001,       // the member gives no value (treated as absent)
    sst_proto_as_local = 2002, // "__proto__" written on an activation object
    sst_prototype_loop = 2005,
    sst_stack_overflow = 2007,
    sst_stack_underflow = 2010,
    sst_heap_invalid = 2014,   // a value of a kind the operation does not take
    sst_internal_state = 2015, // not a class the environment can build
    sst_scope_underflow = 2016,
    sst_exception_pending = 2017, // a script exception waits on the stack
    sst_first_syntax = 2018,
    sst_last = 2035
};

// The built-in error classes a script exception is raised with.
enum EScriptErrorClass : int
{
    sec_error = 224,
    sec_eval_error = 225,
    sec_range_error = 226,
    sec_reference_error = 227,
    sec_syntax_error = 228,
    sec_type_error = 229,
    sec_uri_error = 230
};

// Registers the two message ranges of the interpreter (2000 to 2017 for runs, 2018 to 2035
// for the parser) with the error module: messages translated on display, empty class
// names. Done once per process, by the first call that succeeds (later calls return 0 at
// once); a failed registration (1007 outside the lifetime of wxWidgets' module, 1024) is
// returned and tried again by the next call. Any thread.
ZubError zub_script_register_messages();
