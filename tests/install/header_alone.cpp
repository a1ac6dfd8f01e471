// The header needs nothing included before it.
#include <morvavid/morvavid.h>

static_assert(morva::FAILED(MORVA_E_NOT_OPEN) && morva::SUCCEEDED(morva::S_FALSE));
static_assert(IID_IMorvaVideo2 == IID_IMorvaVideo2 && !(IID_IMorvaVideo2 == IID_IMorvaVideoSoundCB));
