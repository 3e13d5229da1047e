/*
 * Fires random discs at a HorizontalGrid and checks its candidates against a plain scan over the
 * points, whose two horizontal keys are their dot products with the map's rows. A grid is built
 * from points and a map, then told of moves through Update while the test keeps its own point list
 * in step. Further cases pin when the rows and columns shortcut holds and which later maps a built
 * grid still fits.
 */
#include "game/ground/horizontal_grid.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "game/ground/surface_pose.h"

namespace {

using game::HorizontalGrid;
using game::HorizontalMap;

// Every vertex whose key lies within the radius must be visited, and none twice.
void ExpectQueriesComplete(const HorizontalGrid& grid, const std::vector<glm::vec3>& points,
                           const HorizontalMap& map, std::mt19937& rng) {
    std::uniform_real_distribution<double> place(-12.0, 12.0);
    std::uniform_real_distribution<double> radius(0.0, 4.0);
    for (int q = 0; q < 200; ++q) {
        const double qx = place(rng);
        const double qz = place(rng);
        const double r = radius(rng);
        std::vector<int> seen(points.size(), 0);
        // Candidates may lie outside the disc, since the grid narrows the search without deciding
        // it; the counts below therefore demand a visit inside the radius and merely forbid a
        // second one elsewhere.
        grid.ForEachCandidate(qx, qz, r, [&](int v) { ++seen[v]; });
        for (std::size_t v = 0; v < points.size(); ++v) {
            ASSERT_LE(seen[v], 1) << "vertex " << v << " visited twice";
            const glm::dvec3 p(points[v]);
            const double kx = glm::dot(map.rowX, p);
            const double kz = glm::dot(map.rowZ, p);
            // A vertex with a NaN key fails this comparison, so it may be visited or skipped, but
            // still not twice.
            if (std::hypot(kx - qx, kz - qz) <= r) {
                ASSERT_EQ(seen[v], 1) << "vertex " << v << " missed by query " << q;
            }
        }
    }
}

TEST(HorizontalGrid, QueriesFindEverythingAfterSidewaysMoves) {
    std::mt19937 rng(3u);
    std::uniform_real_distribution<float> place(-8.0f, 8.0f);
    std::vector<glm::vec3> points(2000);
    for (glm::vec3& p : points) {
        p = glm::vec3(place(rng), place(rng), place(rng));
    }
    // Tilted and scaled: the height enters the keys.
    const glm::mat4 m = glm::scale(glm::rotate(glm::mat4(1.0f), 0.7f, glm::normalize(glm::vec3(1, 2, 0.5f))),
                                   glm::vec3(1.5f, 0.5f, 1.0f));
    const HorizontalMap map = game::SurfacePose::FromMatrix(m).Horizontal();
    HorizontalGrid grid;
    grid.Build(points, map);
    ExpectQueriesComplete(grid, points, map, rng);

    // Move vertices around, out of the grid's box, back home and into NaN.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(points.size()) - 1);
    std::uniform_real_distribution<float> far(-30.0f, 30.0f);
    for (int k = 0; k < 3000; ++k) {
        const int v = pick(rng);
        // Two moves in three are small nudges and the third is a jump to anywhere within 30 units,
        // which can leave the box of the built points (8 units each way) or return to it.
        glm::vec3 to =
            k % 3 == 0 ? glm::vec3(far(rng), far(rng), far(rng)) : points[v] + glm::vec3(0.3f, -0.2f, 0.1f);
        // Happens at k = 7, 507, 1007 and so on. Nudging such a vertex keeps its x NaN, so a later
        // jump is what brings it back, and Update must cope with NaN as the old position too.
        if (k % 500 == 7) {
            to.x = std::nanf("");
        }
        // Update takes the old position, so the list entry is overwritten after the call.
        grid.Update(v, points[v], to);
        points[v] = to;
    }
    ExpectQueriesComplete(grid, points, map, rng);
}

TEST(HorizontalGrid, PlaneLatticeQueriesByRowsUntilAKeyMoves) {
    // Rows and columns unevenly spaced, more columns than rows; heights do not enter the keys.
    std::mt19937 rng(11u);
    std::vector<glm::vec3> points;
    for (int z = 0; z < 20; ++z) {
        for (int x = 0; x < 31; ++x) {
            points.emplace_back(-10.0f + 0.6f * x + 0.01f * x * x, 0.0f, -9.0f + z * z * 0.05f);
        }
    }
    const HorizontalMap map = game::SurfacePose{}.Horizontal();
    HorizontalGrid grid;
    grid.Build(points, map);
    EXPECT_TRUE(grid.Lattice());
    ExpectQueriesComplete(grid, points, map, rng);

    // Vertex 40 is row 1, column 9 of the 31-column rows.
    grid.Update(40, points[40], points[40] + glm::vec3(0.0f, -0.7f, 0.0f));
    points[40].y -= 0.7f;
    EXPECT_TRUE(grid.Lattice()) << "a height change keeps every key";
    // Sideways, even within its cell: the rows no longer describe the keys.
    grid.Update(41, points[41], points[41] + glm::vec3(1e-3f, 0.0f, 0.0f));
    points[41].x += 1e-3f;
    EXPECT_FALSE(grid.Lattice());
    ExpectQueriesComplete(grid, points, map, rng);

    points.pop_back();  // a short last row is no lattice
    // Building again must replace the earlier content: the visit counts now have 619 entries, so a
    // leftover vertex 619 would index past them.
    grid.Build(points, map);
    EXPECT_FALSE(grid.Lattice());
    ExpectQueriesComplete(grid, points, map, rng);
}

TEST(HorizontalGrid, FitsOnlyTheSameTurnAndScale) {
    const std::vector<glm::vec3> points = {{0, 0, 0}, {1, 0, 1}};
    const auto mapOf = [](const glm::mat4& m) { return game::SurfacePose::FromMatrix(m).Horizontal(); };
    HorizontalGrid grid;
    // Starts at a value that differs from the 0 expected below, so Fits has to write it.
    double extra = -1.0;
    EXPECT_FALSE(grid.Fits(mapOf(glm::mat4(1.0f)), extra)) << "nothing built yet";
    grid.Build(points, mapOf(glm::mat4(1.0f)));
    EXPECT_TRUE(grid.Fits(mapOf(glm::translate(glm::mat4(1.0f), glm::vec3(40, 3, -7))), extra));
    EXPECT_EQ(extra, 0.0) << "moving the surface keeps the grid";
    EXPECT_FALSE(grid.Fits(mapOf(glm::rotate(glm::mat4(1.0f), 0.1f, glm::vec3(0, 1, 0))), extra));
    EXPECT_FALSE(grid.Fits(mapOf(glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 1))), extra));
}

}  // namespace
