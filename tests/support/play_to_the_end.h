// Plays a movie through the library object as fast as it decodes: the
// driven sound's clock is past every picture, and each one is taken as it
// comes.
#pragma once

#include <vector>

#include "engine/morvavid.h"
#include "support/driven_sound.h"

// Plays until the movie has ended and no picture is left; the frame
// numbers taken as RGB32 pictures of `width` x `height`, in order.
std::vector<LONGLONG> PlayToTheEnd(IMorvaVideo2* object, DrivenSound& sound, int width, int height);
