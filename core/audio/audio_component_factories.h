// Factories of the three audio components, for the component table.
#pragma once

#include "core/table/core_component_table.h"

void* CreateSampleConverter(DWORD version);
void* CreateAudioResampler(DWORD version);
void* CreateChannelMixer(DWORD version);
