// Prefix doubling on the string of B* substring names (Larsson and Sadakane): each round
// sorts every unsorted group by the group of the suffix h names further and splits it; h
// doubles. A group is named by its last slot, and sorted stretches of order are skipped through
// a negative length on their first slot. Groups are taken in batches: the threads first sort
// the batch's groups (reading group numbers only), then renumber them, so no thread reads a
// number another is writing. Pairs of names that copied stretches leave are sorted first, a
// walk per copy. O(m log m) in all; a text whose names repeat in long periods is
// handed back instead (see kLargestGroup).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "bsclib/bsc_suffix_sort_parts.h"

namespace {

constexpr int kBatchSlots = 1 << 20;
constexpr uint32_t kSubgroupEnd = 0x80000000u;
constexpr int kInsertionMax = 16;
// A group this large (or an eighth of all names) is a long periodic stretch: each round would
// sort it again on one thread, some twenty times over.
constexpr int kLargestGroup = 1 << 16;
// Listed groups a thread collects before it claims room for them in the shared list.
constexpr int kListChunk = 256;
// Groups split in a row by one thread: most groups are pairs, cheap to split one by one.
constexpr int kGroupsPerTask = 64;

struct Span {
    int lo, hi;
};

struct Doubling {
    int32_t* order;
    const int32_t* group;
    int h;
    int32_t key(int i) const { return group[order[i] + h]; }
};

void insertion_sort(const Doubling& g, int lo, int hi) {
    for (int i = lo + 1; i < hi; ++i) {
        const int32_t k = g.order[i];
        const int32_t key = g.group[k + g.h];
        int j = i;
        for (; j > lo && g.key(j - 1) > key; --j) g.order[j] = g.order[j - 1];
        g.order[j] = k;
    }
}

void sift_down(const Doubling& g, int lo, int root, int size) {
    for (;;) {
        int child = 2 * root + 1;
        if (child >= size) return;
        if (child + 1 < size && g.key(lo + child) < g.key(lo + child + 1)) ++child;
        if (g.key(lo + root) >= g.key(lo + child)) return;
        std::swap(g.order[lo + root], g.order[lo + child]);
        root = child;
    }
}

void heap_sort(const Doubling& g, int lo, int hi) {
    const int size = hi - lo;
    for (int root = size / 2 - 1; root >= 0; --root) sift_down(g, lo, root, size);
    for (int end = size - 1; end > 0; --end) {
        std::swap(g.order[lo], g.order[lo + end]);
        sift_down(g, lo, 0, end);
    }
}

inline int32_t median3(int32_t a, int32_t b, int32_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Three-way quicksort by key; parts that split badly too often are heap-sorted.
void sort_by_key(const Doubling& g, int lo, int hi) {
    struct Part {
        int lo, hi, budget;
    };
    int bits = 0;
    while ((1 << bits) < hi - lo) ++bits;
    std::vector<Part> stack{{lo, hi, 2 * bits + 4}};
    while (!stack.empty()) {
        const Part r = stack.back();
        stack.pop_back();
        if (r.hi - r.lo <= kInsertionMax) {
            insertion_sort(g, r.lo, r.hi);
            continue;
        }
        if (r.budget == 0) {
            heap_sort(g, r.lo, r.hi);
            continue;
        }
        const int mid = r.lo + (r.hi - r.lo) / 2;
        const int32_t pivot = median3(g.key(r.lo), g.key(mid), g.key(r.hi - 1));
        int lt = r.lo, gt = r.hi, i = r.lo;
        while (i < gt) {
            const int32_t k = g.key(i);
            if (k < pivot) {
                std::swap(g.order[lt++], g.order[i++]);
            } else if (k > pivot) {
                std::swap(g.order[i], g.order[--gt]);
            } else {
                ++i;
            }
        }
        if (lt - r.lo > 1) stack.push_back({r.lo, lt, r.budget - 1});
        if (r.hi - gt > 1) stack.push_back({gt, r.hi, r.budget - 1});
    }
}

// Sorts the group and flags the last slot of each run of equal keys.
void split_group(const Doubling& g, Span span) {
    if (span.hi - span.lo <= kInsertionMax) {
        insertion_sort(g, span.lo, span.hi);
    } else {
        sort_by_key(g, span.lo, span.hi);
    }
    int32_t next = g.key(span.hi - 1);
    g.order[span.hi - 1] = static_cast<int32_t>(static_cast<uint32_t>(g.order[span.hi - 1]) | kSubgroupEnd);
    for (int i = span.hi - 2; i >= span.lo; --i) {
        const int32_t key = g.key(i);
        if (key != next) g.order[i] = static_cast<int32_t>(static_cast<uint32_t>(g.order[i]) | kSubgroupEnd);
        next = key;
    }
}

void renumber_group(int32_t* order, int32_t* group, Span span) {
    int32_t last = span.hi - 1;
    for (int i = span.hi - 1; i >= span.lo; --i) {
        uint32_t v = static_cast<uint32_t>(order[i]);
        if (v & kSubgroupEnd) {
            last = i;
            v &= ~kSubgroupEnd;
            order[i] = static_cast<int32_t>(v);
        }
        group[v] = last;
    }
}

// The unsorted groups for the next round, in a buffer of cap spans; full once they overflow it.
struct Listing {
    Span* spans;
    int count;
    int cap;
    bool full;
};

// A thread's share of the next list, collected in chunks and copied into room it claims.
struct ListWriter {
    Listing* list;
    Span chunk[kListChunk];
    int count;
};

void flush(ListWriter* w) {
    if (w->count == 0) return;
    int at;
#pragma omp atomic capture
    {
        at = w->list->count;
        w->list->count += w->count;
    }
    if (at + w->count > w->list->cap) {
#pragma omp atomic write
        w->list->full = true;
    } else {
        std::copy(w->chunk, w->chunk + w->count, w->list->spans + at);
    }
    w->count = 0;
}

// The groups of two or more that a renumbered span split into.
void list_subgroups(const int32_t* order, const int32_t* group, Span span, ListWriter* w) {
    for (int i = span.lo; i < span.hi;) {
        const int end = group[order[i]] + 1;
        if (end - i > 1) {
            w->chunk[w->count++] = {i, end};
            if (w->count == kListChunk) flush(w);
        }
        i = end;
    }
}

// Splits the spans' groups and lists the groups they split into (in any order: groups are
// independent).
void process_batch(int32_t* order, int32_t* group, int h, const Span* spans, int count, bool parallel,
                   Listing* next) {
    const Doubling g{order, group, h};
#pragma omp parallel if (parallel) default(none) shared(g, spans, order, group, count, next)
    {
#pragma omp for schedule(dynamic, kGroupsPerTask)
        for (int j = 0; j < count; ++j) split_group(g, spans[j]);
        ListWriter w;
        w.list = next;
        w.count = 0;
#pragma omp for schedule(dynamic, kGroupsPerTask)
        for (int j = 0; j < count; ++j) {
            renumber_group(order, group, spans[j]);
            bool full;
#pragma omp atomic read
            full = next->full;
            if (!full) list_subgroups(order, group, spans[j], &w);
        }
        flush(&w);
    }
}

// One round by scanning the whole order for unsorted groups (merging sorted stretches into
// skip lengths on the way), in batches. Returns false for a group too large for doubling (in
// the first round); *unsorted tells whether any group was left.
bool scan_round(int32_t* order, int32_t* group, int m, int h, Listing* next, bool* unsorted) {
    std::vector<Span> batch;
    const int largest = std::max(kLargestGroup, m / 8);
    *unsorted = false;
    int sortedFrom = -1;  // first slot of the sorted stretch being passed
    int batchSlots = 0;
    for (int s = 0; s < m;) {
        const int32_t v = order[s];
        if (v < 0 || group[v] == s) {
            if (sortedFrom < 0) sortedFrom = s;
            s += v < 0 ? -v : 1;
            continue;
        }
        if (sortedFrom >= 0) order[sortedFrom] = -(s - sortedFrom);
        sortedFrom = -1;
        const int end = group[v] + 1;
        if (h == 1 && end - s > largest) return false;
        batch.push_back({s, end});
        batchSlots += end - s;
        *unsorted = true;
        s = end;
        if (batchSlots >= kBatchSlots) {
            process_batch(order, group, h, batch.data(), static_cast<int>(batch.size()), bss_parallel(m), next);
            batch.clear();
            batchSlots = 0;
        }
    }
    if (sortedFrom >= 0) order[sortedFrom] = -(m - sortedFrom);
    if (!batch.empty()) process_batch(order, group, h, batch.data(), static_cast<int>(batch.size()), bss_parallel(m), next);
    return true;
}

// The other B* index of k's group when that group is a pair, else -1.
int partner(const int32_t* order, const int32_t* group, int k) {
    const int slot = group[k];
    if (slot < 1 || order[slot] < 0 || order[slot - 1] < 0 || group[order[slot - 1]] != slot) return -1;
    if (slot >= 2 && order[slot - 2] >= 0 && group[order[slot - 2]] == slot) return -1;
    return order[slot] == k ? order[slot - 1] : order[slot];
}

// A copied stretch of names gives pairs (a, b), (a + 1, b + 1), ... up to where the copy ends;
// all of them are ordered as the first names after it, so one walk along the copy sorts every
// pair in it, where doubling would take a round per power of two of its length. Chains are
// found and their order read first (reading only), then written; every pair belongs to one
// chain. Chain records (start, length, order) go to the spare room; what does not fit is left
// to doubling.
void sort_copied_pairs(int32_t* order, int32_t* group, int m, int32_t* spare, int spareSlots) {
    const int capacity = spareSlots / 3;
    int chains = 0;
#pragma omp parallel for schedule(dynamic, 1 << 14) if (bss_parallel(m)) default(none) \
    shared(order, group, m, spare, capacity, chains)
    for (int a = 0; a < m; ++a) {
        const int b = partner(order, group, a);
        if (b <= a || (a > 0 && partner(order, group, a - 1) == b - 1)) continue;
        int length = 1;
        while (b + length < m && partner(order, group, a + length) == b + length) ++length;
        if (b + length >= m) continue;
        const int32_t after = group[a + length], otherAfter = group[b + length];
        if (after == otherAfter) continue;  // a larger group follows: doubling decides
        int at;
#pragma omp atomic capture
        at = chains++;
        if (at >= capacity) continue;
        spare[3 * at] = a;
        spare[3 * at + 1] = length;
        spare[3 * at + 2] = b - a;
        if (after > otherAfter) spare[3 * at + 2] = -(b - a);
    }
    const int records = std::min(chains, capacity);
#pragma omp parallel for schedule(dynamic, 64) if (bss_parallel(m)) default(none) shared(order, group, spare, records)
    for (int r = 0; r < records; ++r) {
        const int a = spare[3 * r], length = spare[3 * r + 1], offset = spare[3 * r + 2];
        for (int i = 0; i < length; ++i) {
            const int first = offset > 0 ? a + i : a + i - offset, second = offset > 0 ? a + i + offset : a + i;
            const int slot = group[first];
            order[slot - 1] = first;
            order[slot] = second;
            group[first] = slot - 1;
        }
    }
}

}  // namespace

// Rounds scan the order until the unsorted groups fit in half the spare room each (the lists
// of this round and the next); from then on each round splits the listed groups and lists
// what is left.
bool bss_sort_reduced(int32_t* order, int32_t* group, int m, int32_t* spare, int spareSlots) {
    static_assert(sizeof(Span) == 2 * sizeof(int32_t), "a span fills two slots");
    sort_copied_pairs(order, group, m, spare, spareSlots);
    const int cap = spareSlots / 4;
    Span* lists = reinterpret_cast<Span*>(spare);
    Listing current{lists, 0, cap, true};
    Listing next{lists + cap, 0, cap, false};
    for (int h = 1;; h *= 2) {
        next.count = 0;
        next.full = false;
        if (!current.full) {
            if (current.count == 0) return true;
            process_batch(order, group, h, current.spans, current.count, bss_parallel(m), &next);
        } else {
            bool unsorted = false;
            if (!scan_round(order, group, m, h, &next, &unsorted)) return false;
            if (!unsorted) return true;
        }
        std::swap(current, next);
    }
}
