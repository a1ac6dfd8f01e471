// The 512-tap analysis window of the MPEG audio polyphase filter bank.
#pragma once

inline constexpr int kSubbandWindowTaps = 512;

// Tap i, 0 <= i < 512.
float SubbandWindowTap(int i);
