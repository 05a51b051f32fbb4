// Meshes: vertices a shape makes when they are read, and normals worked out when read.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/services/mesh.h"

namespace grell {
namespace {

// Lays `count` vertices along x at height `height`, counting how often it is made.
struct Row final : Mesh::Shape {
    Row(float height, int count, int* made) : height(height), count(count), made(made) {}
    float height;
    int count;
    int* made;
    void Make(std::vector<Vector3>& out) const override {
        ++*made;
        out.clear();
        for (int i = 0; i < count; ++i) out.push_back({static_cast<float>(i), height, static_cast<float>(i % 2)});
    }
};

TEST(MeshTest, AShapeIsMadeOnlyWhenItsVerticesAreRead) {
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}});
    int madeFirst = 0, madeSecond = 0;
    mesh.ShapeWhenRead(std::make_shared<Row>(1.0f, 3, &madeFirst));
    mesh.ShapeWhenRead(std::make_shared<Row>(2.0f, 4, &madeSecond));
    EXPECT_EQ(madeFirst, 0);  // replaced before anyone read it
    EXPECT_EQ(madeSecond, 0);
    ASSERT_EQ(mesh.vertices().size(), 4u);
    EXPECT_EQ(mesh.vertices()[3], (Vector3{3, 2, 1}));
    EXPECT_EQ(madeFirst, 0);
    EXPECT_EQ(madeSecond, 1);  // once, however often read

    // Written in place: the shape's vertices, then what is written stays.
    int madeThird = 0;
    mesh.ShapeWhenRead(std::make_shared<Row>(5.0f, 2, &madeThird));
    mesh.MutableVertices()[1].y = -1;
    EXPECT_EQ(mesh.vertices(), (std::vector<Vector3>{{0, 5, 0}, {1, -1, 1}}));
    mesh.SetVertices({{9, 9, 9}});
    EXPECT_EQ(mesh.vertices(), (std::vector<Vector3>{{9, 9, 9}}));
    EXPECT_EQ(madeThird, 1);
}

TEST(MeshTest, NormalsAreThoseOfTheVerticesAtTheirRecalculation) {
    // One triangle in the y = 0 plane, wound to face up.
    const std::vector<Vector3> flat = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const std::vector<Vector3> upright = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    struct Fixed final : Mesh::Shape {
        explicit Fixed(std::vector<Vector3> v) : v(std::move(v)) {}
        std::vector<Vector3> v;
        void Make(std::vector<Vector3>& out) const override { out = v; }
    };
    struct Case {
        const char* what;
        bool shaped;  // the vertices of the recalculation came from a shape not made yet
    };
    for (const Case& c : {Case{"written vertices", false}, Case{"a shape", true}}) {
        SCOPED_TRACE(c.what);
        Mesh mesh;
        mesh.triangles = {0, 1, 2};
        if (c.shaped)
            mesh.ShapeWhenRead(std::make_shared<Fixed>(flat));
        else
            mesh.SetVertices(flat);
        mesh.RecalculateNormals();
        // Changed after the recalculation: the normals stay those of the flat triangle.
        mesh.ShapeWhenRead(std::make_shared<Fixed>(upright));
        mesh.triangles = {0, 2, 1};
        ASSERT_EQ(mesh.normals().size(), 3u);
        for (const Vector3& n : mesh.normals()) EXPECT_EQ(n, (Vector3{0, 1, 0}));
        EXPECT_EQ(mesh.vertices(), upright);
        // Recalculated now: the upright triangle, wound the other way, faces +z.
        mesh.RecalculateNormals();
        for (const Vector3& n : mesh.normals()) EXPECT_EQ(n, (Vector3{0, 0, 1}));
    }
}

}  // namespace
}  // namespace grell
