/*
 * Exercises Mesh through its public calls: what uploads it accepts, how it counts them, which
 * vertex ranges it reports as changed, and what normals and bounds it derives. Two helpers build
 * bumpy grids from a seeded generator, one of them with irregular triangles added. The normal
 * tests mostly work on a pair of equal meshes: both get the same position writes, one recomputes
 * only near the writes or when read, the other recomputes in full, and the results are compared as
 * bits. A consumer's view is modelled by saving ChangeCount and later passing it to ChangesSince,
 * whose vertex ranges are half-open.
 */
#include "engine/graphics/mesh.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Mesh;

// Compares bytes instead of values because the tests feed in NaN: NaN never equals itself under
// ==, while == would let 0 and -0 pass as the same. The empty check keeps memcmp away from the
// null pointer that data() may return for an empty vector.
bool SameBits(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec3)) == 0);
}

// A grid of `columns` x `rows` vertices with bumps, laid out as a generated plane. The awkward
// one adds a degenerate triangle, one naming a vertex twice and a vertex no triangle uses: the
// cases where the order of the sums and the zero sum matter (and no longer a plain grid).
Mesh MakeGrid(int columns, int rows, std::mt19937& rng, bool awkward) {
    // Heights vary by up to 0.5 and x by up to 0.1 (0.2 times the bump), while columns stand 1
    // apart, so neighbours in a row never swap places and no cell folds over.
    std::uniform_real_distribution<float> bump(-0.5f, 0.5f);
    std::vector<glm::vec3> vertices;
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < columns; ++x) {
            vertices.emplace_back(static_cast<float>(x) + 0.2f * bump(rng), bump(rng), static_cast<float>(z));
        }
    }
    const int n = columns;
    std::vector<int> triangles;
    for (int z = 0; z + 1 < rows; ++z) {
        for (int x = 0; x + 1 < columns; ++x) {
            // b is the cell's corner with the smallest x and z, and b + n lies one row further
            // along z. With 7 columns, z = 1 and x = 2 give b = 9 and the triangles (16, 10, 9)
            // and (16, 17, 10). Both wind so that cross(b - a, c - a) points up. The shared
            // diagonal joins b + 1 and b + n, which decides which vertices count as neighbours in
            // the range tests below.
            const int b = z * n + x;
            triangles.insert(triangles.end(), {b + n, b + 1, b, b + n, b + n + 1, b + 1});
        }
    }
    // These come after the regular cells, so the grid's own indices stay as they were. The extra
    // vertex makes the count columns * rows + 1, which callers must take from VertexCount() and
    // not work out from the sides.
    if (awkward) {
        triangles.insert(triangles.end(), {0, 1, 2});              // collinear: zero face normal
        triangles.insert(triangles.end(), {n + 1, n + 1, 2 * n});  // names a vertex twice
        vertices.emplace_back(100.0f, 0.0f, 100.0f);               // referenced by no triangle
    }
    // Straight-up normals are placeholders that the bumps do not bear out, so a test can tell
    // whether a recomputation really replaced them.
    std::vector<glm::vec3> normals(vertices.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    return Mesh::FromArrays(vertices, normals, {}, triangles);
}

// Lets a test rewrite every position through SetVerticesAt, the indexed path, which SetVertices
// would bypass.
std::vector<int> AllIndices(int count) {
    std::vector<int> indices(count);
    for (int v = 0; v < count; ++v) {
        indices[v] = v;
    }
    return indices;
}

Mesh MakeAwkwardGrid(int n, std::mt19937& rng) {
    return MakeGrid(n, n, rng, true);
}

TEST(Mesh, FromArraysKeepsGoodArraysAndLogsBadOnes) {
    const std::vector<glm::vec3> three = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // One row per input to FromArrays. Each bad row carries a single fault, so the expected
    // message can only come from that fault, and `logged` needs to be only a part of the logged
    // text.
    struct Case {
        const char* what;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uvs;
        std::vector<int> triangles;
        const char* logged;  // nullptr: no error
    };
    const Case cases[] = {
        {"good", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {0, 2, 1}, nullptr},
        {"short normals", {{0, 1, 0}}, {}, {0, 2, 1}, "normal array has 1 entries for 3 vertices"},
        {"long uvs", {}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 2, 1}, "UV array has 4 entries"},
        {"index outside", {}, {}, {0, 2, 3}, "triangle index 3 lies outside 3 vertices"},
        {"negative index", {}, {}, {0, -1, 1}, "triangle index -1"},
        {"incomplete triangle", {}, {}, {0, 2}, "not a multiple of three"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row keeps an error logged by an earlier row from satisfying or
        // spoiling this one.
        LogCapture capture;
        const Mesh mesh = Mesh::FromArrays(three, c.normals, c.uvs, c.triangles);
        // The positions must survive in the bad rows too: a faulty companion array is logged but
        // does not cost the mesh its vertices.
        EXPECT_EQ(mesh.Vertices().size(), 3u) << c.what;
        if (c.logged == nullptr) {
            EXPECT_EQ(capture.CountLevel(LogLevel::Error), 0) << c.what;
            EXPECT_EQ(mesh.Triangles(), c.triangles) << c.what;
            EXPECT_EQ(mesh.Uvs().size(), 3u) << c.what;
        } else {
            EXPECT_TRUE(capture.Contains(LogLevel::Error, c.logged)) << c.what;
        }
    }
}

TEST(Mesh, EveryUploadGrowsTheChangeCounterByOne) {
    // SetVertices and SetTriangles pass exactly what the mesh already holds, so the counter has to
    // follow calls and not differences in content. Recomputing normals and clearing count as
    // uploads as well.
    const std::vector<std::pair<const char*, std::function<void(Mesh&)>>> uploads = {
        {"SetVertices",
         [](Mesh& m) {
             m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
         }},
        {"SetVerticesAt",
         [](Mesh& m) {
             const int index[] = {1};
             const glm::vec3 value[] = {{2, 0, 0}};
             m.SetVerticesAt(index, value);
         }},
        {"SetNormals", [](Mesh& m) { m.SetNormals(std::vector<glm::vec3>(3, glm::vec3(0, 1, 0))); }},
        {"SetUvs", [](Mesh& m) { m.SetUvs(std::vector<glm::vec2>(3)); }},
        {"SetColours", [](Mesh& m) { m.SetColours(std::vector<glm::vec4>(3, glm::vec4(1))); }},
        {"SetTriangles",
         [](Mesh& m) {
             m.SetTriangles({0, 2, 1});
         }},
        {"RecalculateNormals", [](Mesh& m) { m.RecalculateNormals(); }},
        {"Clear", [](Mesh& m) { m.Clear(); }},
    };
    for (const auto& [name, upload] : uploads) {
        // Each upload starts from a new mesh, since Clear or a changed array would otherwise
        // decide what the next entry meets.
        Mesh mesh = Mesh::FromArrays({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}, {}, {0, 2, 1});
        const auto before = mesh.ChangeCount();
        upload(mesh);
        EXPECT_EQ(mesh.ChangeCount(), before + 1) << name;
    }
}

TEST(Mesh, RejectedUploadsChangeNothing) {
    Mesh mesh = Mesh::FromArrays({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}, {}, {0, 2, 1});
    const auto before = mesh.ChangeCount();
    LogCapture capture;
    const int indices[] = {0, 3};
    const glm::vec3 values[] = {{5, 5, 5}, {6, 6, 6}};
    // Index 0 is valid and 3 is one past the end. The whole batch must be refused, which is why
    // vertex 0 is checked below to be still at the origin and not at (5, 5, 5).
    mesh.SetVerticesAt(indices, values);
    // One index against two values: the lengths must agree even though the index itself is in
    // range.
    mesh.SetVerticesAt(std::span<const int>(indices, 1), values);
    mesh.SetTriangles({0, 1, 7});
    mesh.SetNormals({{0, 1, 0}});
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 4);
    EXPECT_EQ(mesh.ChangeCount(), before);
    EXPECT_EQ(mesh.Vertices()[0], glm::vec3(0, 0, 0));
    EXPECT_EQ(mesh.Triangles(), (std::vector<int>{0, 2, 1}));
}

// In-place writing treats bad indices differently from SetVerticesAt: the bad ones are dropped one
// by one and the good ones still land.
TEST(Mesh, WritingInPlaceSkipsIndicesOutsideAndCountsAsOneUpload) {
    Mesh mesh = Mesh::FromArrays({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {}, {}, {0, 2, 1, 1, 2, 3});
    const auto before = mesh.ChangeCount();
    ASSERT_TRUE(mesh.ChangesSince(before).Empty()) << "a consumer up to date";
    LogCapture capture;
    mesh.WriteVertices([](auto write) {
        write(2, glm::vec3(7, 7, 7));
        write(-1, glm::vec3(8, 8, 8));
        write(4, glm::vec3(9, 9, 9));
        write(1, glm::vec3(6, 6, 6));
    });
    // Two writes fall outside (-1 and 4, with four vertices), yet the call logs one error in
    // total.
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(mesh.ChangeCount(), before + 1);
    EXPECT_EQ(mesh.Vertices(), (std::vector<glm::vec3>{{0, 0, 0}, {6, 6, 6}, {7, 7, 7}, {1, 0, 1}}));
    // Vertices 2 and 1 were written, in that order, so the range is their span [1, 3). The dropped
    // indices must not stretch it to -1 or 4.
    EXPECT_EQ(mesh.ChangesSince(before).vertices.first, 1);
    EXPECT_EQ(mesh.ChangesSince(before).vertices.last, 3);
    mesh.WriteVertices([](auto) {});
    EXPECT_EQ(mesh.ChangeCount(), before + 1) << "writing nothing is no upload";
}

TEST(Mesh, NormalsAreAreaWeightedSumsOfFaceNormals) {
    // Two triangles share vertex 0: one lies in the floor (up), the larger one stands in the
    // x-y wall (facing -z) with three times the area.
    Mesh mesh =
        Mesh::FromArrays({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {3, 0, 0}, {0, 2, 0}}, {}, {}, {0, 1, 2, 0, 4, 3});
    mesh.RecalculateNormals();
    const glm::vec3 up = Mesh::FaceNormal({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(up, glm::vec3(0, 1, 0));  // winding (0, 1, 2) faces up: cross(b - a, c - a)
    // A face normal is left at its cross product's length, twice the triangle's area: 6 for this
    // wall of area 3, against 1 for the floor triangle of area 0.5. Plain addition then weights by
    // area, giving (0, 1, -6) at the shared vertex 0.
    const glm::vec3 wall = Mesh::FaceNormal({0, 0, 0}, {0, 2, 0}, {3, 0, 0});
    EXPECT_EQ(wall, glm::vec3(0, 0, -6));
    EXPECT_EQ(mesh.Normals()[0], Mesh::NormaliseSum(glm::vec3(0, 1, -6)));
    // The line above asks for the exact result of NormaliseSum; glm's own normalize may round
    // differently, so it only has to come close.
    EXPECT_LT(glm::length(mesh.Normals()[0] - glm::normalize(glm::vec3(0, 1, -6))), 1e-6f);
    EXPECT_EQ(mesh.Normals()[1], glm::vec3(0, 1, 0));
    EXPECT_EQ(mesh.Normals()[3], glm::vec3(0, 0, -1));
}

// Without a special case for the zero sum, dividing by its length would give NaN. The last check
// shows an ordinary sum, where length 5 turns 3 and 4 into 0.6 and 0.8.
TEST(Mesh, ZeroSumsGiveZeroNormals) {
    // A collinear triangle and a vertex of no triangle.
    Mesh mesh = Mesh::FromArrays({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}}, {}, {}, {0, 1, 2});
    mesh.RecalculateNormals();
    for (const glm::vec3& n : mesh.Normals()) {
        EXPECT_EQ(n, glm::vec3(0.0f));
    }
    EXPECT_EQ(Mesh::NormaliseSum(glm::vec3(0, 3, 4)), glm::vec3(0, 0.6f, 0.8f));
}

TEST(Mesh, TrianglesLeftOutsideAShrunkVertexArrayTakeNoPart) {
    Mesh mesh = Mesh::FromArrays({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, {}, {}, {0, 1, 2, 2, 1, 3});
    // The triangle list is kept as it is, so (2, 1, 3) now names a vertex that is gone.
    // Recomputation has to skip that triangle, or it would read past the end of the positions.
    mesh.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    mesh.RecalculateNormals();
    EXPECT_EQ(mesh.Normals(), std::vector<glm::vec3>(3, glm::vec3(0, 1, 0)));
    Mesh local = mesh;
    const int index[] = {2};
    const glm::vec3 value[] = {{1, 1, 0}};
    local.SetVerticesAt(index, value);
    mesh.SetVerticesAt(index, value);
    local.RecalculateNormalsLocally();
    mesh.RecalculateNormals();
    EXPECT_TRUE(SameBits(local.Normals(), mesh.Normals()));
    mesh.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}});
    mesh.RecalculateNormals();
    // Vertex 3 belongs to the second triangle alone, so a normal here proves that triangle was
    // skipped earlier and not deleted.
    EXPECT_EQ(mesh.Normals()[3], glm::vec3(0, 1, 0)) << "back in range, the triangle counts again";
}

TEST(Mesh, LocalNormalsEqualTheFullRecomputationBitForBit) {
    // The awkward grid goes through the vertex-to-triangle table, the plain ones (wider than
    // tall and taller than wide, so rows and columns cannot be swapped) through the grid layout.
    struct Case {
        int columns;
        int rows;
        bool awkward;
    };
    for (const Case c : {Case{24, 24, true}, Case{24, 9, false}, Case{7, 30, false}}) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << (c.awkward ? " awkward" : ""));
        std::mt19937 rng(99u);
        Mesh local = MakeGrid(c.columns, c.rows, rng, c.awkward);
        // Copied before PrepareLocalNormals, so `full` starts with the same positions and serves
        // as the reference that recomputes everything each round.
        Mesh full = local;
        local.PrepareLocalNormals();
        EXPECT_EQ(local.UsesGridLayout(), !c.awkward);
        std::uniform_int_distribution<int> pick(0, local.VertexCount() - 1);
        std::uniform_real_distribution<float> move(-0.3f, 0.3f);
        // Values where the sums' special cases decide the bits: a corner moved onto its neighbour
        // (zero faces), squares that overflow (an infinite length), NaN.
        const float nan = std::nanf("");
        // 1e20 squared is 1e40, beyond float's limit of about 3.4e38, so a length taken from it
        // becomes infinite.
        const glm::vec3 special[] = {{0, 0, 0}, {1e20f, 0, 1e20f}, {nan, 0, 0}, {0, -1e19f, nan}};
        for (int round = 0; round < 60; ++round) {
            // Several uploads between recomputations, overlapping, sometimes far apart; every
            // other one written in place.
            const int uploads = 1 + round % 3;
            for (int u = 0; u < uploads; ++u) {
                std::vector<int> indices;
                std::vector<glm::vec3> values;
                const int centre = pick(rng);
                for (int k = 0; k < 1 + round % 20; ++k) {
                    // Odd k stays close to the centre and even k jumps in steps of 24, so one
                    // batch touches a cluster and distant spots. The remainder keeps v in range
                    // and may name a vertex twice: with 24 x 9 = 216 vertices, k = 18 adds 432 and
                    // lands on the centre again, and both meshes must settle on the same value.
                    const int v = (centre + k * (k % 2 ? 1 : 24)) % local.VertexCount();
                    indices.push_back(v);
                    glm::vec3 value = local.Vertices()[v] + glm::vec3(move(rng), move(rng), move(rng));
                    // Runs in rounds 4, 13, 22 and so on. In round 13, k = 1 and k = 11 copy the
                    // position of the next vertex, while k = 6 takes special[1], the overflowing
                    // one.
                    if (round % 9 == 4 && k % 5 == 1) {
                        value = k % 10 == 1 ? local.Vertices()[(v + 1) % local.VertexCount()]
                                            : special[(round / 9 + k / 10) % 4];
                    }
                    values.push_back(value);
                }
                if (u % 2 == 0) {
                    local.SetVerticesAt(indices, values);
                } else {
                    local.WriteVertices([&](auto write) {
                        for (std::size_t k = 0; k < indices.size(); ++k) {
                            write(indices[k], values[k]);
                        }
                    });
                }
                // The reference takes the same batch through SetVerticesAt every time, so in odd
                // uploads the two ways of writing are compared as well.
                full.SetVerticesAt(indices, values);
            }
            if (round % 9 == 8) {
                // Back to finite positions, so that later rounds are not all NaN.
                std::vector<glm::vec3> clean = MakeGrid(c.columns, c.rows, rng, c.awkward).Vertices();
                local.SetVerticesAt(AllIndices(local.VertexCount()), clean);
                full.SetVerticesAt(AllIndices(full.VertexCount()), clean);
            }
            // Only `local` gets these normals, because `full` overwrites its own anyway. If
            // `local` went on patching near the writes, untouched vertices would keep (1, 0, 0)
            // and the comparison would fail.
            if (round == 20) {
                // Normals set from outside and a whole new position array: both start over in full.
                local.SetNormals(std::vector<glm::vec3>(local.VertexCount(), glm::vec3(1, 0, 0)));
            }
            // Only vertex 7 differs, but the array arrives whole and without indices, so `local`
            // gets no hint of where to look.
            if (round == 40) {
                std::vector<glm::vec3> moved = local.Vertices();
                moved[7].y += 1.0f;
                local.SetVertices(moved);
                full.SetVertices(moved);
            }
            local.RecalculateNormalsLocally();
            full.RecalculateNormals();
            ASSERT_TRUE(SameBits(local.Normals(), full.Normals())) << "round " << round;
        }
    }
}

TEST(Mesh, FirstLocalRecomputationReplacesNormalsThatCameWithTheMesh) {
    std::mt19937 rng(5u);
    Mesh local = MakeAwkwardGrid(8, rng);  // normals all (0, 1, 0), not what the shape gives
    Mesh full = local;
    local.PrepareLocalNormals();
    EXPECT_EQ(local.Normals()[10], glm::vec3(0, 1, 0)) << "preparing changes no normal";
    // No vertex has moved since preparing, yet the normals must be replaced: the local path may
    // skip work only once the stored normals are its own result.
    local.RecalculateNormalsLocally();
    full.RecalculateNormals();
    EXPECT_TRUE(SameBits(local.Normals(), full.Normals()));
    const auto count = local.ChangeCount();
    local.RecalculateNormalsLocally();
    EXPECT_EQ(local.ChangeCount(), count) << "nothing changed, nothing recomputed";
}

// DeferNormals only marks the normals as due. The const Normals() hands out what is stored, even
// if stale, and the non-const one computes first, so the choice of overload decides whether a read
// triggers the work.
TEST(Mesh, DeferredNormalsAreComputedByTheirReader) {
    std::mt19937 rng(3u);
    Mesh mesh = MakeGrid(12, 10, rng, false);
    mesh.RecalculateNormals();
    mesh.PrepareLocalNormals();
    Mesh full = mesh;
    std::uniform_int_distribution<int> pick(0, mesh.VertexCount() - 1);
    // Rounds read after one write, after a few, and after more writes than the mesh has vertices
    // (the local bookkeeping gives up and the reader recomputes everything).
    for (const int writes : {1, 3, 50}) {
        SCOPED_TRACE(writes);
        const std::vector<glm::vec3> before = std::as_const(mesh).Normals();
        const std::uint64_t seen = mesh.ChangeCount();
        for (int w = 0; w < writes; ++w) {
            std::vector<int> indices;
            std::vector<glm::vec3> values;
            for (int k = 0; k < 5; ++k) {
                const int v = pick(rng);
                indices.push_back(v);
                values.push_back(mesh.Vertices()[v] +
                                 glm::vec3(0.0f, 0.1f * static_cast<float>(k + 1), 0.0f));
            }
            mesh.SetVerticesAt(indices, values);
            full.SetVerticesAt(indices, values);
            mesh.DeferNormals();
        }
        EXPECT_TRUE(mesh.NormalsDue());
        EXPECT_TRUE(SameBits(std::as_const(mesh).Normals(), before)) << "nothing computed before a read";
        const std::uint64_t positions = mesh.PositionsVersion();
        // Taken before the read below, because computing the normals widens the reported range and
        // the two are compared afterwards.
        const engine::VertexRange written = mesh.ChangesSince(seen).vertices;
        full.RecalculateNormals();
        EXPECT_TRUE(SameBits(mesh.Normals(), full.Normals()));
        EXPECT_FALSE(mesh.NormalsDue());
        EXPECT_EQ(mesh.PositionsVersion(), positions) << "normals are not a write of positions";
        // What the reader uploads next covers the neighbours' normals too.
        const engine::VertexRange changed = mesh.ChangesSince(seen).vertices;
        EXPECT_LE(changed.first, written.first);
        EXPECT_GE(changed.last, written.last);
    }
    // Normals given from outside replace a deferred recomputation.
    const int index[] = {30};
    const glm::vec3 value[] = {{3, 2, 1}};
    mesh.SetVerticesAt(index, value);
    mesh.DeferNormals();
    const std::vector<glm::vec3> given(mesh.VertexCount(), glm::vec3(0, 0, 1));
    // The due mark has to be dropped here, or the next read would recompute and overwrite the
    // normals just given.
    mesh.SetNormals(given);
    EXPECT_FALSE(mesh.NormalsDue());
    EXPECT_TRUE(SameBits(mesh.Normals(), given));
}

TEST(Mesh, ChangesSinceACountCoverWhatChanged) {
    std::mt19937 rng(1u);
    Mesh mesh = MakeAwkwardGrid(10, rng);
    mesh.RecalculateNormals();
    mesh.PrepareLocalNormals();
    const std::uint64_t prepared = mesh.ChangeCount();
    EXPECT_TRUE(mesh.ChangesSince(prepared).Empty());
    // Listed high to low on purpose: the range must still come out as [44, 56).
    const int indices[] = {55, 44};
    const glm::vec3 values[] = {{5, 1, 5}, {4, 1, 4}};
    mesh.SetVerticesAt(indices, values);
    const std::uint64_t moved = mesh.ChangeCount();
    EXPECT_EQ(mesh.ChangesSince(prepared).vertices.first, 44);
    EXPECT_EQ(mesh.ChangesSince(prepared).vertices.last, 56);
    mesh.RecalculateNormalsLocally();
    // The normals of their neighbours changed too: 34 (below 44) to 65 (above 55).
    EXPECT_EQ(mesh.ChangesSince(prepared).vertices.first, 34);
    // In this ten-wide grid a vertex v shares triangles with vertices from v - 10 to v + 10, so 44
    // reaches down to 34 and 55 up to 65, which puts the half-open end at 66.
    EXPECT_EQ(mesh.ChangesSince(prepared).vertices.last, 66);
    EXPECT_EQ(mesh.ChangesSince(moved).vertices.first, 34) << "a later count sees only the normals";
    const std::uint64_t normals = mesh.ChangeCount();
    mesh.SetUvs(std::vector<glm::vec2>(mesh.VertexCount()));
    // A whole-array upload reports every vertex, even though the earlier writes touched only a
    // few.
    EXPECT_EQ(mesh.ChangesSince(normals).vertices.first, 0);
    EXPECT_EQ(mesh.ChangesSince(normals).vertices.last, mesh.VertexCount());
    EXPECT_FALSE(mesh.ChangesSince(normals).triangles);
    const std::uint64_t uvs = mesh.ChangeCount();
    mesh.SetTriangles(mesh.Triangles());
    EXPECT_TRUE(mesh.ChangesSince(uvs).triangles);
    EXPECT_TRUE(mesh.ChangesSince(uvs).vertices.Empty()) << "a new triangle list places no vertices";

    // Many uploads between two reads are told as those uploads, not as the mesh's history.
    const std::uint64_t read = mesh.ChangeCount();
    // Twenty single-vertex uploads cover 60 to 79, so the range is [60, 80). Falling back to
    // "everything changed" would report 0 to 101 instead.
    for (int i = 0; i < 20; ++i) {
        const int index[] = {60 + i};
        const glm::vec3 value[] = {{1, 2, 3}};
        mesh.SetVerticesAt(index, value);
    }
    EXPECT_EQ(mesh.ChangesSince(read).vertices.first, 60);
    EXPECT_EQ(mesh.ChangesSince(read).vertices.last, 80);
    EXPECT_FALSE(mesh.ChangesSince(read).triangles);
}

TEST(Mesh, BoundsDynamicHintAndCopy) {
    Mesh mesh = Mesh::FromArrays({{-1, 2, 0}, {3, -2, 1}, {0, 0, 5}}, {}, {}, {0, 1, 2});
    mesh.RecalculateBounds();
    // The corners are (-1, -2, 0) and (3, 2, 5): the centre is their midpoint and the extents are
    // half the size, so Min() is centre minus extents.
    EXPECT_EQ(mesh.Bounds().center, glm::vec3(1, 0, 2.5f));
    EXPECT_EQ(mesh.Bounds().extents, glm::vec3(2, 2, 2.5f));
    EXPECT_EQ(mesh.Bounds().Min(), glm::vec3(-1, -2, 0));
    EXPECT_FALSE(mesh.IsDynamic());
    mesh.MarkDynamic();
    EXPECT_TRUE(mesh.IsDynamic());

    // A copy owns its arrays, so moving its vertices leaves the source alone, while the dynamic
    // hint is carried over.
    Mesh copy = mesh;
    copy.SetVertices({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    EXPECT_EQ(mesh.Vertices()[0], glm::vec3(-1, 2, 0));
    EXPECT_TRUE(copy.IsDynamic());

    // With no vertices there is no minimum or maximum to take, and the bounds must collapse to
    // zero size.
    Mesh empty;
    empty.RecalculateBounds();
    EXPECT_EQ(empty.Bounds().extents, glm::vec3(0.0f));
}

}  // namespace
