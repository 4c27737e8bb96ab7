// Every GL object is released once, by its one holder, and only while a
// release function (a current context) is registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/gl_object.h"
#include "model/layers.h"

namespace {

// One call of the registered release function, with the kind and the name it was passed.
struct Release {
    GLObjectKind kind;
    uint32_t name;
};
// This list is shared by every test in this file; SetUp clears it, so each test sees only its own
// releases.
std::vector<Release> releases;

// It is registered as the release function and logs each call in order, so tests can check the
// count, the order and the kind of each release.
void countRelease(GLObjectKind kind, uint32_t name) { releases.push_back({kind, name}); }

// Each test runs with countRelease registered, and it is unregistered afterwards, so holders that
// are destroyed later release nothing into another test's log.
struct GLObjectTest : testing::Test {
    void SetUp() override {
        releases.clear();
        setGLRelease(countRelease);
    }
    void TearDown() override { setGLRelease(nullptr); }
    static std::vector<uint32_t> releasedNames() {
        std::vector<uint32_t> names;
        for (const Release& r : releases) names.push_back(r.name);
        return names;
    }
};

// Compile-time checks: a GL holder, and each layer record that holds one, cannot be copied, so a
// GL name never has two holders; a GridLayer must also move without throwing.
static_assert(!std::is_copy_constructible_v<GLBuffer> && !std::is_copy_assignable_v<GLBuffer>);
static_assert(!std::is_copy_constructible_v<GridLayer> && std::is_nothrow_move_constructible_v<GridLayer>);
static_assert(!std::is_copy_constructible_v<MeshLayer> && !std::is_copy_constructible_v<VectorLayer> &&
              !std::is_copy_constructible_v<VectorFieldLayer>);

TEST_F(GLObjectTest, AHolderReleasesItsObjectOnceWithItsKind) {
    {
        // Locals are destroyed in reverse order, so the texture (6) is released before the buffer
        // (5).
        GLBuffer buffer(5);
        GLTexture texture(6);
    }
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].name, 6u);
    EXPECT_EQ(releases[0].kind, GLObjectKind::texture);
    EXPECT_EQ(releases[1].name, 5u);
    EXPECT_EQ(releases[1].kind, GLObjectKind::buffer);

    // A holder can release its object early with reset; the second reset finds nothing left to
    // release, so name 7 is recorded only once.
    GLBuffer early(7);
    early.reset();
    early.reset();
    EXPECT_EQ(releasedNames(), (std::vector<uint32_t>{6, 5, 7}));
}

TEST_F(GLObjectTest, AMovedFromHolderReleasesNothing) {
    {
        // Neither move construction nor move assignment into the empty third holder releases
        // anything; only the moved-from holders are emptied.
        GLBuffer first(3);
        GLBuffer second(std::move(first));
        EXPECT_FALSE(first);
        GLBuffer third;
        third = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_TRUE(releases.empty());
        // Assigning over a holder releases what it held, once.
        third = GLBuffer(4);
        EXPECT_EQ(releasedNames(), std::vector<uint32_t>{3});
    }
    EXPECT_EQ(releasedNames(), (std::vector<uint32_t>{3, 4}));
}

// Grid records change place through push_back, the growth of the vector and swap. Each name is
// still released once when the vector goes, in no fixed order, which is why the names are sorted.
TEST_F(GLObjectTest, RecordsMovedAroundReleaseEachObjectOnce) {
    {
        std::vector<GridLayer> grids;
        GridLayer grid;
        grid.vertexBuffer = GLBuffer(1);
        grid.rampTexture = GLTexture(2);
        grids.push_back(std::move(grid));
        grids.emplace_back();  // the first record moves when the list grows
        grids.back().colorBuffer = GLBuffer(3);
        std::swap(grids[0], grids[1]);
        EXPECT_TRUE(releases.empty());
    }
    std::vector<uint32_t> names = releasedNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(GLObjectTest, WithoutAContextNothingIsReleased) {
    // A holder that outlives the release function releases nothing, so no call reaches a context
    // that is gone.
    GLBuffer outlives(9);
    setGLRelease(nullptr);  // as when the context goes before the scene
    outlives.reset();
    EXPECT_TRUE(releases.empty());
}

}  // namespace
