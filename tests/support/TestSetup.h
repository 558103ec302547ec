// The process set-up shared by the test mains: a fixed locale and time zone, and a scratch
// temporary folder removed at exit.
#pragma once

namespace vindle_test
{
// Call first in main, before any thread starts.
void prepare_test_process();
} // namespace vindle_test
