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
