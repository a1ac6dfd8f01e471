// Polls a condition that another thread makes true.
#pragma once

#include <functional>

// True as soon as `condition` holds; false when it still does not after
// `milliseconds`.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000);
