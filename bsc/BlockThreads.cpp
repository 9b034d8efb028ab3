// The split of the cores between block threads and the threads inside a block; see
// BlockThreads.h.
#include "bsc/BlockThreads.h"

#include <omp.h>

#include "bsc/Plendrix.h"

static int UsableCores = 1;

void BeginBlockThreads()
{
    UsableCores = omp_get_max_threads();
    omp_set_max_active_levels(2);
}

void ShareCoresInsideBlocks()
{
    int share = 1;
    if (Switches.multiCore) {
        const int team = omp_get_num_threads();
        const int thread = omp_get_thread_num();
        share = UsableCores / team + (thread < UsableCores % team ? 1 : 0);
        if (share < 1)
            share = 1;
    }
    omp_set_num_threads(share);
}
