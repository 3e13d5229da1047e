/*
 * Checks the indexed vertex deformer against a plain reference loop, bit for bit, and against
 * results worked out by hand. A request presses the target shape (storedVertices) and, without
 * custom interaction speed, shows it on the mesh at once; otherwise the following frames move the
 * display towards it. Repair leads the target back to the base (originalVertices), and the two
 * checkForUpdate flags tell whether a frame still has work. Most tests go through Pair, which
 * gives both deformers the same calls and compares them after each one. The contact rules and the
 * small vertex functions are tested directly.
 */
#include "game/ground/vertex_deformer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/graphics/mesh.h"
#include "engine/log/log.h"
#include "game/ground/procedural_plane_mesh.h"
#include "game/ground/vertex_contact.h"
#include "game/ground/vertex_rules.h"
#include "tests/support/vertex_deformer_reference.h"

namespace {

using game::ReferenceVertexDeformer;
using game::SurfacePose;
using game::VertexDeformer;
using game::VertexDeformSettings;

// Compares bytes, not values, so 0.0 and -0.0 count as different. The sizes are compared first,
// which keeps memcmp inside both arrays.
bool SameBits(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec3)) == 0;
}

// A surface of loose vertices (one triangle keeps the normals busy) for exact placements.
engine::Mesh LooseVertices(const std::vector<glm::vec3>& vertices) {
    // The triangle lies about 70 units from the origin, out of reach of the requests made here.
    // Its corners take indices 0 to 2, so the loose vertices start at 3.
    std::vector<glm::vec3> all = {{-50, 0, -50}, {-50, 0, -49}, {-49, 0, -50}};
    all.insert(all.end(), vertices.begin(), vertices.end());
    return engine::Mesh::FromArrays(all, {}, {}, {0, 1, 2});
}

// Runs the same request through the indexed deformer and the plain loop; both must agree.
struct Pair {
    explicit Pair(engine::Mesh mesh) : fastMesh(mesh), plainMesh(std::move(mesh)) {
        fast.Initialise(fastMesh);
        plain.Initialise(plainMesh);
    }
    // The plain loop takes the matrix itself, the indexed deformer the pose made from it. The base
    // shapes are not compared here, only in Frame. A mismatch is recorded and the test runs on, so
    // a caller that must stop has to ask for the failure itself.
    void Request(const VertexDeformSettings& s, glm::vec3 at, float radius, glm::vec3 offset,
                 const glm::mat4& pose = glm::mat4(1.0f)) {
        fast.CreateTrack(s, at, radius, offset, SurfacePose::FromMatrix(pose), fastMesh);
        plain.CreateTrack(s, at, radius, offset, pose, plainMesh);
        EXPECT_TRUE(SameBits(fast.storedVertices(), plain.storedVertices));
        EXPECT_TRUE(SameBits(fastMesh.Vertices(), plainMesh.Vertices()));
    }
    // Both sides step by the same dt in seconds. The flags are compared too, because a side that
    // disarms a frame early would only show different vertices later.
    void Frame(const VertexDeformSettings& s, float dt) {
        fast.AfterFrame(s, dt, fastMesh);
        plain.AfterFrame(s, dt, plainMesh);
        EXPECT_TRUE(SameBits(fast.storedVertices(), plain.storedVertices));
        EXPECT_TRUE(SameBits(fast.originalVertices(), plain.originalVertices));
        EXPECT_TRUE(SameBits(fastMesh.Vertices(), plainMesh.Vertices()));
        EXPECT_EQ(fast.checkForUpdate_InterSpeed(), plain.checkForUpdate_InterSpeed);
        EXPECT_EQ(fast.checkForUpdate_Repair(), plain.checkForUpdate_Repair);
    }
    // Declared before plainMesh on purpose: members are initialised in this order, so the
    // constructor copies the mesh here before it moves it into plainMesh. Swapped, this copy would
    // come from a mesh already moved from.
    engine::Mesh fastMesh;
    engine::Mesh plainMesh;
    VertexDeformer fast;
    ReferenceVertexDeformer plain;
};

constexpr int kFirst = 3;  // index of the first loose vertex

TEST(VertexDeformer, RadiusBoundaryIsStrictAndHeightsAreIgnored) {
    const float r = 0.8f;
    // The largest float below the radius, so r and inside are neighbours and the test pins the
    // comparison to less than, not less than or equal.
    const float inside = std::nextafter(r, 0.0f);
    struct Case {
        glm::vec3 offset;  // from the request point
        bool moved;
    };
    const Case cases[] = {
        {{r, 0, 0}, false},     {{inside, 0, 0}, true},  {{0, 0, -r}, false}, {{0, 0, -inside}, true},
        {{0.3f, 100, 0}, true}, {{0.3f, -100, 0}, true}, {{0, 37, 0}, true},  {{0.81f, 0, 0}, false},
    };
    // At the origin the distances are exact: sqrt(0.8f * 0.8f) is 0.8f.
    std::vector<glm::vec3> local;
    for (const Case& c : cases) {
        local.push_back(c.offset);
    }
    Pair pair(LooseVertices(local));
    VertexDeformSettings s;
    // The radius in force is the default frwRadius of 0.8, as fitting is off. The 123 passed here
    // would reach every vertex if it were used. The request's own height of 5 must not matter
    // either.
    pair.Request(s, glm::vec3(0, 5, 0), 123.0f, glm::vec3(0, -1, 0));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const glm::vec3 expected = cases[i].moved ? local[i] + glm::vec3(0, -1, 0) : local[i];
        EXPECT_EQ(pair.fast.storedVertices()[kFirst + i], expected) << "case " << i;
    }
}

TEST(VertexDeformer, VerticesJustInsideTheRadiusAfterTheWorldTransformAreFound) {
    // Each request reaches exactly one vertex further: its radius is the float just above that
    // vertex's distance as the 32-bit test finds it through the pose, while the index keeps its
    // keys in double precision, a rounding apart. Scaled and moved, not turned: the plane's rows
    // keep one key each, so the index bounds every row by the keys themselves, with no cell slack.
    glm::mat4 pose = glm::translate(glm::mat4(1.0f), glm::vec3(3.7f, 0.4f, -2.9f));
    pose = glm::scale(pose, glm::vec3(1.37f, 1.0f, 0.83f));
    Pair pair(game::GeneratePlaneMesh({8.0f, 8.0f, 33}));
    VertexDeformSettings s;
    s.frw_FitToInputRadius = true;
    const glm::vec3 at(4.1f, 0.0f, -2.3f);
    // 33 vertices per side make 1089. A step of 7 shares no factor with 33, so the 156 requests
    // fall in all columns of the grid.
    for (int v = 0; v < static_cast<int>(pair.plain.storedVertices.size()); v += 7) {
        const glm::vec3 w = glm::vec3(pose * glm::vec4(pair.plain.storedVertices[v], 1.0f));
        // The test is strict, so a radius equal to the distance would miss the vertex and the next
        // float up just takes it in. Earlier requests moved vertices only vertically and the pose
        // does not tilt them, so the distances stay those of the flat plane.
        const float radius = std::nextafter(game::HorizontalDistance(at, w), INFINITY);
        // A depth of its own for every request, so a vertex left out keeps an older one.
        pair.Request(s, at, radius, glm::vec3(0.0f, -0.001f * static_cast<float>(v + 1), 0.0f), pose);
        // Pair only records its mismatches; this stops at the first vertex that failed and names
        // it.
        ASSERT_FALSE(::testing::Test::HasFailure()) << "vertex " << v;
    }
}

TEST(VertexDeformer, RequestPointIsConvertedThroughTheSurfaceTransform) {
    // A surface standing at (10, 0, 10), turned a quarter about the vertical and twice as wide:
    // local (1, 0, 0) lies at world (10, 0, 8).
    glm::mat4 pose = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 10));
    // The calls multiply on the right, so the scale acts first: (1, 0, 0) becomes (2, 0, 0), the
    // turn makes it (0, 0, -2), and the move puts it at (10, 0, 8). The local origin lands at (10,
    // 0, 10), 2 units from the request and outside 0.8.
    pose = glm::rotate(pose, glm::radians(90.0f), glm::vec3(0, 1, 0));
    pose = glm::scale(pose, glm::vec3(2, 1, 1));
    Pair pair(LooseVertices({{0, 0, 0}, {1, 0, 0}, {10, 0, 10}}));
    VertexDeformSettings s;
    pair.Request(s, glm::vec3(10, 0, 8), 0, glm::vec3(0, -1, 0), pose);
    EXPECT_EQ(pair.fast.storedVertices()[kFirst].y, 0.0f);
    EXPECT_EQ(pair.fast.storedVertices()[kFirst + 1].y, -1.0f);
    EXPECT_EQ(pair.fast.storedVertices()[kFirst + 2].y, 0.0f) << "local coordinates are not world ones";
}

TEST(VertexDeformer, SecondIdenticalRequestChangesNothing) {
    Pair pair(game::GeneratePlaneMesh({8.0f, 8.0f, 33}));
    VertexDeformSettings s;
    pair.Request(s, glm::vec3(0.3f, 0, 0.2f), 0, glm::vec3(0.1f, -0.5f, 0));
    const std::vector<glm::vec3> target = pair.fast.storedVertices();
    const std::vector<glm::vec3> shown = pair.fastMesh.Vertices();
    const std::vector<glm::vec3> normals = pair.fastMesh.Normals();
    const auto count = pair.fastMesh.ChangeCount();
    // The target is the base plus the offset, not the previous target plus the offset; otherwise
    // the depth would go from -0.5 to -1 here.
    pair.Request(s, glm::vec3(0.3f, 0, 0.2f), 0, glm::vec3(0.1f, -0.5f, 0));
    EXPECT_TRUE(SameBits(pair.fast.storedVertices(), target));
    EXPECT_TRUE(SameBits(pair.fastMesh.Vertices(), shown));
    EXPECT_TRUE(SameBits(pair.fastMesh.Normals(), normals));
    EXPECT_EQ(pair.fastMesh.ChangeCount(), count) << "nothing differs, nothing is uploaded";
    EXPECT_TRUE(SameBits(pair.fastMesh.Normals(), pair.plainMesh.Normals()));
}

TEST(VertexDeformer, FitToInputRadiusComesFromTheTouchingBodysScale) {
    VertexDeformSettings s;
    s.frw_FitToInputRadius = true;
    game::TouchingBody body;
    body.localScale = glm::vec3(2.0f);
    // Accepting a contact also writes the fitted radius into the settings, so the call has a side
    // effect that the checks below read.
    ASSERT_TRUE(game::AcceptContact(s, body, 1));
    // A quarter of the length of the scale vector: sqrt(4 + 4 + 4) is about 3.464, and a quarter
    // of that is 0.866. The vertices at 0.85 and 0.87 below lie on either side of it.
    EXPECT_FLOAT_EQ(s.frwRadius, 0.25f * std::sqrt(12.0f));
    EXPECT_NEAR(s.frwRadius, 0.866f, 1e-3f);

    // The contact's tracks use it; it stays after the contact.
    Pair pair(LooseVertices({{0.85f, 0, 0}, {0.87f, 0, 0}}));
    pair.Request(s, glm::vec3(0), s.frwRadius, s.frw_Direction);
    EXPECT_EQ(pair.fast.storedVertices()[kFirst].y, -1.0f);
    EXPECT_EQ(pair.fast.storedVertices()[kFirst + 1].y, 0.0f);
    EXPECT_NEAR(s.frwRadius, 0.866f, 1e-3f);

    // Without fitting, a request's own radius is ignored in favour of frwRadius.
    VertexDeformSettings fixed;
    Pair other(LooseVertices({{0.7f, 0, 0}, {0.9f, 0, 0}}));
    // The default 0.8 parts the vertices at 0.7 and 0.9; the 5 passed here would press both.
    other.Request(fixed, glm::vec3(0), 5.0f, glm::vec3(0, -1, 0));
    EXPECT_EQ(other.fast.storedVertices()[kFirst].y, -1.0f);
    EXPECT_EQ(other.fast.storedVertices()[kFirst + 1].y, 0.0f);
}

TEST(VertexDeformer, ContactRules) {
    struct Case {
        const char* what;
        bool allowed;
        std::size_t points;
        float minimumForce;
        bool rigidbody;
        float speed;
        bool accepted;
    };
    const Case cases[] = {
        {"plain contact", true, 1, 0.0f, true, 0.0f, true},
        {"contacts not allowed", false, 1, 0.0f, true, 5.0f, false},
        {"no contact points", true, 0, 0.0f, true, 5.0f, false},
        {"slower than the minimum", true, 2, 2.0f, true, 1.5f, false},
        {"exactly the minimum", true, 2, 2.0f, true, 2.0f, true},
        {"no rigid body is not speed-tested", true, 1, 2.0f, false, 0.0f, true},
    };
    // The minimum force is compared with the body's speed, and a speed equal to it passes. A body
    // without a rigid body skips that test, so 0 against a minimum of 2 is accepted.
    for (const Case& c : cases) {
        VertexDeformSettings s;
        s.frw_RigidbodiesAllowed = c.allowed;
        s.frw_MinimumForceDetection = c.minimumForce;
        game::TouchingBody body;
        body.hasRigidbody = c.rigidbody;
        body.velocity = glm::vec3(0.0f, 0.0f, c.speed);
        EXPECT_EQ(game::AcceptContact(s, body, c.points), c.accepted) << c.what;
        EXPECT_EQ(s.frwRadius, 0.8f) << c.what << ": radius kept without fitting";
    }
}

TEST(VertexDeformer, InteractionSpeedReachesTheTargetInOneFrame) {
    Pair pair(game::GeneratePlaneMesh({4.0f, 4.0f, 9}));
    VertexDeformSettings s;
    s.frw_CustomInteractionSpeed = true;
    pair.Request(s, glm::vec3(0), 0, glm::vec3(0, -1, 0));
    // Index 40 is 4 * 9 + 4, the centre of the 9 by 9 plane, right under the request.
    EXPECT_EQ(pair.fastMesh.Vertices()[40].y, 0.0f) << "custom speed: the request does not upload";
    pair.Frame(s, 1.0f);  // 1.5 x 1 s clamps to 1
    EXPECT_TRUE(SameBits(pair.fastMesh.Vertices(), pair.fast.storedVertices()));
    // The flag follows the comparison made before the vertices move. The frame that reaches the
    // target therefore leaves it armed, and the next one, which finds no difference, clears it.
    EXPECT_TRUE(pair.fast.checkForUpdate_InterSpeed()) << "pairs differed at their test";
    pair.Frame(s, 1.0f);
    EXPECT_FALSE(pair.fast.checkForUpdate_InterSpeed());
}

TEST(VertexDeformer, RepairMovesTargetsBackAndStops) {
    Pair pair(game::GeneratePlaneMesh({4.0f, 4.0f, 9}));
    VertexDeformSettings s;
    s.frw_RepairSurface = true;
    pair.Request(s, glm::vec3(0), 0, glm::vec3(0, -1, 0));
    const float dt = 1.0f / 60.0f;
    pair.Frame(s, dt);
    // 0.5 x 1/60: about 0.83 % of the remaining way per frame.
    EXPECT_NEAR(pair.fast.storedVertices()[40].y, -1.0f + 0.5f / 60.0f, 1e-6f);
    // Without custom interaction speed the repair itself shows the new target, within the same
    // frame.
    EXPECT_EQ(pair.fastMesh.Vertices()[40], pair.fast.storedVertices()[40]);
    int frames = 1;
    // Each frame leaves 119/120 of the way, so the depth of 1 falls below the tolerance of about
    // 1e-5 after some 1376 frames. The cap of 10000 turns a repair that never settles into a
    // failure instead of an endless loop.
    while (pair.fast.checkForUpdate_Repair() && frames < 10000) {
        pair.Frame(s, dt);
        ++frames;
    }
    EXPECT_LT(frames, 10000);
    EXPECT_GT(frames, 1000);
    // The repair ends within the tolerance, not necessarily on the exact base, so a comparison of
    // bits would be too strict here.
    for (std::size_t i = 0; i < pair.fast.storedVertices().size(); ++i) {
        ASSERT_TRUE(game::VerticesEqual(pair.fast.originalVertices()[i], pair.fast.storedVertices()[i])) << i;
    }
    const std::vector<glm::vec3> stopped = pair.fast.storedVertices();
    pair.Frame(s, dt);
    EXPECT_TRUE(SameBits(pair.fast.storedVertices(), stopped)) << "a cleared repair does nothing";
}

TEST(VertexDeformer, ContinuousEffectDeepensWithEveryRequest) {
    Pair pair(game::GeneratePlaneMesh({4.0f, 4.0f, 9}));
    VertexDeformSettings s;
    s.frw_CustomInteractionSpeed = true;
    s.frw_ContinuousEffect = true;
    float previous = 0.0f;
    for (int round = 0; round < 5; ++round) {
        pair.Request(s, glm::vec3(0), 0, glm::vec3(0, -1, 0));
        for (int f = 0; f < 10; ++f) {
            // The default speed of 1.5 covers 0.05 of the remaining way per frame, so ten frames
            // cover 1 - 0.95^10, about 0.4. The base sinks along with the display and the next
            // request starts from it, which makes about 2 after five rounds.
            pair.Frame(s, 1.0f / 30.0f);
        }
        const float depth = pair.fastMesh.Vertices()[40].y;
        EXPECT_LT(depth, previous) << "round " << round;
        previous = depth;
    }
    EXPECT_LT(previous, -1.0f) << "deeper than one offset";
    EXPECT_TRUE(SameBits(pair.fastMesh.Vertices(), pair.fast.originalVertices())) << "display shows the base";

    // Without continuous effect the depth stays at one offset.
    Pair once(game::GeneratePlaneMesh({4.0f, 4.0f, 9}));
    // Custom speed stays on from above, so the one-second frame still goes the whole way. The base
    // stays flat now, and each request aims at the same depth of -1.
    s.frw_ContinuousEffect = false;
    for (int round = 0; round < 3; ++round) {
        once.Request(s, glm::vec3(0), 0, glm::vec3(0, -1, 0));
        once.Frame(s, 1.0f);
    }
    EXPECT_EQ(once.fastMesh.Vertices()[40].y, -1.0f);
}

TEST(VertexDeformer, ResetShowsOnlyAtTheNextUpload) {
    Pair pair(game::GeneratePlaneMesh({8.0f, 8.0f, 17}));
    VertexDeformSettings s;
    pair.Request(s, glm::vec3(-2, 0, -2), 0, glm::vec3(0, -1, 0));
    const std::vector<glm::vec3> tracked = pair.fastMesh.Vertices();
    // Pair has no reset, so both sides are reset by hand; resetting only one would make the next
    // comparison fail. The call takes no mesh, which is why the display keeps the old track.
    pair.fast.ResetSurface();
    pair.plain.ResetSurface();
    EXPECT_TRUE(SameBits(pair.fast.storedVertices(), pair.fast.startingVertices()));
    EXPECT_TRUE(SameBits(pair.fastMesh.Vertices(), tracked)) << "still shows the track";
    pair.Request(s, glm::vec3(2, 0, 2), 0, glm::vec3(0, -1, 0));
    int pressed = 0;
    for (std::size_t i = 0; i < tracked.size(); ++i) {
        const glm::vec3& v = pair.fastMesh.Vertices()[i];
        // The tracks lie at x = -2 and x = 2 with a radius of 0.8, so they cannot overlap and the
        // sign of x tells which one a pressed vertex belongs to.
        if (v.y != 0.0f) {
            ++pressed;
            EXPECT_GT(v.x, 0.0f) << "only the new track is pressed";
        }
    }
    EXPECT_GT(pressed, 0);
    EXPECT_TRUE(SameBits(pair.fastMesh.Normals(), pair.plainMesh.Normals()));
}

TEST(VertexDeformer, WorkerPassWritesTheTargetOnlyAndRadiusZeroChangesNothing) {
    Pair pair(game::GeneratePlaneMesh({4.0f, 4.0f, 9}));
    game::WorkerTrackRequest request;  // as before the first request
    // The radius is still 0 and no distance is below 0, so the strict test reaches no vertex. The
    // worker can run passes before anything has been requested.
    pair.fast.ApplyWorkerPass(request);
    EXPECT_TRUE(SameBits(pair.fast.storedVertices(), pair.fast.startingVertices()));

    request.Thrd_AtPoint = glm::vec3(1, 0, 1);
    request.Thrd_Radius = 0.8f;
    request.Thrd_Dir = glm::vec3(0, -1, 0);
    // With the surface at (1, 0, 1), the centre vertex at local (0, 0, 0) lies exactly under the
    // request point. A pass that ignored the pose would press another vertex.
    request.Thrd_RealPos = glm::vec3(1, 0, 1);
    // The quaternion's constructor takes w first, so this is no rotation.
    request.Thrd_RealRot = glm::quat(1, 0, 0, 0);
    request.Thrd_RealSca = glm::vec3(1);
    pair.fast.ApplyWorkerPass(request);
    pair.plain.WorkerPass(request);
    EXPECT_TRUE(SameBits(pair.fast.storedVertices(), pair.plain.storedVertices));
    EXPECT_EQ(pair.fast.storedVertices()[40].y, -1.0f);
    EXPECT_EQ(pair.fastMesh.Vertices()[40].y, 0.0f) << "the worker never uploads";
    EXPECT_FALSE(pair.fast.checkForUpdate_Repair());
    VertexDeformSettings s;
    s.frw_MultithreadingSupported = true;
    // The pass leaves both the mesh and the repair flag alone; this call shows the pressed target
    // and arms the repair.
    pair.fast.FinishRequest(s, pair.fastMesh);
    pair.plain.FinishRequest(s, pair.plainMesh);
    EXPECT_EQ(pair.fastMesh.Vertices()[40].y, -1.0f);
    EXPECT_TRUE(pair.fast.checkForUpdate_Repair());
    EXPECT_TRUE(SameBits(pair.fastMesh.Normals(), pair.plainMesh.Normals()));
}

TEST(VertexDeformer, ChangesMadeToTheMeshElsewhereAreTakenIn) {
    Pair pair(game::GeneratePlaneMesh({8.0f, 8.0f, 17}));
    VertexDeformSettings s;
    s.frw_CustomInteractionSpeed = true;
    pair.Request(s, glm::vec3(0), 0, glm::vec3(0, -1, 0));
    std::vector<glm::vec3> lifted = pair.fastMesh.Vertices();
    for (glm::vec3& v : lifted) {
        v.y += 0.25f;
    }
    // Both meshes get the same lift past their deformers, so the following frames must work from
    // positions that neither deformer wrote.
    pair.fastMesh.SetVertices(lifted);
    pair.plainMesh.SetVertices(lifted);
    pair.Frame(s, 0.1f);
    pair.Frame(s, 0.1f);
    EXPECT_TRUE(SameBits(pair.fastMesh.Normals(), pair.plainMesh.Normals()));
}

TEST(VertexDeformer, CallsBeforeSetUpAndOnAMismatchedMeshAreHarmless) {
    VertexDeformer deformer;
    engine::Mesh mesh = game::GeneratePlaneMesh({4.0f, 4.0f, 5});
    VertexDeformSettings s;
    // Before Initialise there are no shapes to press: the calls return without effect and the mesh
    // stays flat, here at index 12, the centre of 5 by 5.
    deformer.CreateTrack(s, glm::vec3(0), 1, glm::vec3(0, -1, 0), SurfacePose{}, mesh);
    deformer.AfterFrame(s, 0.1f, mesh);
    deformer.ResetSurface();
    EXPECT_FALSE(deformer.Initialised());
    EXPECT_EQ(mesh.Vertices()[12].y, 0.0f);

    deformer.Initialise(mesh);
    engine::Mesh other = game::GeneratePlaneMesh({4.0f, 4.0f, 7});
    // Opened before both requests so that it can count the message of each; the mismatch is
    // reported once, not per request.
    engine::LogCapture capture;
    deformer.CreateTrack(s, glm::vec3(0), 1, glm::vec3(0, -1, 0), SurfacePose{}, other);
    deformer.CreateTrack(s, glm::vec3(0), 1, glm::vec3(0, -1, 0), SurfacePose{}, other);
    EXPECT_EQ(capture.Count("the displayed mesh has 49 vertices, the surface's shapes 25"), 1);
    EXPECT_EQ(other.Vertices()[24].y, 0.0f);
    // The mismatch only stops the display. The surface's own target is pressed all the same.
    EXPECT_EQ(deformer.storedVertices()[12].y, -1.0f);
}

TEST(VertexRules, EqualityInterpolationAndDistance) {
    // Equality compares the squared distance with about 1e-10: 9e-6 squared is 8.1e-11 and passes,
    // 1.1e-5 squared is 1.21e-10 and does not.
    EXPECT_TRUE(game::VerticesEqual(glm::vec3(0), glm::vec3(0, 9e-6f, 0)));
    EXPECT_FALSE(game::VerticesEqual(glm::vec3(0), glm::vec3(0, 1.1e-5f, 0)));
    // 9.99999975e-6 squared is exactly 9.9999994e-11, the threshold: not below it, so not equal;
    // the next float down squares below it. The literal 1e-10f would call the first pair equal.
    const float atThreshold = 9.99999975e-6f;
    // Confirms the float arithmetic that the two cases below rest on; if the square rounded
    // differently, they would not test the edge.
    ASSERT_EQ(atThreshold * atThreshold, 9.9999994e-11f);
    const float below = std::nextafter(atThreshold, 0.0f);
    for (const auto& [offset, equal] : {std::pair{atThreshold, false}, std::pair{below, true}}) {
        EXPECT_EQ(game::VerticesEqual(glm::vec3(0), glm::vec3(0, 0, offset)), equal);
        EXPECT_EQ(game::ReferenceVertexDeformer::Equal(glm::vec3(0), glm::vec3(offset, 0, 0)), equal);
    }
    EXPECT_EQ(game::Interpolate(glm::vec3(0), glm::vec3(2), 0.25f), glm::vec3(0.5f));
    // The rate is clamped to 0..1, so 7 stops at the end point instead of overshooting to 14, and
    // -1 stays at the start.
    EXPECT_EQ(game::Interpolate(glm::vec3(0), glm::vec3(2), 7.0f), glm::vec3(2));
    EXPECT_EQ(game::Interpolate(glm::vec3(1), glm::vec3(2), -1.0f), glm::vec3(1));
    EXPECT_EQ(game::Interpolate(glm::vec3(1), glm::vec3(2), std::nanf("")), glm::vec3(1))
        << "NaN rate: still";
    // Only x and z count: 3 and 4 give 5, and the height difference of 70 is left out.
    EXPECT_EQ(game::HorizontalDistance(glm::vec3(0, 50, 0), glm::vec3(3, -20, 4)), 5.0f);
}

}  // namespace
