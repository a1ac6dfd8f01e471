// Xmd.h declares BOOL and BYTE as types of its own, Xlib.h macros such as
// Bool and Status; both sets of names stay usable.
#include <X11/Xlib.h>
#include <X11/Xmd.h>
#include <morvavid/morvavid.h>

static_assert(sizeof(BOOL) == 1 && sizeof(morva::BOOL) == 4);
static_assert(sizeof(BYTE) == sizeof(*FrameRequest::destination));
