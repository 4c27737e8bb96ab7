// A store of values kept least recently used first out, counted in bytes:
// the one byte accounting of every cache of tiles (samples read, geometry
// built). Each value is found by its key and takes the bytes it was kept
// with; what goes when the cache is over its bound, and what must stay, is
// the caller's word (lruEvict). Not locked: its owner serialises the calls.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

template <class Key, class Value, class Hash>
struct ByteLru {
    struct Entry {
        Key key;
        Value value;
        size_t bytes = 0;
    };
    using Place = typename std::list<Entry>::iterator;
    std::list<Entry> recent;  // the most recently used first
    std::unordered_map<Key, Place, Hash> index;
    size_t bytes = 0;  // held by every entry
};

// The entry of that key, marked used; null when not held.
template <class K, class V, class H>
typename ByteLru<K, V, H>::Entry* lruUse(ByteLru<K, V, H>& lru, const K& key) {
    const auto found = lru.index.find(key);
    if (found == lru.index.end()) return nullptr;
    lru.recent.splice(lru.recent.begin(), lru.recent, found->second);
    return &*found->second;
}

// True when the key is held; nothing is marked used.
template <class K, class V, class H>
bool lruHolds(const ByteLru<K, V, H>& lru, const K& key) {
    return lru.index.count(key) > 0;
}

// Forgets one entry; returns the one after it (the next older).
template <class K, class V, class H>
typename ByteLru<K, V, H>::Place lruDrop(ByteLru<K, V, H>& lru, typename ByteLru<K, V, H>::Place at) {
    lru.bytes -= at->bytes;
    lru.index.erase(at->key);
    return lru.recent.erase(at);
}

// Keeps a value as the most recently used, in place of one under the same key.
template <class K, class V, class H>
typename ByteLru<K, V, H>::Entry& lruKeep(ByteLru<K, V, H>& lru, const K& key, V value, size_t bytes) {
    const auto old = lru.index.find(key);
    if (old != lru.index.end()) lruDrop(lru, old->second);
    lru.recent.push_front({key, std::move(value), bytes});
    lru.index[key] = lru.recent.begin();
    lru.bytes += bytes;
    return lru.recent.front();
}

// Forgets every entry for which drop(entry) holds, calling gone(entry) first.
template <class K, class V, class H, class Drop, class Gone>
void lruDropIf(ByteLru<K, V, H>& lru, Drop drop, Gone gone) {
    for (auto at = lru.recent.begin(); at != lru.recent.end();)
        if (drop(*at)) {
            gone(*at);
            at = lruDrop(lru, at);
        } else {
            ++at;
        }
}

// Forgets the least recently used entries until at most byteBound is held,
// passing over those for which stays(entry) holds (they stay, even over the
// bound); gone(entry) is called before each goes.
template <class K, class V, class H, class Stays, class Gone>
void lruEvict(ByteLru<K, V, H>& lru, size_t byteBound, Stays stays, Gone gone) {
    for (auto at = lru.recent.end(); lru.bytes > byteBound && at != lru.recent.begin();) {
        --at;
        if (stays(*at)) continue;
        gone(*at);
        at = lruDrop(lru, at);
    }
}
