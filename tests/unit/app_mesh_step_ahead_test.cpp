// Reading the next step of a mesh result ahead, while the viewer shows this one.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/mesh_step_ahead.h"
#include "readers/mesh_result_source.h"
#include "tests/support/mesh_result_fixtures.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

// The dataset file goes away while step 0 is shown (a run rewriting its
// results): the step read ahead fails without a word, and the step says why
// once, when it is shown and read again.
TEST(MeshStepAhead, AStepThatCannotBeReadSaysWhyOnceWhenShown) {
    TempDir dir;
    writeTextFile(dir.file("reach.2dm"), kReach2dm);
    writeTextFile(dir.file("reach_results.dat"), kReachDat);
    auto source = std::make_shared<MeshResultSource>();
    source->path = dir.file("reach.2dm");
    source->quantityName = "Water Level";
    {
        MessageCapture opening;
        ASSERT_TRUE(openMeshResultSource(*source)) << opening.text();
    }
    ViewerContext ctx;
    ctx.layers.meshes.emplace_back();
    ctx.layers.meshes[0].result = source;

    // Read ahead while the file is there: the values of step 1, silently.
    MessageCapture messages;
    MeshStepAhead ahead;
    startMeshStepAhead(ctx, ahead, 1);
    MeshStepRead ready = takeMeshStepAhead(ahead, 1);
    ASSERT_EQ(ready.values.size(), 1u);
    EXPECT_EQ(ready.values[0].step, 1);
    EXPECT_EQ(messages.text(), "");

    std::remove(dir.file("reach_results.dat").c_str());
    startMeshStepAhead(ctx, ahead, 1);
    ready = takeMeshStepAhead(ahead, 1);
    ASSERT_EQ(ready.values.size(), 1u);
    EXPECT_EQ(ready.values[0].step, -1);
    EXPECT_EQ(messages.text(), "");

    MeshStepValues shown;
    EXPECT_FALSE(readMeshResultStep(*source, 1, shown));
    ASSERT_EQ(messages.lines().size(), 1u) << messages.text();
    EXPECT_NE(messages.lines()[0].find("reach_results.dat"), std::string::npos) << messages.text();
}

}  // namespace
