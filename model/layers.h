// Layer records: one plain value type per kind of scene entry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/gl_object.h"  // the records own their GL objects: move-only
#include "model/no_data.h"  // every user of the records tests their cells
#include "model/colour_ramp.h"
#include "model/raster_placement.h"

// A grid's level-of-detail tiles (geometry/lod_terrain.h); null without lod.
struct LodTerrain;
// Water drawn on the tiles of a lod grid (geometry/lod_water.h); null otherwise.
struct LodWater;
// The result file of a mesh_result line (model/mesh_result_layer.h).
struct MeshResultSource;
// One lod tile's own GL buffers (model/lod_tile_buffers.h).
struct LodTileBuffers;

// Raster cell values. Shared between the records and plain values that hold
// one raster (a stacked grid's base, a worker's cells): a write through one
// is seen through the others, and the array lives while any of them does.
// The records themselves are move-only: each GL object has one holder.
using FloatArray = std::shared_ptr<float[]>;

using Color = std::array<float, 3>;

struct Point3 {
    double x = 0, y = 0, z = 0;
};

struct MeshNode {
    double x = 0, y = 0, z = 0;
    int32_t marker = 0;
};

struct MeshTriangle {
    int32_t n[3] = {0, 0, 0};
};

struct MeshEdge {
    int32_t n[2] = {0, 0};
    int32_t marker = 0;
};

// How a layer's colour-by-value range is found.
enum class StyleRange { Fixed, Auto, Series };

// The opt-in style of a layer (scene keywords ramp, label, mode, arrows).
// Without a ramp the layer keeps its flat colour; the ramp table itself is
// filled at start-up, once the range is known.
struct LayerStyle {
    bool hasRamp = false;
    std::string rampName;   // a built-in ramp, or
    std::string rampFile;   // a colour file (gdaldem color-relief format)
    StyleRange range = StyleRange::Auto;
    double min = 0, max = 0;  // the range in use once resolved
    int lineNumber = 0;       // of the ramp line, for messages and the order of legends
    ColourRamp ramp;          // valid once rampReady
    bool rampReady = false;
    std::string label;
    int startMode = -1;       // -1: the layer kind's usual start mode
    double arrowScale = 0;    // vector fields: 0 plain segments, > 0 scaled with heads
};

struct GridLayer {
    std::string path;
    std::string name;
    int32_t height = 0;
    int32_t width = 0;
    double xll = 0;
    double yll = 0;
    double cellSize = 0;
    double noData = 0;
    Color color = {0, 0, 0};
    int32_t vertexCount = 0;
    int32_t triangleIndexCount = 0;
    int32_t quadIndexCount = 0;
    bool add = false;
    // An "add" grid's cells below this are not drawn (a depth raster that
    // writes 0 for dry cells needs one above 0).
    double addThreshold = 0.0;
    FloatArray values;
    // The values a ramp colours when they differ from the drawn heights: an
    // "add" grid keeps its own (unstacked) values here. Null: colour values.
    FloatArray colourValues;
    LayerStyle style;
    GLBuffer vertexBuffer;
    GLBuffer rowLineIndexBuffer;
    GLBuffer columnLineIndexBuffer;
    GLBuffer triangleIndexBuffer;
    GLBuffer quadIndexBuffer;
    GLBuffer normalBuffer;
    GLBuffer colorBuffer;
    // Ramp-coloured grids: each vertex's place on the ramp and the ramp's
    // colours as a 1-D texture, so lit faces take the colour of the value
    // at every pixel (empty: the grid has no ramp).
    GLBuffer rampCoordinateBuffer;
    GLTexture rampTexture;
    int32_t displayMode = 1;
    bool showPoints = true;
    bool showRowLines = false;
    bool showColumnLines = false;
    bool showTriangles = false;
    bool showQuads = false;
    std::vector<int32_t> rowLineLengths;
    std::vector<int32_t> columnLineLengths;
    // What the last build made: its window (lower-left corner and side, abs)
    // and which index sets it holds.
    double builtX0 = 0, builtY0 = 0, builtSide = 0;
    bool hasLineIndices = false, hasTriangleIndices = false, hasQuadIndices = false;
    // A grid line of a scene with lod: drawn through the tile tree (series
    // files and stacked grids keep the window).
    bool lod = false;
    std::shared_ptr<LodTerrain> lodTerrain;
    // An "add" grid or series file stacked on a lod grid of the same
    // placement: its values stay in its file and it is drawn on that grid's
    // tiles (lodWater, made on first use).
    bool stackedOnLod = false;
    std::shared_ptr<LodWater> lodWater;
    // A grid drawn on lod tiles: the tiles' own buffers, drawn in place of the
    // grid's (empty otherwise).
    std::vector<std::shared_ptr<const LodTileBuffers>> lodTiles;
    // The eye is under the ground these tiles draw (for water on lod tiles:
    // its base's): their skirts, which close the seams seen from above, would
    // hang as a curtain before it.
    bool lodSkirtsHidden = false;
    // The own buffers' indices before any skirts (water on lod tiles hangs
    // skirts after its surface).
    int32_t surfaceTriangleIndexCount = 0, surfaceQuadIndexCount = 0;
};

struct MeshLayer {
    int32_t indexBase = 0;
    LayerStyle style;  // label and start mode
    std::string basePath;
    std::string name;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    Color color = {0, 0, 0};
    bool showPoints = false;
    bool showWireframe = true;
    bool showSurface = false;
    int32_t displayMode = 1;
    std::vector<MeshNode> nodes;
    std::vector<MeshTriangle> triangles;
    std::vector<MeshEdge> edges;
    std::vector<std::vector<int32_t>> nodeEdges;
    std::vector<MeshEdge> segments;
    GLBuffer vertexBuffer;
    GLBuffer indexBuffer;
    GLBuffer colorBuffer;
    GLBuffer normalBuffer;
    // Triangles actually in the buffers: triangles with invalid corners are left out.
    int32_t builtTriangleCount = 0;
    // Ramp-coloured meshes, as grids: each vertex's place on the ramp and
    // the ramp's texture (empty without a ramp).
    GLBuffer rampCoordinateBuffer;
    GLTexture rampTexture;
    // A mesh_result line with "arrows": one arrow per face (GL_LINES).
    GLBuffer arrowVertexBuffer;
    GLBuffer arrowColorBuffer;
    int32_t arrowVertexCount = 0;
    // A mesh_result line: the file, its quantity and the step shown; null
    // for a mesh line.
    std::shared_ptr<MeshResultSource> result;
};

struct VectorLayer {
    LayerStyle style;  // label and start mode
    std::string path;
    std::string name;
    double minX = 0;  // smallest x and y of all vertices, filled by the reader
    double minY = 0;
    Color color = {0, 0, 0};
    int32_t vertexCount = 0;
    bool hasLines = false;
    bool hasPoints = false;
    bool showPoints = true;
    bool showLines = false;
    int32_t displayMode = 1;
    std::vector<Point3> points;
    std::vector<std::vector<Point3>> lines;
    std::vector<int32_t> lineLengths;
    GLBuffer vertexBuffer;
    GLBuffer indexBuffer;
    GLBuffer colorBuffer;
};

struct VectorFieldLayer {
    std::string uFile;
    std::string vFile;
    std::string baseFile;
    FloatArray uValues;
    FloatArray vValues;
    FloatArray baseValues;
    int32_t height = 0;
    int32_t width = 0;
    double xll = 0;
    double yll = 0;
    double cellSize = 0;
    double noData = 0;
    uint32_t sampleStep = 1;
    Color color = {0, 0, 0};
    LayerStyle style;  // a ramp colours by speed
    // vector_field_series: u and v are folders whose files, in natural order,
    // go with the steps of the first tif_dir; uFile and vFile are the files
    // of the step shown (the first at start-up).
    std::string uFolder, vFolder;
    std::vector<std::string> uSeries, vSeries;
    int32_t vertexCount = 0;
    GLBuffer vertexBuffer;
    GLBuffer colorBuffer;
};

struct TifDirSource {
    bool add = false;
    double threshold = 0.01;
    std::string folder;
    Color color = {0, 0, 0};
    LayerStyle style;
};

// The display mode and show flags of one grid given to another (a series file
// taking the place or the look of the grid before it).
inline void copyDisplaySwitches(GridLayer& to, const GridLayer& from) {
    to.displayMode = from.displayMode;
    to.showPoints = from.showPoints;
    to.showRowLines = from.showRowLines;
    to.showColumnLines = from.showColumnLines;
    to.showTriangles = from.showTriangles;
    to.showQuads = from.showQuads;
}

// The point each layer's vertices are stored relative to: its own lower-left
// corner, so that their single-precision coordinates stay as fine as the
// layer itself, wherever the other layers lie.
struct LayerOrigin {
    double x = 0, y = 0;
};
inline LayerOrigin layerOrigin(const GridLayer& grid) { return {grid.xll, grid.yll}; }
inline LayerOrigin layerOrigin(const MeshLayer& mesh) { return {mesh.minX, mesh.minY}; }
inline LayerOrigin layerOrigin(const VectorLayer& layer) { return {layer.minX, layer.minY}; }
inline LayerOrigin layerOrigin(const VectorFieldLayer& field) { return {field.xll, field.yll}; }

// A grid's or a field's raster placement, taken out or put in as one.
template <class Layer>
RasterPlacement placementOf(const Layer& layer) {
    return {layer.width, layer.height, layer.xll, layer.yll, layer.cellSize, layer.noData};
}
template <class Layer>
void setPlacement(Layer& layer, const RasterPlacement& placement) {
    layer.width = placement.width;
    layer.height = placement.height;
    layer.xll = placement.xll;
    layer.yll = placement.yll;
    layer.cellSize = placement.cellSize;
    layer.noData = placement.noData;
}

// Removes the last record of a layer list; an empty list stays empty.
template <class T>
void removeLast(std::vector<T>& list) {
    if (!list.empty()) list.pop_back();
}
