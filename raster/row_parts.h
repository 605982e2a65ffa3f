// The split of a row into a head, whole groups and a tail, and the walk
// along it, which every loop that works a group of units at a time shares:
// pixels a 32-bit word at a time (the group is the pixels of one aligned
// word), and pixels a mask or source byte at a time (the group is the
// pixels of one byte). The head is what comes before the first group
// boundary, never more than the row; the tail what is left after the last
// whole group.
#pragma once

#include <cstdint>

struct RowParts {
    int32_t head;    // units before the first group boundary
    int32_t groups;  // whole groups after the head
    int32_t tail;    // units after the last whole group
    int32_t group;   // units per group

    // The first unit of the tail, counted from the row's first unit.
    constexpr int32_t TailStart() const { return head + groups * group; }
};

// A row of count units whose first unit stands phase units into its group
// (0 <= phase < group).
constexpr RowParts SplitRow(int32_t phase, int32_t group, int32_t count) {
    if (count <= 0) return RowParts{0, 0, 0, group};
    int32_t head = phase == 0 ? 0 : group - phase;
    if (head > count) head = count;
    const int32_t rest = count - head;
    return RowParts{head, rest / group, rest % group, group};
}

// A row of count pixels of type Pixel at `at`, split at the aligned 32-bit
// words of memory. Pixels that are not aligned for their own size (a 16-bit
// row at an odd address) share no word boundary with the words: the whole
// row is head.
template <typename Pixel>
inline RowParts WordParts(const uint8_t* at, int32_t count) {
    constexpr int32_t pixelsPerWord = 4 / static_cast<int32_t>(sizeof(Pixel));
    const uintptr_t address = reinterpret_cast<uintptr_t>(at);
    if (address % sizeof(Pixel) != 0) return RowParts{count > 0 ? count : 0, 0, 0, pixelsPerWord};
    return SplitRow(static_cast<int32_t>(address % 4 / sizeof(Pixel)), pixelsPerWord, count);
}

// Walks the parts in order: units(first, n) for the head and for the tail,
// groups(first, n) for the n whole groups; first counts units from the row's
// first unit.
template <typename UnitsOp, typename GroupsOp>
inline void WalkRow(const RowParts& parts, UnitsOp&& units, GroupsOp&& groups) {
    if (parts.head > 0) units(0, parts.head);
    if (parts.groups > 0) groups(parts.head, parts.groups);
    if (parts.tail > 0) units(parts.TailStart(), parts.tail);
}

// The same walk from the row's last unit back to its first: the tail, the
// groups, then the head.
template <typename UnitsOp, typename GroupsOp>
inline void WalkRowBackward(const RowParts& parts, UnitsOp&& units, GroupsOp&& groups) {
    if (parts.tail > 0) units(parts.TailStart(), parts.tail);
    if (parts.groups > 0) groups(parts.head, parts.groups);
    if (parts.head > 0) units(0, parts.head);
}

static_assert(SplitRow(0, 4, 10).head == 0 && SplitRow(0, 4, 10).groups == 2 && SplitRow(0, 4, 10).tail == 2);
static_assert(SplitRow(3, 4, 10).head == 1 && SplitRow(3, 4, 10).groups == 2 && SplitRow(3, 4, 10).tail == 1);
static_assert(SplitRow(1, 8, 3).head == 3 && SplitRow(1, 8, 3).groups == 0 && SplitRow(1, 8, 3).tail == 0);
static_assert(SplitRow(2, 4, 0).head == 0 && SplitRow(2, 4, -1).groups == 0);
