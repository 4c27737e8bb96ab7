#include "render/lod_terrain_draw.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/lod_geometry_budget.h"
#include "geometry/lod_pick.h"
#include "geometry/lod_terrain.h"
#include "geometry/lod_tile_geometry_cache.h"
#include "geometry/lod_tile_loader.h"
#include "geometry/lod_tile_mesh.h"
#include "geometry/lod_tile_neighbours.h"
#include "model/lod_memory_shares.h"
#include "model/messages.h"
#include "render/frame.h"
#include "render/lod_tile_buffers.h"

namespace {

// A 1000 x 1000 view draws at most this many triangles; larger images in proportion.
constexpr double kTrianglesPerMegapixel = 2e6;
// The arrays a built triangle takes with their growth, and their copy in the buffers.
constexpr double kBytesPerTriangle = 80;

LodView viewOf(const ViewerContext& ctx, int viewportHeight) {
    LodView view;
    view.eyeX = ctx.sceneOriginX + ctx.camera.x;
    view.eyeY = ctx.sceneOriginY + ctx.camera.y;
    view.eyeZ = ctx.camera.z;
    view.viewportHeight = std::max(viewportHeight, 1);
    view.fovY = 60.0 * M_PI / 180.0;  // the frame's perspective
    view.maxPixelError = ctx.lod.maxPixelError;
    float look[3];
    computeLookVector(ctx.camera.heading, ctx.camera.pitch, look);
    view.lookX = look[0], view.lookY = look[1], view.lookZ = look[2];
    view.aspect = ctx.view.windowHeight > 0 ? static_cast<double>(ctx.view.windowWidth) / ctx.view.windowHeight : 1;
    view.farDistance = farPlane(ctx);
    const double pixels = view.viewportHeight * view.viewportHeight * view.aspect;
    const double byPixels = kTrianglesPerMegapixel * std::max(1.0, pixels / 1e6);
    // Geometry takes its share of the memory bound, and no more than the memory available spares.
    const double byMemory = static_cast<double>(lodGeometryBudget(ctx.lod)) / kBytesPerTriangle;
    view.triangleBudget = static_cast<int64_t>(std::max(1.0, std::min(byPixels, byMemory)));
    return view;
}

// Heights are drawn stretched above lowestZ: so are boxes and errors.
TileInfo stretched(TileInfo info, double stretch, double low) {
    info.geometricError *= std::fabs(stretch);
    info.minZ = low + stretch * (info.minZ - low);
    info.maxZ = low + stretch * (info.maxZ - low);
    if (info.minZ > info.maxZ) std::swap(info.minZ, info.maxZ);
    return info;
}

// A tile whose own or children's samples cannot be read is not split: what
// cannot be read is left out of the drawing.
bool infoUnreadable(const LodTerrain& terrain, TileKey key) {
    if (terrain.unreadable.count(key)) return true;
    for (const TileKey& child : tileChildren(terrain.raster.layout, key))
        if (terrain.unreadable.count(child)) return true;
    return false;
}

void takeLoaded(LodTerrain& terrain) {
    if (!terrain.loader) return;
    for (TileArrival& arrival : takeArrivals(*terrain.loader)) {
        for (KeyedSamples& s : arrival.samples) keepTile(*terrain.cache, terrain.source, s.first, std::move(s.second));
        for (const TileKey& key : arrival.unreadable) terrain.unreadable.insert(key);
        if (arrival.hasInfo) terrain.infos[arrival.key] = arrival.info;
    }
}

// Tiles built and uploaded in one frame at most, when not waiting for tiles:
// a view that changes many at once (a jump, a turn) spreads them over a few
// frames, the coarser ones first, a stand-in drawing meanwhile.
constexpr size_t kTileBuildsPerFrame = 12;

double eyeLevelDistance(const LodRaster& raster, TileKey key, const LodView& view) {
    TileInfo level;  // at the eye's height: the distance across the ground
    level.minZ = level.maxZ = view.eyeZ;
    return tileDistance(raster, key, level, view);
}

// Coarsest first, then nearest: the order tiles are asked for and built in.
void sortByUrgency(const LodRaster& raster, const LodView& view, std::vector<TileKey>& keys) {
    std::vector<std::pair<double, TileKey>> ranked;
    for (const TileKey& key : keys) ranked.emplace_back(eyeLevelDistance(raster, key, view), key);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.second.level != b.second.level) return a.second.level > b.second.level;
        return a.first < b.first;
    });
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = ranked[i].second;
}

// Asks the loader for what the chosen tiles lack, coarsest first, then nearest.
void askForTiles(LodTerrain& terrain, const std::vector<TileKey>& chosen,
                 const std::unordered_set<TileKey, TileKeyHash>& unknown, const LodView& view) {
    const LodRaster& raster = terrain.raster.layout;
    TileCache& cache = *terrain.cache;
    struct Wanted {
        double distance;
        TileRequest request;
    };
    std::vector<Wanted> wanted;
    for (const TileKey& key : chosen) {
        const bool info = unknown.count(key) > 0;
        if (!info && (holdsTile(cache, terrain.source, key) || terrain.unreadable.count(key))) continue;
        Wanted w;
        w.request.key = key;
        w.request.info = info;
        std::vector<TileKey> needed{key};
        if (info) for (const TileKey& child : tileChildren(raster, key)) needed.push_back(child);
        for (const TileKey& k : needed)
            if (std::shared_ptr<const TileSamples> held = findTile(cache, terrain.source, k))
                w.request.held.emplace_back(k, std::move(held));
        w.distance = eyeLevelDistance(raster, key, view);
        wanted.push_back(std::move(w));
    }
    std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) {
        if (a.request.key.level != b.request.key.level) return a.request.key.level > b.request.key.level;
        return a.distance < b.distance;
    });
    std::vector<TileRequest> requests;
    for (Wanted& w : wanted) requests.push_back(std::move(w.request));
    wantTiles(*terrain.loader, std::move(requests));
}

// The tiles drawn while not waiting: each chosen tile, or its finest
// ancestor whose samples are here and whose surface is built or among the
// few this frame builds. Sets geometryBehind when some wait for a later frame.
std::vector<TileKey> drawableTiles(LodTerrain& terrain, const std::vector<TileKey>& chosen, const LodView& view) {
    const LodRaster& raster = terrain.raster.layout;
    const TileKey root{rootLevel(raster), 0, 0};
    std::unordered_set<TileKey, TileKeyHash> deferred;
    std::vector<TileKey> drawn;
    for (;;) {
        drawn = standInTiles(raster, chosen, [&](TileKey key) {
            return (holdsTile(*terrain.cache, terrain.source, key) || terrain.unreadable.count(key) > 0) &&
                   !deferred.count(key);
        });
        std::vector<TileKey> fresh;
        for (const TileKey& key : drawn)
            if (!terrain.unreadable.count(key) && !holdsTileGeometry(*terrain.tileGeometry, terrain.geometryOwner, key))
                fresh.push_back(key);
        if (fresh.size() <= kTileBuildsPerFrame) break;
        sortByUrgency(raster, view, fresh);
        const size_t before = deferred.size();
        for (size_t i = kTileBuildsPerFrame; i < fresh.size(); ++i)
            if (!(fresh[i] == root)) deferred.insert(fresh[i]);
        if (deferred.size() == before) break;
    }
    terrain.geometryBehind = !deferred.empty();
    return drawn;
}

}  // namespace

LodTileGeometryCache& lodTileGeometryOf(ViewerContext& ctx, LodTerrain& raster) {
    if (!ctx.lod.tileGeometry) ctx.lod.tileGeometry = std::make_shared<LodTileGeometryCache>();
    if (raster.tileGeometry != ctx.lod.tileGeometry) {
        if (raster.tileGeometry) dropTileGeometryOwner(*raster.tileGeometry, raster.geometryOwner);
        raster.tileGeometry = ctx.lod.tileGeometry;
        raster.geometryOwner = addTileGeometryOwner(*raster.tileGeometry);
    }
    return *raster.tileGeometry;
}

size_t lodTileGeometryBound(const LodSettings& lod) { return lodGeometryBudget(lod); }

std::shared_ptr<TileCache> lodTileCache(ViewerContext& ctx) {
    if (!ctx.lod.tiles) {
        ctx.lod.tiles = std::make_shared<TileCache>();
        fitTileCache(*ctx.lod.tiles, lodTilesAndGeometryBytes(ctx.lod));
    }
    return ctx.lod.tiles;
}

bool drawsThroughLod(ViewerContext& ctx, GridLayer& grid) {
    if (!ctx.lod.enabled || !grid.lod || grid.path.empty()) return false;
    if (!grid.lodTerrain) {
        grid.lodTerrain = std::make_shared<LodTerrain>();
        // A raster the tree cannot read keeps its window drawing.
        openLodTerrain(grid.path, lodTileCache(ctx), *grid.lodTerrain);
        if (ctx.lod.streaming) startLodLoading(*grid.lodTerrain);
    }
    return grid.lodTerrain->readable;
}

namespace {

// The tiles a view draws, chosen from what the tree knows (waiting: from
// every tile's info, read now; else from what has arrived, asking the loader
// for the rest and drawing stand-ins meanwhile).
struct LodChoice {
    LodView view;
    bool wait = true;
    std::vector<TileKey> drawn;
};

LodChoice selectLodTiles(ViewerContext& ctx, LodTerrain& terrain, int viewportHeight, bool waitForTiles) {
    const LodRaster& raster = terrain.raster.layout;
    LodChoice choice;
    choice.wait = waitForTiles || !terrain.loader;
    const bool wait = choice.wait;
    const double stretch = ctx.view.exaggeration, low = ctx.view.lowestZ;
    std::unordered_set<TileKey, TileKeyHash> unknown;
    auto infoOf = [&](TileKey key) {
        TileInfo info;
        if (wait) {
            if (!lodTileInfo(terrain, key, info)) return TileInfo{};
        } else {
            const auto known = terrain.infos.find(key);
            if (known == terrain.infos.end()) {
                if (infoUnreadable(terrain, key)) return TileInfo{};
                unknown.insert(key);
                info.known = false;
                return info;
            }
            info = known->second;
        }
        return stretched(info, stretch, low);
    };
    choice.view = viewOf(ctx, viewportHeight);
    const LodView& view = choice.view;
    TileBudgetUse use;
    const std::vector<TileKey> chosen = selectTiles(raster, view, infoOf, &use);
    // Once per image size: an enlarged screenshot coarsens anew.
    if (use.overBudget && terrain.budgetNotedFor != view.viewportHeight) {
        terrain.budgetNotedFor = view.viewportHeight;
        emitMessage(MessageKind::Note,
                    "lod: a view of %s needs more than %lld triangles: drawn coarser there, up to %.3g pixels off\n",
                    terrain.raster.path.c_str(), static_cast<long long>(view.triangleBudget), use.pixelErrorLeft);
    }
    if (!wait) {
        // The root stands in for anything: keep it at hand.
        lodTileSamples(terrain, {rootLevel(raster), 0, 0});
        askForTiles(terrain, chosen, unknown, view);
    }
    choice.drawn = wait ? chosen : drawableTiles(terrain, chosen, view);
    if (wait) terrain.geometryBehind = false;
    return choice;
}

// The drawn tiles with their samples and what each tile's vertices depend on
// besides (its variant), and how to build one.
struct LodTileJob {
    GridLayer& grid;
    LodTerrain& terrain;
    LodTileGeometryCache& built;
    std::vector<LodTileDraw> tiles;
    std::unordered_map<TileKey, size_t, TileKeyHash> at;
    std::vector<LodTileSurroundings> around;
    // The finer tiles along each tile's edges whose facing samples hold no-data.
    std::vector<std::vector<LodTileDraw>> finerBare;
    std::vector<uint64_t> finerLook;

    LodTileVariant variantOf(size_t i) const {
        return LodTileVariant{around[i].sameLevelAround, around[i].skirtDepth, around[i].coarserLook, finerLook[i]};
    }
    void drawnAround(TileKey key, std::vector<LodTileDraw>& into) const {
        for (int n = 0; n < 8; ++n) {
            const auto found = at.find(lodNeighbour(key, n));
            if (found != at.end() && tiles[found->second].samples) into.push_back(tiles[found->second]);
        }
    }
    const LodTileGeometry* build(size_t i) {
        std::vector<LodTileDraw> sameLevel, coarser;
        drawnAround(tiles[i].key, sameLevel);
        for (const TileKey& across : around[i].coarserAcross) {
            if (across.level < 0) continue;
            coarser.push_back(tiles[at.at(across)]);
            drawnAround(across, coarser);
        }
        const GridGeometry g = lodTileGeometry(terrain.raster.layout, tiles[i], sameLevel, around[i].skirtDepth,
                                               grid.style, grid.color, grid.xll, grid.yll, coarser, finerBare[i]);
        return &keepTileGeometry(built, terrain.geometryOwner, tiles[i].key, variantOf(i), uploadLodTile(g));
    }
};

void prepareLodTileJob(LodTileJob& job, const std::vector<TileKey>& drawn) {
    LodTerrain& terrain = job.terrain;
    const LodRaster& raster = terrain.raster.layout;
    // Every tile drawn is used: the cache keeps them longest.
    for (const TileKey& key : drawn) {
        job.at[key] = job.tiles.size();
        job.tiles.push_back({key, lodTileSamples(terrain, key)});
    }
    job.around = lodTileSurroundings(
        raster, drawn, [&](TileKey key) { return job.tiles[job.at.at(key)].samples != nullptr; },
        [&](TileKey key) {
            // A tile drawn before its error is known: its parent's, known since it was split, is larger.
            auto known = terrain.infos.find(key);
            if (known == terrain.infos.end()) known = terrain.infos.find(tileParent(raster, key));
            return known != terrain.infos.end() ? known->second.geometricError : 0.0;
        });
    job.finerBare.resize(job.tiles.size());
    job.finerLook.assign(job.tiles.size(), 0);
    for (size_t i = 0; i < job.tiles.size(); ++i)
        for (const TileKey& key : job.around[i].finerAcross) {
            const LodTileDraw& f = job.tiles[job.at.at(key)];
            if (!f.samples || !facingEdgeHasNoData(raster, key, *f.samples, job.tiles[i].key)) continue;
            job.finerBare[i].push_back(f);
            job.finerLook[i] = job.finerLook[i] * 0x100000001B3ull + TileKeyHash{}(key) + 1;
        }
}

// Each drawn tile's geometry, built now or kept from before. Tiles never
// built first; then, within the frame's share, tiles built beside other
// neighbours only (drawn meanwhile as they were built).
std::vector<const LodTileGeometry*> buildLodTiles(LodTileJob& job, bool wait) {
    LodTerrain& terrain = job.terrain;
    std::vector<const LodTileGeometry*> drawnGeometry(job.tiles.size(), nullptr);
    std::vector<size_t> otherVariant;
    size_t builds = 0;
    for (size_t i = 0; i < job.tiles.size(); ++i) {
        if (!job.tiles[i].samples) continue;
        const TileKey key = job.tiles[i].key;
        drawnGeometry[i] = findTileGeometry(job.built, terrain.geometryOwner, key, job.variantOf(i));
        if (drawnGeometry[i]) continue;
        drawnGeometry[i] = findAnyTileGeometry(job.built, terrain.geometryOwner, key);
        if (drawnGeometry[i])
            otherVariant.push_back(i);
        else
            drawnGeometry[i] = job.build(i), ++builds;
    }
    for (size_t i : otherVariant) {
        if (wait || builds < kTileBuildsPerFrame)
            drawnGeometry[i] = job.build(i), ++builds;
        else
            terrain.geometryBehind = true;
    }
    return drawnGeometry;
}

// Hands the drawn tiles' buffers to the grid and settles the caches.
float installLodGrid(ViewerContext& ctx, GridLayer& grid, LodTileGeometryCache& built, const LodChoice& choice,
                     const std::vector<const LodTileGeometry*>& drawnGeometry, bool force) {
    LodTerrain& terrain = *grid.lodTerrain;
    std::vector<std::shared_ptr<const LodTileBuffers>> buffers;
    int64_t triangles = 0;
    for (const LodTileGeometry* g : drawnGeometry)
        if (g && g->buffers) {
            buffers.push_back(g->buffers);
            triangles += g->buffers->triangleIndexCount / 3;
        }
    terrain.drawn = choice.drawn;
    terrain.drawnTriangles = triangles;
    const double stretch = ctx.view.exaggeration, low = ctx.view.lowestZ;
    const LodView& view = choice.view;
    double ground = 0;
    grid.lodSkirtsHidden = stretch > 0 && lodGroundHeight(terrain, view.eyeX, view.eyeY, 0, 0, ground) &&
                           view.eyeZ < low + stretch * (ground - low);
    const float top = installLodTiles(ctx, grid, std::move(buffers), terrain.raster.layout, force);
    fitTileGeometry(built, lodTileGeometryBound(ctx.lod));
    terrain.geometryBytes = tileGeometryBytes(built, terrain.geometryOwner);
    return top;
}

}  // namespace

float buildLodGridGeometry(ViewerContext& ctx, GridLayer& grid, int viewportHeight, bool force, bool waitForTiles) {
    LodTerrain& terrain = *grid.lodTerrain;
    LodTileGeometryCache& built = lodTileGeometryOf(ctx, terrain);
    setTileGeometryLook(built, terrain.geometryOwner, lodTileLook(grid.style, grid.color));
    takeLoaded(terrain);
    terrain.cache->besides[terrain.source] = tileGeometryBytes(built, terrain.geometryOwner) +
                                             (terrain.loader ? tileLoaderBytes(*terrain.loader) : 0);
    fitTileCache(*terrain.cache, lodTilesAndGeometryBytes(ctx.lod));
    const LodChoice choice = selectLodTiles(ctx, terrain, viewportHeight, waitForTiles);
    LodTileJob job{grid, terrain, built, {}, {}, {}, {}, {}};
    prepareLodTileJob(job, choice.drawn);
    return installLodGrid(ctx, grid, built, choice, buildLodTiles(job, choice.wait), force);
}

void refreshLodTerrain(ViewerContext& ctx, int viewportHeight, bool waitForTiles) {
    if (!ctx.lod.enabled) return;
    size_t tiles = 0;
    long long triangles = 0;
    bool any = false;
    for (GridLayer& grid : ctx.layers.grids) {
        if (!drawsThroughLod(ctx, grid)) continue;
        buildLodGridGeometry(ctx, grid, viewportHeight, false, waitForTiles);
        tiles += grid.lodTerrain->drawn.size();
        triangles += grid.lodTerrain->drawnTriangles;
        any = true;
    }
    if (any && ctx.lod.noteFrames) emitMessage(MessageKind::Note, "lod: %zu tiles, %lld triangles\n", tiles, triangles);
}

bool lodTilesPending(ViewerContext& ctx) {
    for (GridLayer& grid : ctx.layers.grids)
        if (grid.lodTerrain && ((grid.lodTerrain->loader && tilesPending(*grid.lodTerrain->loader)) ||
                                grid.lodTerrain->geometryBehind))
            return true;
    return false;
}

bool lodTilesArrived(ViewerContext& ctx) {
    for (GridLayer& grid : ctx.layers.grids)
        if (grid.lodTerrain && ((grid.lodTerrain->loader && tilesArrived(*grid.lodTerrain->loader)) ||
                                grid.lodTerrain->geometryBehind))
            return true;
    return false;
}
