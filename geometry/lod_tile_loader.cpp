/*
 * Reads tiles on a worker thread for the drawing thread. wantTiles replaces the queue of requests;
 * the worker takes one request at a time, reads it with the lock released, and appends the result
 * to arrived. takeArrivals hands the results over, clears the byte count and wakes the worker. The
 * worker waits while the untaken arrivals reach arrivedCap, which bounds their memory. loader.lock
 * guards wanted, arrived, reading, arrivedBytes and stopping.
 */
#include "geometry/lod_tile_loader.h"

#include <utility>

namespace {

size_t arrivalBytes(const TileArrival& arrival) {
    size_t bytes = sizeof(TileArrival);
    // Counts only samples the worker read; samples the request held are not in the arrival.
    for (const KeyedSamples& s : arrival.samples) bytes += sizeof(KeyedSamples) + tileSampleBytes(*s.second);
    return bytes;
}

// Reads what one request needs, taking what the drawing thread holds.
TileArrival serve(const TiledRaster& raster, bool opened, const TileRequest& request) {
    TileArrival arrival;
    arrival.key = request.key;
    // Prefers samples the drawing thread already holds. Otherwise it reads them, noting the key as
    // unreadable when reading fails or the raster never opened.
    auto samplesOf = [&](TileKey key) -> std::shared_ptr<const TileSamples> {
        for (const KeyedSamples& held : request.held)
            if (held.first == key && held.second) return held.second;
        auto read = std::make_shared<TileSamples>();
        if (!opened || !readTileSamples(raster, key, *read)) {
            arrival.unreadable.push_back(key);
            return nullptr;
        }
        arrival.samples.emplace_back(key, read);
        return read;
    };
    const std::shared_ptr<const TileSamples> own = samplesOf(request.key);
    // Without the tile's own samples, or when no info was asked, the arrival carries only what was
    // read.
    if (!own || !request.info) return arrival;
    std::vector<KeyedSamples> children;
    for (const TileKey& child : tileChildren(raster.layout, request.key)) {
        children.emplace_back(child, samplesOf(child));
        // One unreadable child ends the request without info, and hasInfo stays false.
        if (!children.back().second) return arrival;
    }
    arrival.info = tileInfoOf(raster.layout, request.key, *own, children);
    arrival.hasInfo = true;
    return arrival;
}

void work(TileLoader& loader) {
    TiledRaster raster;
    // The raster is opened on this thread. A failed open makes every request come back unreadable.
    const bool opened = openTiledRaster(loader.path, raster);
    std::unique_lock<std::mutex> held(loader.lock);
    for (;;) {
        // Besides stopping, the worker wakes only for a request while there is room below the cap.
        loader.wake.wait(held, [&] {
            return loader.stopping || (!loader.wanted.empty() && loader.arrivedBytes < loader.arrivedCap);
        });
        // Stopping is checked before the queue, so requests still waiting are dropped.
        if (loader.stopping) break;
        const TileRequest request = std::move(loader.wanted.front());
        loader.wanted.pop_front();
        // reading lets tilesPending count a request in flight while the lock is released.
        loader.reading = true;
        held.unlock();
        TileArrival arrival = serve(raster, opened, request);
        held.lock();
        loader.reading = false;
        // One arrival may carry the total past the cap; the cap is checked only before a read
        // starts.
        loader.arrivedBytes += arrivalBytes(arrival);
        loader.arrived.push_back(std::move(arrival));
    }
    held.unlock();
    // The dataset closes on this thread, which opened it.
    raster = TiledRaster{};
}

}  // namespace

std::unique_ptr<TileLoader> startTileLoader(const std::string& path) {
    auto loader = std::make_unique<TileLoader>();
    loader->path = path;
    // The loader sits on the heap, so the reference the worker keeps stays valid after the
    // unique_ptr is returned.
    loader->worker = std::thread(work, std::ref(*loader));
    return loader;
}

TileLoader::~TileLoader() {
    {
        std::lock_guard<std::mutex> held(lock);
        // Setting stopping under the lock keeps the worker from missing it between its check and
        // its wait.
        stopping = true;
    }
    wake.notify_all();
    // join waits for a read in progress to finish.
    if (worker.joinable()) worker.join();
}

void wantTiles(TileLoader& loader, std::vector<TileRequest> requests) {
    {
        std::lock_guard<std::mutex> held(loader.lock);
        // The new requests replace any still waiting, so only the latest ones are read.
        loader.wanted.assign(std::make_move_iterator(requests.begin()), std::make_move_iterator(requests.end()));
    }
    loader.wake.notify_all();
}

std::vector<TileArrival> takeArrivals(TileLoader& loader) {
    std::vector<TileArrival> taken;
    {
        std::lock_guard<std::mutex> held(loader.lock);
        taken.swap(loader.arrived);
        loader.arrivedBytes = 0;
    }
    loader.wake.notify_all();  // room again
    return taken;
}

bool tilesPending(TileLoader& loader) {
    std::lock_guard<std::mutex> held(loader.lock);
    // Pending covers queued requests, a read in flight and arrivals not yet taken.
    return !loader.wanted.empty() || loader.reading || !loader.arrived.empty();
}

bool tilesArrived(TileLoader& loader) {
    std::lock_guard<std::mutex> held(loader.lock);
    return !loader.arrived.empty();
}

size_t tileLoaderBytes(TileLoader& loader) {
    std::lock_guard<std::mutex> held(loader.lock);
    size_t bytes = loader.arrivedBytes + sizeof(TileLoader);
    // Adds each waiting request and its held-sample pairs; the samples those pairs point to are
    // not counted.
    for (const TileRequest& r : loader.wanted) bytes += sizeof(TileRequest) + r.held.size() * sizeof(KeyedSamples);
    return bytes;
}
