// Stable in-place merge sort with a bounded cache: small groups by insertion, then runs merged level by
// level, through the cache while one side fits in it, otherwise by splitting the merge with binary
// searches and block rotations. No heap memory; the recursion depth is logarithmic. Elements are moved
// by copy construction and assignment only.
#pragma once

#include <algorithm>

namespace Tessik::Audio::MIDI::Detail {

template <typename T>
inline void SwapElements(T& a, T& b)
{
    T t(a);
    a = b;
    b = t;
}

template <typename T>
void Reverse(T* a, int from, int to)
{
    for (--to; from < to; ++from, --to)
        SwapElements(a[from], a[to]);
}

// [s, m) and [m, e) exchange places.
template <typename T>
void Rotate(T* a, int s, int m, int e, T* cache, int cacheSize)
{
    const int left = m - s, right = e - m;
    if (left == 0 || right == 0)
        return;
    if (left <= cacheSize) {
        std::copy(a + s, a + m, cache);
        std::copy(a + m, a + e, a + s);
        std::copy(cache, cache + left, a + s + right);
    } else if (right <= cacheSize) {
        std::copy(a + m, a + e, cache);
        std::copy_backward(a + s, a + m, a + e);
        std::copy(cache, cache + right, a + s);
    } else {
        Reverse(a, s, m);
        Reverse(a, m, e);
        Reverse(a, s, e);
    }
}

// First index in [from, to) whose element is not before value.
template <typename T, typename Less>
int LowerBound(const T* a, int from, int to, const T& value, Less less)
{
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (less(a[mid], value))
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

// First index in [from, to) whose element comes after value.
template <typename T, typename Less>
int UpperBound(const T* a, int from, int to, const T& value, Less less)
{
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (less(value, a[mid]))
            to = mid;
        else
            from = mid + 1;
    }
    return from;
}

template <typename T, typename Less>
void InsertionSort(T* a, int from, int to, Less less)
{
    for (int i = from + 1; i < to; ++i) {
        if (!less(a[i], a[i - 1]))
            continue;
        const T value(a[i]);
        int j = i;
        do {
            a[j] = a[j - 1];
            --j;
        } while (j > from && less(value, a[j - 1]));
        a[j] = value;
    }
}

// The left run goes to the cache; equal elements take the left one first.
template <typename T, typename Less>
void MergeLeftCached(T* a, int s, int m, int e, T* cache, Less less)
{
    const int left = m - s;
    std::copy(a + s, a + m, cache);
    int i = 0, j = m, k = s;
    while (i < left && j < e) {
        if (less(a[j], cache[i]))
            a[k++] = a[j++];
        else
            a[k++] = cache[i++];
    }
    std::copy(cache + i, cache + left, a + k);
}

// The right run goes to the cache and the merge runs from the end.
template <typename T, typename Less>
void MergeRightCached(T* a, int s, int m, int e, T* cache, Less less)
{
    const int right = e - m;
    std::copy(a + m, a + e, cache);
    int i = m - 1, j = right - 1, k = e - 1;
    while (i >= s && j >= 0) {
        if (less(cache[j], a[i]))
            a[k--] = a[i--];
        else
            a[k--] = cache[j--];
    }
    std::copy(cache, cache + j + 1, a + s);
}

template <typename T>
void SwapBlocks(T* a, int x, int y, int length)
{
    for (int i = 0; i < length; ++i)
        SwapElements(a[x + i], a[y + i]);
}

// How many distinct values [from, to) holds, counting no further than limit; from the front or the back.
template <typename T, typename Less>
int CountDistinct(const T* a, int from, int to, int limit, bool fromBack, Less less)
{
    int count = 0;
    if (!fromBack) {
        for (int p = from; p < to && count < limit; ++count)
            p = UpperBound(a, p, to, a[p], less);
    } else {
        for (int p = to; p > from && count < limit; ++count)
            p = LowerBound(a, from, p, a[p - 1], less);
    }
    return count;
}

// Moves the first occurrence of each of the first count distinct values of [s, m) to its front, in order.
template <typename T, typename Less>
void PullToFront(T* a, int s, int m, int count, T* cache, int cacheSize, Less less)
{
    int groupStart = s, groupEnd = s + 1;
    while (groupEnd - groupStart < count) {
        const int next = UpperBound(a, groupEnd, m, a[groupEnd - 1], less);
        // [groupEnd, next) repeat the group's last value: they go before the group.
        Rotate(a, groupStart, groupEnd, next, cache, cacheSize);
        groupStart += next - groupEnd;
        groupEnd = next + 1;
    }
    Rotate(a, s, groupStart, groupEnd, cache, cacheSize);
}

// Moves the last occurrence of each of the last count distinct values of [m, e) to its back, in order.
template <typename T, typename Less>
void PullToBack(T* a, int m, int e, int count, T* cache, int cacheSize, Less less)
{
    int groupStart = e - 1, groupEnd = e;
    while (groupEnd - groupStart < count) {
        const int previous = LowerBound(a, m, groupStart, a[groupStart], less);
        // [previous, groupStart) repeat the group's first value: they go after the group.
        Rotate(a, previous, groupStart, groupEnd, cache, cacheSize);
        groupEnd = previous + (groupEnd - groupStart);
        groupStart = previous - 1;
    }
    Rotate(a, groupStart, groupEnd, e, cache, cacheSize);
}

// Merges the block [as, ae) with the run [ae, be) that follows it, through the cache when the block
// fits, otherwise by swapping through the internal buffer at buffer (whose values get scrambled).
template <typename T, typename Less>
void MergeLocal(T* a, int as, int ae, int be, int buffer, T* cache, int cacheSize, Less less)
{
    const int length = ae - as;
    if (length == 0 || ae == be || !less(a[ae], a[ae - 1]))
        return;
    if (length <= cacheSize) {
        MergeLeftCached(a, as, ae, be, cache, less);
        return;
    }
    SwapBlocks(a, buffer, as, length);
    int i = buffer, j = ae, k = as;
    const int bufferEnd = buffer + length;
    while (i < bufferEnd && j < be) {
        if (less(a[j], a[i]))
            SwapElements(a[k++], a[j++]);
        else
            SwapElements(a[k++], a[i++]);
    }
    SwapBlocks(a, i, k, bufferEnd - i);
}

// Puts the sorted distinct values of [bs, be) back into the sorted run that follows them (each before
// the elements equal to it).
template <typename T, typename Less>
void RedistributeForward(T* a, int bs, int be, int e, T* cache, int cacheSize, Less less)
{
    int length = be - bs;
    while (length > 0) {
        const int target = LowerBound(a, bs + length, e, a[bs], less);
        Rotate(a, bs, bs + length, target, cache, cacheSize);
        bs += target - (bs + length) + 1;
        --length;
    }
}

// The same for values at the back of a run, each going after the elements equal to it.
template <typename T, typename Less>
void RedistributeBackward(T* a, int s, int bs, int be, T* cache, int cacheSize, Less less)
{
    int length = be - bs;
    while (length > 0) {
        const int target = UpperBound(a, s, be - length, a[be - 1], less);
        Rotate(a, target, be - length, be, cache, cacheSize);
        be = target + length - 1;
        --length;
    }
}

// The block merge of runs [s, m) and [m, e) too long for the cache: A is cut into blocks of about
// the square root of its length; one internal buffer of distinct values tags the A blocks while they
// are rolled through B, a second one (unless a block fits the cache) serves the local merges. Returns
// false, changing nothing, when the runs hold too few distinct values for the buffers.
template <typename T, typename Less>
bool BlockMerge(T* a, int s, int m, int e, T* cache, int cacheSize, Less less)
{
    int blockSize = 1;
    while ((blockSize + 1) * (blockSize + 1) <= m - s)
        ++blockSize;
    const int tags = (m - s) / blockSize + 1;
    const int needed = tags + (blockSize > cacheSize ? blockSize : 0);
    if (needed >= m - s || needed >= e - m)
        return false;

    // The buffers: first occurrences from the front of A, or else last occurrences from the back of B.
    int aStart = s, bEnd = e, buffer1, buffer2;
    const bool fromA = CountDistinct(a, s, m, needed, false, less) == needed;
    if (fromA) {
        PullToFront(a, s, m, needed, cache, cacheSize, less);
        buffer1 = s;
        aStart = s + needed;
    } else if (CountDistinct(a, m, e, needed, true, less) == needed) {
        PullToBack(a, m, e, needed, cache, cacheSize, less);
        bEnd = e - needed;
        buffer1 = bEnd;
    } else {
        return false;
    }
    buffer2 = buffer1 + tags;

    // The uneven first A block is merged like a dropped one; the others are tagged with buffer values.
    const int firstLength = (m - aStart) % blockSize;
    int lastAStart = aStart, lastAEnd = aStart + firstLength;
    int lastBStart = lastAEnd, lastBEnd = lastAEnd;
    int blockAStart = lastAEnd, blockAEnd = m;
    int blockBStart = m, blockBEnd = std::min(m + blockSize, bEnd);
    for (int block = blockAStart, tag = buffer1; block < blockAEnd; block += blockSize, ++tag)
        SwapElements(a[block], a[tag]);

    int minA = blockAStart;
    int indexA = buffer1;
    while (blockAStart < blockAEnd) {
        if ((lastBEnd > lastBStart && !less(a[lastBEnd - 1], a[indexA])) || blockBEnd == blockBStart) {
            // Drop the smallest A block behind the previous B values that come before it.
            const int bSplit = LowerBound(a, lastBStart, lastBEnd, a[indexA], less);
            const int bRemaining = lastBEnd - bSplit;
            if (minA != blockAStart)
                SwapBlocks(a, blockAStart, minA, blockSize);
            SwapElements(a[blockAStart], a[indexA++]);
            MergeLocal(a, lastAStart, lastAEnd, bSplit, buffer2, cache, cacheSize, less);
            Rotate(a, bSplit, blockAStart, blockAStart + blockSize, cache, cacheSize);
            lastAStart = blockAStart - bRemaining;
            lastAEnd = lastAStart + blockSize;
            lastBStart = lastAEnd;
            lastBEnd = lastAEnd + bRemaining;
            blockAStart += blockSize;
            minA = blockAStart;
            for (int find = minA + blockSize; find < blockAEnd; find += blockSize)
                if (less(a[find], a[minA]))
                    minA = find;
        } else if (blockBEnd - blockBStart < blockSize) {
            // The uneven last B block goes before the remaining A blocks.
            const int length = blockBEnd - blockBStart;
            Rotate(a, blockAStart, blockBStart, blockBEnd, cache, cacheSize);
            lastBStart = blockAStart;
            lastBEnd = blockAStart + length;
            blockAStart += length;
            blockAEnd += length;
            minA += length;
            blockBEnd = blockBStart = blockAEnd;
        } else {
            // Roll the leftmost A block past the next B block.
            SwapBlocks(a, blockAStart, blockBStart, blockSize);
            lastBStart = blockAStart;
            lastBEnd = blockAStart + blockSize;
            if (minA == blockAStart)
                minA = blockAEnd;
            blockAStart += blockSize;
            blockAEnd += blockSize;
            blockBStart += blockSize;
            blockBEnd = std::min(blockBEnd + blockSize, bEnd);
        }
    }
    MergeLocal(a, lastAStart, lastAEnd, bEnd, buffer2, cache, cacheSize, less);

    if (blockSize > cacheSize)
        InsertionSort(a, buffer2, buffer2 + blockSize, less);
    if (fromA)
        RedistributeForward(a, s, s + needed, e, cache, cacheSize, less);
    else
        RedistributeBackward(a, s, bEnd, e, cache, cacheSize, less);
    return true;
}

// Merges the sorted runs [s, m) and [m, e) in place.
template <typename T, typename Less>
void Merge(T* a, int s, int m, int e, T* cache, int cacheSize, Less less)
{
    for (;;) {
        if (s == m || m == e || !less(a[m], a[m - 1]))
            return;
        if (less(a[e - 1], a[s])) {
            Rotate(a, s, m, e, cache, cacheSize);
            return;
        }
        const int left = m - s, right = e - m;
        if (left <= cacheSize) {
            MergeLeftCached(a, s, m, e, cache, less);
            return;
        }
        if (right <= cacheSize) {
            MergeRightCached(a, s, m, e, cache, less);
            return;
        }
        if (BlockMerge(a, s, m, e, cache, cacheSize, less))
            return;
        // Split both runs at one value so that everything before the cuts stays before everything
        // after them, equal elements of the left run first; then merge the two halves.
        int cutLeft, cutRight;
        if (left >= right) {
            cutLeft = s + left / 2;
            cutRight = LowerBound(a, m, e, a[cutLeft], less);
        } else {
            cutRight = m + right / 2;
            cutLeft = UpperBound(a, s, m, a[cutRight], less);
        }
        Rotate(a, cutLeft, m, cutRight, cache, cacheSize);
        const int mid = cutLeft + (cutRight - m);
        // Recurse into the smaller half and loop on the larger one.
        if (mid - s < e - mid) {
            Merge(a, s, cutLeft, mid, cache, cacheSize, less);
            s = mid;
            m = cutRight;
        } else {
            Merge(a, mid, cutRight, e, cache, cacheSize, less);
            e = mid;
            m = cutLeft;
        }
    }
}

// Sorts count elements stably by less, using cacheSize elements of cache as scratch (at least 1).
template <typename T, typename Less>
void BlockMergeSort(T* a, int count, T* cache, int cacheSize, Less less)
{
    if (a == nullptr || count < 2)
        return;
    if (count < 8) {
        InsertionSort(a, 0, count, less);
        return;
    }
    // Groups of 4 to 7 elements: the largest power of two of groups not above count / 4; group
    // boundaries are i * count / groups, so the remainder is spread evenly.
    int groups = 1;
    while (groups * 2 <= count / 4)
        groups *= 2;
    const auto boundary = [count](int i, int parts) {
        return static_cast<int>(static_cast<long long>(i) * count / parts);
    };
    for (int i = 0; i < groups; ++i)
        InsertionSort(a, boundary(i, groups), boundary(i + 1, groups), less);
    for (int runs = groups; runs > 1; runs /= 2)
        for (int i = 0; i < runs; i += 2)
            Merge(a, boundary(i, runs), boundary(i + 1, runs), boundary(i + 2, runs), cache, cacheSize, less);
}

} // namespace Tessik::Audio::MIDI::Detail
