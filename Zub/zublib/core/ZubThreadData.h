// The end-of-thread clean-up of the library's per-thread state.
#pragma once

// The script interpreter's per-thread clean-up: takes the calling thread's interpreter slot
// and, when it holds a heap, destroys the environment the heap carries, then the heap, and
// clears the slot. Must not throw.
using ZubInterpreterThreadCleanup = void (*)();

// Registers the interpreter's clean-up (null removes it) and returns the previous one. The
// interpreter registers once at start; any thread may call, the exchange is atomic.
ZubInterpreterThreadCleanup zub_set_interpreter_thread_cleanup(ZubInterpreterThreadCleanup cleanup);

// Releases the calling thread's library state, in this order: its pending error description,
// its interpreter heap (through the registered clean-up, if any), and its collector heap
// (created empty first when the thread never used the collector; collected, then every
// object still on it is destroyed). Called by every thread started through a
// `ZubThreadHelper` when its body ends; any other thread may call it at its end, and the main
// thread once at the end of the run. Further use of the error or collector state on the same
// thread starts afresh. Never throws.
void zub_release_thread_data();
