// Column runs of segments: the task for the build in use (ColumnRun.h).
#include "search/SegmentColumns.h"

#include "search/ColumnTask.h"
#include "search/SearchState.h"

// Picks the fastest build the processor supports while globals are initialised, then sends each
// segment to whatever ColumnsInUse holds without checking the processor again, so code that
// changes that global must ask ColumnsBuildRuns first.
bool ColumnsBuildRuns(ColumnsBuild build)
{
    switch (build) {
    case ColumnsAvx2:
#ifdef SEARCH_AVX2_BUILD
        // Needed because the first call comes from a global's initialiser, which may run before
        // the runtime has gathered the processor data.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    case ColumnsSse2:
#ifdef __SSE2__
        return true;
#else
        return false;
#endif
    default:
        return true;
    }
}

namespace {

ColumnsBuild FastestColumnsBuild()
{
    if (ColumnsBuildRuns(ColumnsAvx2))
        return ColumnsAvx2;
    return ColumnsBuildRuns(ColumnsSse2) ? ColumnsSse2 : ColumnsPortable;
}

} // namespace

ColumnsBuild ColumnsInUse = FastestColumnsBuild();

int32_t RunSegmentColumns(const WildcardPlan& plan, const PlanSegment& segment,
                          const unsigned char* line, int32_t from, int32_t to, bool firstEnd)
{
    // The limit is on to itself, not on to - from: 961 is refused even when from is 950.
    if (to > static_cast<int32_t>(MaxLineLength) || segment.stepCount == 0)
        return ColumnsUnavailable;
    const ColumnTask task{&plan, &segment, line, from, to, firstEnd};
    switch (ColumnsInUse) {
#ifdef SEARCH_AVX2_BUILD
    case ColumnsAvx2:
        return RunColumnsAvx2(task);
#endif
    case ColumnsSse2:
        return RunColumnsSse2(task);
    default:
        return RunColumnsPortable(task);
    }
}
