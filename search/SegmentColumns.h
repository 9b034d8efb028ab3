// A segment of '@' beside ordinary bytes, '$' or '%', run over a stretch of one line with the
// line positions as the bits: after each position of the segment that takes a byte, the set of
// line positions where the segment so far can end (ColumnRun.h). One short step per such
// position over registers that hold the whole stretch, instead of one step per line byte.
#pragma once

#include <cstdint>

#include "search/WildcardPlan.h"

// Returned when the stretch is too long for the bitmaps or the segment holds too many
// different bytes; the caller then runs the segment byte by byte.
constexpr int32_t ColumnsUnavailable = -2;

// The segment may start anywhere in [from, to] and takes bytes below to. With firstEnd: the
// first position where it can end, else to when it can end exactly there; -1 for none.
int32_t RunSegmentColumns(const WildcardPlan& plan, const PlanSegment& segment,
                          const unsigned char* line, int32_t from, int32_t to, bool firstEnd);

// The builds of the column run. All give the same answers; the fastest one this processor
// runs is in use unless a test picks another.
enum ColumnsBuild { ColumnsAvx2, ColumnsSse2, ColumnsPortable };
extern ColumnsBuild ColumnsInUse;
bool ColumnsBuildRuns(ColumnsBuild build);
