// Peak signal-to-noise ratio, the picture tests' measure of coding loss.
#pragma once

#include <cstddef>

// PSNR in decibels of `count` samples of peak value `peak` whose differences
// from the reference square to `squaredErrors` in sum; identical samples
// give infinity.
double PsnrFromSquaredErrors(double squaredErrors, std::size_t count, int peak);
