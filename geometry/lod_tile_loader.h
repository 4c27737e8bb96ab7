// Tiles of one level-of-detail raster read on a worker thread, so that the
// viewer's frames never wait for the disk. The worker opens the raster itself
// (a GDAL dataset is one thread's), reads what the drawing thread wants in
// the order it wants it, and hands the results over under a lock; the
// drawing thread puts them in the tile cache.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "geometry/lod_terrain.h"

struct TileRequest {
    TileKey key;
    bool info = false;  // also the tile's error and height range (reads its children)
    std::vector<KeyedSamples> held;  // samples the drawing thread has already: not read again
};

struct TileArrival {
    TileKey key;
    bool hasInfo = false;
    TileInfo info;
    std::vector<KeyedSamples> samples;  // read for the request
    std::vector<TileKey> unreadable;    // tiles that could not be read
};

struct TileLoader {
    std::string path;
    size_t arrivedCap = size_t{8} << 20;  // the worker pauses while this much waits to be taken
    std::mutex lock;
    std::condition_variable wake;
    std::deque<TileRequest> wanted;  // the next first
    std::vector<TileArrival> arrived;
    size_t arrivedBytes = 0;
    bool reading = false;  // a request is being read
    bool stopping = false;
    std::thread worker;

    ~TileLoader();  // stops the worker after the request it reads, and joins it
};

std::unique_ptr<TileLoader> startTileLoader(const std::string& path);

// Replaces what the worker has still to read: requests no longer wanted are dropped.
void wantTiles(TileLoader& loader, std::vector<TileRequest> requests);

// What arrived since the last call, in arrival order.
std::vector<TileArrival> takeArrivals(TileLoader& loader);

// Requests waiting or being read, or arrivals not yet taken.
bool tilesPending(TileLoader& loader);
// Arrivals not yet taken.
bool tilesArrived(TileLoader& loader);

// Bytes the loader holds: arrivals not yet taken and the requests' own.
size_t tileLoaderBytes(TileLoader& loader);
