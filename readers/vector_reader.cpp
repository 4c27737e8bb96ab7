/*
 * Reads the first layer of a vector data source through GDAL into a VectorLayer. readVectorFile
 * opens the source, firstLayer prints every layer's name and picks layer 0, and readFeatures walks
 * its features, keeping only those whose geometry fits the layer's own type. Point and multipoint
 * members are appended to points; each line string, and each member of a multi line string,
 * becomes its own polyline. Then the vertex count and the lower-left corner of all held
 * coordinates are set. Progress and problems go out through emitMessage.
 */
#include "readers/vector_reader.h"
#include "model/messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

static void appendVertices(const OGRLineString* line, std::vector<Point3>& polyline) {
    int count = line->getNumPoints();
    // A negative point count reserves nothing extra.
    polyline.reserve(polyline.size() + std::max(count, 0));
    for (int k = 0; k < count; ++k) polyline.push_back({line->getX(k), line->getY(k), line->getZ(k)});
}

// Lower-left corner of everything read; stays 0 for an empty layer.
static void setLowerLeft(VectorLayer& layer) {
    // Infinity as the start lets any coordinate replace it; with no points both fall back to 0.
    double minX = INFINITY, minY = INFINITY;
    auto take = [&](const Point3& p) {
        if (p.x < minX) minX = p.x;
        if (p.y < minY) minY = p.y;
    };
    for (const Point3& p : layer.points) take(p);
    for (const auto& line : layer.lines)
        for (const Point3& p : line) take(p);
    layer.minX = minX < INFINITY ? minX : 0;
    layer.minY = minY < INFINITY ? minY : 0;
}

// The first layer of an opened source, after listing every layer's name;
// null (with a message) when the source has none.
static OGRLayer* firstLayer(GDALDataset* source, const std::string& path) {
    const int layerCount = source->GetLayerCount();
    for (int k = 0; k < layerCount; ++k)
        if (OGRLayer* listed = source->GetLayer(k)) emitMessage(MessageKind::Note, "%s\n", listed->GetName());
    OGRLayer* features = layerCount > 0 ? source->GetLayer(0) : nullptr;
    if (!features) emitMessage(MessageKind::Problem, "no layer to read in %s\n", path.c_str());
    return features;
}

// Reads every feature of the layer's own geometry type into the record, with
// a progress dot per tenth; other types are skipped.
static void readFeatures(OGRLayer* features, VectorLayer& layer) {
    GIntBig forced = features->GetFeatureCount(TRUE);
    // The forced count is clamped into int; a negative count makes the loop read nothing.
    int count = static_cast<int>(std::clamp<GIntBig>(forced, INT_MIN, INT_MAX));
    emitMessage(MessageKind::Note, "reading %d features", count);
    features->ResetReading();

    OGRwkbGeometryType layerType = OGR_GT_Flatten(features->GetGeomType());
    // Only these three layer types are read; any other leaves the record's geometry untouched.
    bool readable = layerType == wkbPoint || layerType == wkbMultiPoint || layerType == wkbLineString;
    // A point layer is marked as having points, but showPoints is set only for multipoint layers.
    if (layerType == wkbPoint) layer.hasPoints = true;
    if (layerType == wkbMultiPoint) layer.hasPoints = layer.showPoints = true;
    if (layerType == wkbLineString) layer.hasLines = layer.showLines = true;

    std::vector<std::vector<Point3>> lines;
    int64_t pointCount = 0;
    // With 1000 features a dot goes out every 100; under 20 features, one per feature.
    int dotEvery = std::max(count / 10, 1);
    for (int i = 0; readable && i < count; ++i) {
        if (i % dotEvery == 0) {
            emitMessage(MessageKind::Note, ".");
        }
        OGRFeature* feature = features->GetNextFeature();
        // The layer gave fewer features than it counted.
        if (!feature) {
            emitMessage(MessageKind::Problem, "\nthe layer ended after %d of %d features\n", i, count);
            break;
        }
        const OGRGeometry* geometry = feature->GetGeometryRef();
        // A feature without geometry gets wkbNone and matches no branch below.
        OGRwkbGeometryType type = geometry ? OGR_GT_Flatten(geometry->getGeometryType()) : wkbNone;
        // A feature of another type than its layer is skipped.
        if (layerType == wkbPoint && type == wkbPoint) {
            const OGRPoint* point = geometry->toPoint();
            layer.points.push_back({point->getX(), point->getY(), point->getZ()});
            pointCount += 1;
        } else if (layerType == wkbMultiPoint && type == wkbMultiPoint) {
            for (const OGRPoint* point : *geometry->toMultiPoint()) {
                layer.points.push_back({point->getX(), point->getY(), point->getZ()});
                pointCount += 1;
            }
        } else if (layerType == wkbLineString && type == wkbLineString) {
            lines.emplace_back();
            appendVertices(geometry->toLineString(), lines.back());
            // Counted in 64 bits and capped to int32 only at the end, so a huge layer cannot wrap
            // the total.
            pointCount += lines.back().size();
        } else if (layerType == wkbLineString && type == wkbMultiLineString) {
            // Members are not joined: a jump between them would draw a false segment.
            for (const OGRLineString* member : *geometry->toMultiLineString()) {
                lines.emplace_back();
                appendVertices(member, lines.back());
                pointCount += lines.back().size();
            }
        }
        // Every feature read is destroyed, skipped ones included.
        OGRFeature::DestroyFeature(feature);
    }

    // The polylines replace those in the record, while points were appended to the ones already
    // there.
    layer.lines = std::move(lines);
    layer.vertexCount = static_cast<int32_t>(std::min<int64_t>(pointCount, INT32_MAX));
    setLowerLeft(layer);
    emitMessage(MessageKind::Note, "...done\n");
}

bool readVectorFile(const std::string& path, VectorLayer& layer) {
    GDALAllRegister();
    GDALDataset* source =
        GDALDataset::FromHandle(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (!source) {
        emitMessage(MessageKind::Problem, "Open failed.\n");
        return false;
    }
    // A source without a layer still returns true, with no lines and a vertex count of 0.
    if (OGRLayer* features = firstLayer(source, path)) {
        readFeatures(features, layer);
    } else {
        layer.lines.clear();
        layer.vertexCount = 0;
    }
    // Closed only after reading, since the layer and its features belong to the source.
    GDALClose(source);
    return true;
}
