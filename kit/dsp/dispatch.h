// Chooses, for every primitive family, the code path that suits this
// processor. Runs once at load and again whenever the component table is
// filled; each family's selector is listed in dispatch.cpp.
#pragma once

enum class KitCpuLevel { Scalar, SSE2, AVX2 };

// The best level this processor runs.
KitCpuLevel KitDetectCpuLevel();
// Selects every family's kernels for `level`, capped at what the processor
// runs; tests use it to compare each path with the scalar one.
void KitSelectKernels(KitCpuLevel level);
// KitSelectKernels(KitDetectCpuLevel()).
void KitInitDispatch();
