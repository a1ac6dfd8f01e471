// Factories of the three audio components, for the component table.
#pragma once

#include "platform/win_types.h"

void* CreateSampleConverter(DWORD version);
void* CreateAudioResampler(DWORD version);
void* CreateChannelMixer(DWORD version);
