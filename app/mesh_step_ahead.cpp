#include "app/mesh_step_ahead.h"

#include "app/mesh_result_steps.h"
#include "model/messages.h"
#include "readers/mesh_result_source.h"

void startMeshStepAhead(const ViewerContext& ctx, MeshStepAhead& ahead, int step) {
    takeMeshStepAhead(ahead, -1);
    MeshStepRead request;
    request.step = step;
    for (const MeshLayer& mesh : ctx.layers.meshes)
        if (mesh.result && meshStepChanges(*mesh.result) && step >= 0 && step < meshResultStepCount(*mesh.result))
            request.sources.push_back(mesh.result);
    if (request.sources.empty()) return;
    // The sources' files and mesh are only read; the GL thread changes
    // nothing of them but the step it shows.
    ahead.read = std::async(std::launch::async, [request = std::move(request)]() mutable {
        // A step that cannot be read is read again when it is shown, and
        // says why then; said now, it would be said twice, and about a step
        // the user may never reach.
        ThreadMessagesDropped quiet;
        request.values.resize(request.sources.size());
        for (size_t k = 0; k < request.sources.size(); ++k)
            if (!readMeshResultStep(*request.sources[k], request.step, request.values[k]))
                request.values[k] = MeshStepValues{};
        return std::move(request);
    });
    ahead.step = step;
}

MeshStepRead takeMeshStepAhead(MeshStepAhead& ahead, int step) {
    MeshStepRead read;
    if (ahead.read.valid()) {
        MeshStepRead done = ahead.read.get();  // an abandoned read finishes first
        if (ahead.step == step) read = std::move(done);
    }
    ahead.read = std::future<MeshStepRead>();
    ahead.step = -1;
    return read;
}
