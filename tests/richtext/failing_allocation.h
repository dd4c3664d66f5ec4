// A test hook on the C++ heap of the rich-text tests: one operator new can be made to throw
// std::bad_alloc, as it does when memory runs out, so that the callers' failure paths run.
#pragma once

namespace richtext_test {

// The allocation after the next `skip` ones throws std::bad_alloc, once; a negative skip
// disarms the hook.
void FailAllocationAfter(long skip);

// Whether the armed failure has happened (the hook is then disarmed).
bool AllocationFailed();

}  // namespace richtext_test
