// This program's operator new, which a test can make fail. Every form goes
// through one allocation, the nothrow forms too, so a failure reaches code
// that asks for memory either way. Allocations of every thread count.
#pragma once

namespace failing_new {

// The `n`th allocation from now on fails (1: the next one); the others
// succeed.
void FailNth(long n);
// Stops failing; true when an allocation failed since FailNth.
bool Disarm();

}  // namespace failing_new
