// Start and end of the OpenMP runtime for the builds that carry it.
// GNU libgomp sets itself up lazily; asking for the maximum thread count makes it read its
// settings and build its state at the start of main rather than at the first parallel region.
// Builds without OpenMP compile both calls to nothing.
#pragma once

#ifdef _OPENMP
#include <omp.h>
#endif

inline void OpenMpRuntimeBegin()
{
#ifdef _OPENMP
    (void)omp_get_max_threads();
#endif
}

// libgomp has no explicit shutdown: its threads end with the process.
inline void OpenMpRuntimeEnd()
{
}

// Switches the runtime's warning messages off. LLVM's and Intel's runtimes have a call for it;
// libgomp has none and prints its few warnings (about malformed OMP_* settings) while it loads,
// before main runs, so there is nothing left to switch off.
inline void OpenMpWarningsOff()
{
#if defined(_OPENMP) && defined(KMP_VERSION_MAJOR)
    kmp_set_warnings_off();
#endif
}
