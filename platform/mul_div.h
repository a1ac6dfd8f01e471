// The kernel's scaled multiply: number x numerator / denominator through a
// 64-bit intermediate.
#pragma once

#include "platform/win_types.h"

// Rounds to the nearest integer, halves away from zero. A zero denominator
// or a result outside 32 bits gives -1.
int MulDiv(int number, int numerator, int denominator);
