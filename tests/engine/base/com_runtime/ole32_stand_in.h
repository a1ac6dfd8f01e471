// What the COM runtime stand-ins record, for the tests that link them.
#pragma once

extern "C" {
int StandInInitializeCalls();
int StandInUninitializeCalls();
unsigned StandInLastInitializeFlags();
}
