// glib defines TRUE and FALSE as macros; both sets of names stay usable.
#include <glib.h>
#include <morvavid/morvavid.h>

static_assert(TRUE == 1 && FALSE == 0);
static_assert(sizeof(gboolean) == sizeof(morva::BOOL));
