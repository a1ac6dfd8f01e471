// Standard containers report a failed allocation by throwing std::bad_alloc,
// which must not leave the library: this turns it into a result.
#pragma once

#include <new>

// Runs `grow`; false when it ran out of memory. For state to be kept,
// `grow` must change nothing when it throws (a reserve or a single
// insertion does not).
template <typename Grow>
bool TryGrow(Grow&& grow) noexcept {
  try {
    grow();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
