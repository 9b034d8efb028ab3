// One column run of a segment (SegmentColumns.h), as the builds of ColumnRun.h take it.
#pragma once

#include <cstdint>

#include "search/WildcardPlan.h"

// The segment may start anywhere in [from, to] and takes bytes below to.
struct ColumnTask {
    const WildcardPlan* plan;
    const PlanSegment* segment;
    const unsigned char* line;
    int32_t from;
    int32_t to;
    bool firstEnd;
};

// The builds of the column run, one per instruction set (ColumnRunBase.cpp, ColumnRunAvx2.cpp):
// the first end, or to when the segment can end there; -1 for none.
int32_t RunColumnsPortable(const ColumnTask& task);
int32_t RunColumnsSse2(const ColumnTask& task);
int32_t RunColumnsAvx2(const ColumnTask& task);
