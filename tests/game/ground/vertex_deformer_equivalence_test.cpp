/*
 * Drives an indexed vertex deformer and a plain reference through the same random operations and
 * demands bit-identical results. Each scenario fixes a mesh kind and a set of mode switches,
 * builds one mesh, copies it, and then runs 400 steps of requests, frames, resets, pose changes
 * and setting toggles. Both sides receive the same drawn values, so a random number is drawn once
 * and passed to both calls. After each step the fixture compares five vertex arrays and two
 * pending-work flags, and the test stops at the first difference because later ones would only
 * follow from it.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/graphics/mesh.h"
#include "game/ground/procedural_plane_mesh.h"
#include "game/ground/vertex_deformer.h"
#include "tests/support/vertex_deformer_reference.h"

namespace {

using game::ReferenceVertexDeformer;
using game::SurfacePose;
using game::VertexDeformer;
using game::VertexDeformSettings;
using game::WorkerTrackRequest;

// First index where two arrays differ in any bit, or -1.
int FirstDifference(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
    if (a.size() != b.size()) {
        // Arrays of unequal length count as differing at index 0, so the caller's check against -1
        // fails. Describe tests the sizes first and so never indexes with this value.
        return 0;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Comparing bytes is stricter than == for signed zeros and looser for NaN: -0 and 0 differ
        // here, while a NaN matches another with the same bits. The awkward mesh needs both.
        if (std::memcmp(&a[i], &b[i], sizeof(glm::vec3)) != 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Needs a valid index whenever the sizes match. The assertion that streams it evaluates its
// message only on failure, so it is not called with -1.
std::string Describe(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b, int i) {
    if (a.size() != b.size()) {
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    }
    const auto show = [](const glm::vec3& v) {
        return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
    };
    return "vertex " + std::to_string(i) + ": " + show(a[i]) + " vs " + show(b[i]);
}

enum class MeshKind { Flat, Bumpy, Awkward };

// The scenario table fills this aggregate by position, so reordering or inserting a bool silently
// changes the meaning of the rows below.
struct Scenario {
    const char* name;
    MeshKind mesh;
    bool custom;
    bool continuous;
    bool repair;
    bool fitToInput;
    bool sidewaysOffsets;
    bool worker;
    bool toggleSettings;  // flip the mode settings at random moments
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Scenario& scenario, std::ostream* os) {
    *os << scenario.name;
}

// A plane of 33 x 33 vertices over 8 x 8 units, optionally with bumps and with normals that do
// not match its shape; the awkward one also carries -0 components, a NaN and an infinity.
engine::Mesh MakeSurface(MeshKind kind, std::mt19937& rng) {
    engine::Mesh mesh = game::GeneratePlaneMesh({8.0f, 8.0f, 33});
    if (kind == MeshKind::Flat) {
        return mesh;
    }
    std::uniform_real_distribution<float> bump(-0.4f, 0.4f);
    std::vector<glm::vec3> vertices = mesh.Vertices();
    for (glm::vec3& v : vertices) {
        // The height is replaced, by up to 0.4 either way, while x only shifts by at most 0.05 *
        // 0.4 = 0.02, far less than the grid spacing of 8 / 32 = 0.25.
        v.y = bump(rng);
        v.x += 0.05f * bump(rng);
    }
    if (kind == MeshKind::Awkward) {
        // The fixed indices rely on the 33 x 33 = 1089 vertices made above; a smaller plane would
        // put 700 out of range.
        vertices[5].y = -0.0f;
        vertices[40] = glm::vec3(-0.0f, -0.0f, vertices[40].z);
        vertices[300].y = std::numeric_limits<float>::quiet_NaN();
        vertices[700].x = std::numeric_limits<float>::infinity();
    }
    mesh.SetVertices(vertices);  // normals stay those of the flat plane
    return mesh;
}

glm::mat4 RandomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> scale(0.5f, 2.0f);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    glm::vec3 axis(unit(rng), unit(rng), unit(rng));
    // A nearly zero axis has no usable direction to normalise, so the vertical replaces it.
    if (glm::length(axis) < 0.1f) {
        axis = glm::vec3(0.0f, 1.0f, 0.0f);
    }
    // Mostly turned about the vertical, sometimes tilted as well.
    if (rng() % 2 == 0) {
        axis = glm::vec3(0.0f, 1.0f, 0.0f);
    }
    // Builds translation * rotation * scale, so a point is scaled first, then turned, then moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(2.0f * unit(rng), unit(rng), 2.0f * unit(rng)));
    m = glm::rotate(m, angle(rng), glm::normalize(axis));
    return glm::scale(m, glm::vec3(scale(rng), scale(rng), scale(rng)));
}

class VertexDeformerEquivalence : public ::testing::TestWithParam<Scenario> {
protected:
    // The assertions return from this helper only, not from the test, so the caller has to ask
    // HasFatalFailure() before going on.
    void ExpectSame(const std::string& step) {
        const struct {
            const char* what;
            const std::vector<glm::vec3>& ours;
            const std::vector<glm::vec3>& plain;
        } arrays[] = {
            {"target", fast.storedVertices(), reference.storedVertices},
            {"base", fast.originalVertices(), reference.originalVertices},
            {"set-up", fast.startingVertices(), reference.startingVertices},
            {"displayed", fastMesh.Vertices(), referenceMesh.Vertices()},
            {"normals", fastMesh.Normals(), referenceMesh.Normals()},
        };
        for (const auto& a : arrays) {
            const int i = FirstDifference(a.ours, a.plain);
            ASSERT_EQ(i, -1) << step << ": " << a.what << " differ at " << Describe(a.ours, a.plain, i);
        }
        ASSERT_EQ(fast.checkForUpdate_InterSpeed(), reference.checkForUpdate_InterSpeed) << step;
        ASSERT_EQ(fast.checkForUpdate_Repair(), reference.checkForUpdate_Repair) << step;
    }

    VertexDeformer fast;
    ReferenceVertexDeformer reference;
    engine::Mesh fastMesh;
    engine::Mesh referenceMesh;
};

TEST_P(VertexDeformerEquivalence, RandomOperationsGiveIdenticalArraysAndFlags) {
    const Scenario& sc = GetParam();
    // Seeding from the name gives scenarios different sequences; renaming one changes what it
    // runs.
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(sc.name)));
    fastMesh = MakeSurface(sc.mesh, rng);
    // The mesh is copied rather than built twice, because a second MakeSurface call would draw
    // different bumps from the generator.
    referenceMesh = fastMesh;
    fast.Initialise(fastMesh);
    reference.Initialise(referenceMesh);

    VertexDeformSettings settings;
    settings.frw_CustomInteractionSpeed = sc.custom;
    settings.frw_ContinuousEffect = sc.continuous;
    settings.frw_RepairSurface = sc.repair;
    settings.frw_FitToInputRadius = sc.fitToInput;
    settings.frw_InteractionSpeed = 6.0f;
    settings.frw_RepairSpeed = 3.0f;

    glm::mat4 matrix = RandomMatrix(rng);
    // Only the indexed side has this step. It is not repeated after a pose change, so later
    // requests also arrive with poses other than the one given here.
    fast.PrepareIndex(SurfacePose::FromMatrix(matrix));
    std::uniform_real_distribution<float> place(-7.0f, 7.0f);
    std::uniform_real_distribution<float> radius(0.1f, 2.5f);
    std::uniform_real_distribution<float> depth(-1.0f, 0.5f);
    std::uniform_real_distribution<float> side(-0.3f, 0.3f);
    std::uniform_real_distribution<float> frame(0.0f, 0.05f);
    std::uniform_int_distribution<int> choice(0, 99);

    for (int step = 0; step < 400; ++step) {
        // One draw from 0 to 99 picks the operation: 45 % requests, 43 % frames, 4 % resets, 5 %
        // pose changes and 3 % toggles.
        const int c = choice(rng);
        std::string what;
        if (c < 45) {
            const glm::vec3 point(place(rng), place(rng), place(rng));
            const float r = radius(rng);
            glm::vec3 offset(0.0f, depth(rng), 0.0f);
            if (sc.sidewaysOffsets) {
                offset.x = side(rng);
                offset.z = side(rng);
            }
            if (sc.worker) {
                WorkerTrackRequest request;
                request.Thrd_AtPoint = point;
                // The worker request carries the radius already resolved against the settings,
                // whereas CreateTrack below takes the raw radius together with the settings.
                request.Thrd_Radius = game::TrackRadius(settings, r);
                request.Thrd_Dir = offset;
                request.Thrd_RealPos = glm::vec3(matrix[3]);
                // The worker's pose is given as separate parts. Only the position comes from the
                // matrix; rotation and scale are drawn here, with x scale between 0.97 and 1.03.
                request.Thrd_RealRot =
                    glm::angleAxis(place(rng), glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
                request.Thrd_RealSca = glm::vec3(1.0f + 0.1f * side(rng), 1.0f, 0.9f);
                // Running the same request twice before finishing it mimics a worker that loops
                // faster than the main thread publishes.
                for (int pass = 0; pass < 2; ++pass) {
                    fast.ApplyWorkerPass(request);
                    reference.WorkerPass(request);
                }
                fast.FinishRequest(settings, fastMesh);
                reference.FinishRequest(settings, referenceMesh);
                what = "worker request";
            } else {
                fast.CreateTrack(settings, point, r, offset, SurfacePose::FromMatrix(matrix), fastMesh);
                reference.CreateTrack(settings, point, r, offset, matrix, referenceMesh);
                what = "request";
            }
        } else if (c < 88) {
            // Draws 45 to 49 use a whole second, where speed 6 gives a rate of 6 and the
            // interpolation clamps to the target; the rest use at most 0.05 s, a rate of up to
            // 0.3.
            const float dt = c < 50 ? 1.0f : frame(rng);
            fast.AfterFrame(settings, dt, fastMesh);
            reference.AfterFrame(settings, dt, referenceMesh);
            what = "frame";
        } else if (c < 92) {
            fast.ResetSurface();
            reference.ResetSurface();
            what = "reset";
        } else if (c < 97) {
            // Moving, turning, tilting and scaling the surface between requests.
            matrix = c < 94 ? glm::translate(glm::mat4(1.0f), glm::vec3(side(rng), 0.0f, side(rng))) * matrix
                            : RandomMatrix(rng);
            // Draws 92 and 93 nudge the surface in world space, 94 to 96 replace the pose. Neither
            // deformer is told, so the new matrix first matters at the next request.
            what = "pose change";
        } else if (sc.toggleSettings) {
            // Draws 97 to 99 flip the custom speed, and 99 flips the continuous effect as well, so
            // work begun in one mode may be continued in another. Scenarios without toggling do
            // nothing on these draws and only compare again.
            settings.frw_CustomInteractionSpeed = !settings.frw_CustomInteractionSpeed;
            if (c == 99) {
                settings.frw_ContinuousEffect = !settings.frw_ContinuousEffect;
            }
            what = "settings toggle";
        }
        ExpectSame("step " + std::to_string(step) + " (" + what + ")");
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The flags after the mesh kind are custom, continuous, repair, fit, sideways, worker and toggle,
// in that order. The last argument turns the name into the test's suffix, so names must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, VertexDeformerEquivalence,
    ::testing::Values(
        Scenario{"Plain", MeshKind::Flat, false, false, false, false, false, false, false},
        Scenario{"Repair", MeshKind::Bumpy, false, false, true, false, true, false, false},
        Scenario{"Easing", MeshKind::Bumpy, true, false, false, false, false, false, false},
        Scenario{"EasingRepair", MeshKind::Bumpy, true, false, true, true, true, false, false},
        Scenario{"Continuous", MeshKind::Bumpy, true, true, false, false, false, false, false},
        Scenario{"ContinuousRepair", MeshKind::Bumpy, true, true, true, false, true, false, false},
        Scenario{"Worker", MeshKind::Bumpy, false, false, true, false, true, true, false},
        Scenario{"WorkerContinuous", MeshKind::Bumpy, true, true, true, false, false, true, false},
        Scenario{"Toggled", MeshKind::Bumpy, false, false, true, true, true, false, true},
        Scenario{"AwkwardValues", MeshKind::Awkward, true, false, true, false, true, false, true}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
