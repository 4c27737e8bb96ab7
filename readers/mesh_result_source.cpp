#include "readers/mesh_result_source.h"

#include <algorithm>
#include <cmath>

#include "model/huge_pages.h"
#include "model/messages.h"
#include "readers/mesh_result_reader.h"

namespace {

std::string quantityList(const MeshResult& mesh) {
    std::string list;
    for (const MeshQuantity& quantity : mesh.quantities)
        if (!quantity.vector) list += (list.empty() ? "" : ", ") + quantity.name;
    return list.empty() ? "none" : list;
}

// Values at one location turned to the other, when they differ.
std::vector<float> atLocation(const MeshResult& mesh, std::vector<float> values, MeshLocation from, MeshLocation to) {
    if (from == to) return values;
    return to == MeshLocation::Face ? meshFaceMeans(mesh, values) : meshNodeMeans(mesh, values);
}

// The vector the speed is the length of: a velocity, or a momentum with the
// depth that divides it; else the file's first vector quantity.
void findVelocity(MeshResultSource& source) {
    const MeshResult& mesh = source.mesh;
    source.velocityQuantity = source.momentumDepth = -1;
    const int speed = findMeshQuantity(mesh, "speed");
    if (speed >= 0 && mesh.quantities[speed].derivation == MeshDerivation::SpeedFromVector) {
        source.velocityQuantity = mesh.quantities[speed].from[0];
    } else if (speed >= 0 && mesh.quantities[speed].derivation == MeshDerivation::SpeedFromMomentum) {
        source.velocityQuantity = mesh.quantities[speed].from[0];
        source.momentumDepth = mesh.quantities[speed].from[1];
    } else {
        for (size_t q = 0; q < mesh.quantities.size() && source.velocityQuantity < 0; ++q)
            if (mesh.quantities[q].vector) source.velocityQuantity = static_cast<int>(q);
    }
    if (source.velocityQuantity < 0)
        emitMessage(MessageKind::Problem, "mesh result %s: no velocity or momenta for arrows\n", source.path.c_str());
}

// The velocity per face, interleaved x, y.
bool readVelocity(const MeshResultSource& source, int step, std::vector<float>& velocity) {
    const MeshResult& mesh = source.mesh;
    std::vector<float> vectors;
    if (!readMeshStep(mesh, source.velocityQuantity, step, vectors)) return false;
    const MeshLocation from = mesh.quantities[source.velocityQuantity].location;
    std::vector<float> x(vectors.size() / 2), y(vectors.size() / 2);
    for (size_t k = 0; k < x.size(); ++k) x[k] = vectors[2 * k], y[k] = vectors[2 * k + 1];
    x = atLocation(mesh, std::move(x), from, MeshLocation::Face);
    y = atLocation(mesh, std::move(y), from, MeshLocation::Face);
    if (source.momentumDepth >= 0) {
        std::vector<float> depth;
        if (!readMeshStep(mesh, source.momentumDepth, step, depth)) return false;
        depth = atLocation(mesh, std::move(depth), mesh.quantities[source.momentumDepth].location, MeshLocation::Face);
        for (size_t k = 0; k < x.size() && k < depth.size(); ++k) {
            const bool deep = depth[k] > kMeshMinimumDepth;
            x[k] = deep ? x[k] / depth[k] : 0.0f;
            y[k] = deep ? y[k] / depth[k] : 0.0f;
        }
    }
    velocity.resize(2 * x.size());
    for (size_t k = 0; k < x.size(); ++k) velocity[2 * k] = x[k], velocity[2 * k + 1] = y[k];
    return true;
}

// The file quantity behind a quantity: itself, or the one a depth or stage
// is taken from with the bed; -1 for the others.
int fileQuantityOf(const MeshResult& mesh, int quantity) {
    if (quantity < 0 || mesh.quantities[quantity].vector) return -1;
    const MeshQuantity& q = mesh.quantities[quantity];
    if (q.derivation == MeshDerivation::None) return quantity;
    const bool fromBed = q.derivation == MeshDerivation::DepthFromStage || q.derivation == MeshDerivation::StageFromDepth;
    return fromBed && mesh.quantities[q.from[0]].derivation == MeshDerivation::None ? q.from[0] : -1;
}

// The rest of a step once the quantity's values are read (reads holding
// the file values read so far, values among them).
bool finishStep(const MeshResultSource& source, int step, std::vector<float>& values, MeshStepReads& reads,
                MeshStepValues& into) {
    const MeshResult& mesh = source.mesh;
    const MeshLocation location = mesh.quantities[source.quantity].location;
    std::vector<float> depth, bed, velocity;
    if (source.velocityQuantity >= 0 && !readVelocity(source, step, velocity)) return false;
    if (source.depthQuantity >= 0) {
        if (!readMeshStep(mesh, source.depthQuantity, step, depth, &reads)) return false;
        depth = atLocation(mesh, std::move(depth), mesh.quantities[source.depthQuantity].location, location);
    }
    if (mesh.bedVaries && mesh.bedQuantity >= 0) {
        if (!readMeshStep(mesh, mesh.bedQuantity, step, bed)) return false;
        bed = atLocation(mesh, std::move(bed), mesh.quantities[mesh.bedQuantity].location, MeshLocation::Node);
    } else if (into.bed.size() != mesh.bed.size()) {
        reserveHugePages(bed, mesh.bed.size());
        bed = mesh.bed;
    } else {
        bed = std::move(into.bed);  // a fixed bed is taken once
    }
    into.values = std::move(values);
    into.depth = std::move(depth);
    into.bed = std::move(bed);
    into.velocity = std::move(velocity);
    into.step = step;
    return true;
}

// Why the file offers no quantity of that name, when its reader left out a
// variable of that name (or what a derived one would come from); null if not.
const MeshUnread* unreadNamed(const MeshResult& mesh, const std::string& name) {
    for (const MeshUnread& unread : mesh.unread)
        if (unread.name == name) return &unread;
    return nullptr;
}

// The quantity the source names, what it draws and what else it needs;
// false, with its line, when the file cannot give it.
bool takeQuantity(MeshResultSource& source) {
    const MeshResult& mesh = source.mesh;
    source.quantity = findMeshQuantity(mesh, source.quantityName);
    const MeshUnread* unread = source.quantity < 0 ? unreadNamed(mesh, source.quantityName) : nullptr;
    if (unread) {
        emitMessage(MessageKind::Problem, "mesh result %s: '%s' %s\n", source.path.c_str(),
                    unread->name.c_str(), unread->why.c_str());
        return false;
    }
    if (source.quantity >= 0 && mesh.quantities[source.quantity].classes) {
        emitMessage(MessageKind::Problem,
                    "mesh result %s: '%s' holds classes (flag_values), not values in units: not drawn\n",
                    source.path.c_str(), source.quantityName.c_str());
        source.quantity = -1;
        return false;
    }
    if (source.quantity < 0 || mesh.quantities[source.quantity].vector) {
        emitMessage(MessageKind::Problem, "mesh result %s: no scalar quantity '%s' (the file has: %s)\n",
                    source.path.c_str(), source.quantityName.c_str(), quantityList(mesh).c_str());
        source.quantity = -1;
        return false;
    }
    const std::string& name = source.quantityName;
    source.drawing = name == "elevation"                  ? MeshResultDrawing::Bed
                     : name == "depth" || name == "stage" ? MeshResultDrawing::Water
                                                          : MeshResultDrawing::OnBed;
    source.depthQuantity = -1;
    if (source.drawing == MeshResultDrawing::Water) {
        source.depthQuantity = findMeshQuantity(mesh, "depth");
        const bool bed = std::any_of(mesh.bed.begin(), mesh.bed.end(), [](float z) { return !std::isnan(z); });
        if (source.depthQuantity < 0 || !bed) {
            emitMessage(MessageKind::Problem, "mesh result %s: '%s' needs the bed elevation to draw the water over it\n",
                        source.path.c_str(), name.c_str());
            return false;
        }
    }
    if (source.arrows) findVelocity(source);
    return true;
}

}  // namespace

bool openMeshResultSource(MeshResultSource& source) {
    // The quantity is taken, and the first step's file values and the step's
    // copy of a fixed bed read, while the open takes the bed per face on a
    // second thread; the lines come in the order they did one after the other.
    std::vector<float> first, bed;
    MeshStepReads reads;
    int firstQuantity = -1;
    bool usable = false, firstRead = false;
    auto beside = [&](const MeshResult& mesh) {
        usable = takeQuantity(source);
        if (!usable) return;
        firstQuantity = fileQuantityOf(mesh, source.quantity);
        firstRead = firstQuantity < 0 || readMeshStep(mesh, firstQuantity, 0, first, &reads);
        if (firstRead && !mesh.bedVaries) {
            reserveHugePages(bed, mesh.bed.size());
            bed = mesh.bed;
        }
    };
    if (!openMeshResult(source.path, source.mesh, beside) || !usable || !firstRead) {
        source.quantity = usable ? source.quantity : -1;
        return false;
    }
    source.shown = MeshStepValues{};
    source.shown.bed = std::move(bed);
    if (firstQuantity == source.quantity) return finishStep(source, 0, first, reads, source.shown);
    std::vector<float> values;
    return readMeshStep(source.mesh, source.quantity, 0, values, &reads) &&
           finishStep(source, 0, values, reads, source.shown);
}

bool readMeshResultStep(const MeshResultSource& source, int step, MeshStepValues& into) {
    const MeshResult& mesh = source.mesh;
    if (source.quantity < 0) return false;
    // The depth of a water layer comes from the stage it shows, read once.
    std::vector<float> values;
    MeshStepReads reads;
    return readMeshStep(mesh, source.quantity, step, values, &reads) && finishStep(source, step, values, reads, into);
}
