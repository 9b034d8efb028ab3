// How Plendrix shares the cores between blocks and the work inside a block. The blocks run
// on the team that compression or decompression starts; every thread of that team lets the
// library's parallel parts of its blocks run on its share of the cores, so that block threads
// times threads inside a block never exceed the cores the process may use. With -T every
// block runs on its own thread alone.
#pragma once

// Reads the cores the process may use (the OpenMP runtime's maximum thread count, which
// follows OMP_NUM_THREADS and the affinity mask) and allows one level of parallel regions
// inside the block threads. Called once by main, before any parallel region.
void BeginBlockThreads();

// Called by every thread of a block team before its first block: sets the thread's team
// size for the library's parallel regions to its share of the cores (the cores divided
// evenly over the team, the remainder one each to the lowest thread numbers; 1 with -T).
void ShareCoresInsideBlocks();
