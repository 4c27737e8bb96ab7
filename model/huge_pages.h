// A hint for large fresh arrays: first-touch page faults, one per 4 KiB page,
// cost more than filling them (the more so under virtualisation); transparent
// huge pages cut them 512-fold. No memory or content changes hands.
#pragma once

#include <cstddef>

void adviseHugePages(const void* data, size_t bytes);

#include <vector>

// Room for count values in a vector about to be filled, the hint given
// before anything touches the new memory (a vector large enough already
// keeps its pages).
template <class T>
void reserveHugePages(std::vector<T>& values, size_t count) {
    if (values.capacity() >= count) return;
    std::vector<T> fresh;
    fresh.reserve(count);
    adviseHugePages(fresh.data(), count * sizeof(T));
    fresh.assign(values.begin(), values.end());
    values.swap(fresh);
}
