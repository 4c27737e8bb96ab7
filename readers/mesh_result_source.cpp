#include "readers/mesh_result_source.h"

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

}  // namespace

bool openMeshResultSource(MeshResultSource& source) {
    if (!openMeshResult(source.path, source.mesh)) return false;
    const MeshResult& mesh = source.mesh;
    source.quantity = findMeshQuantity(mesh, source.quantityName);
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
        if (source.depthQuantity < 0) {
            emitMessage(MessageKind::Problem, "mesh result %s: '%s' needs the bed elevation to tell wet from dry\n",
                        source.path.c_str(), name.c_str());
            return false;
        }
    }
    return true;
}

bool readMeshResultStep(const MeshResultSource& source, int step, MeshStepValues& into) {
    const MeshResult& mesh = source.mesh;
    if (source.quantity < 0) return false;
    const MeshLocation location = mesh.quantities[source.quantity].location;
    std::vector<float> values, depth, bed;
    if (!readMeshStep(mesh, source.quantity, step, values)) return false;
    if (source.depthQuantity >= 0) {
        if (!readMeshStep(mesh, source.depthQuantity, step, depth)) return false;
        depth = atLocation(mesh, std::move(depth), mesh.quantities[source.depthQuantity].location, location);
    }
    if (mesh.bedVaries && mesh.bedQuantity >= 0) {
        if (!readMeshStep(mesh, mesh.bedQuantity, step, bed)) return false;
        bed = atLocation(mesh, std::move(bed), mesh.quantities[mesh.bedQuantity].location, MeshLocation::Node);
    } else if (into.bed.size() != mesh.bed.size()) {
        bed = mesh.bed;
    } else {
        bed = std::move(into.bed);  // a fixed bed is taken once
    }
    into.values = std::move(values);
    into.depth = std::move(depth);
    into.bed = std::move(bed);
    into.step = step;
    return true;
}
