// How a component answers QueryInterface, checked the same way for all.
#pragma once

#include "platform/com.h"

// `component` answers `own` with itself (the reference that adds is taken
// back here), refuses `other` with a null result, and refuses a null result
// pointer with E_POINTER.
void ExpectAnswersOnlyItsOwnInterface(IUnknown* component, REFIID own, REFIID other);
