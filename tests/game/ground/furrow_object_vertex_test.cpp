/*
 * Tests how a ground surface in vertex mode is deformed, on a 5 x 5 plane small enough to predict
 * which vertices move. A test starts a scene, then presses the surface through a direct track
 * request or by calling the collision callbacks with a hand-built contact of the ball. Results are
 * read at two stages: `storedVertices` is the target shape, while the display mesh holds what has
 * been uploaded and can lag behind it. Easing and repair happen over time, so those tests advance
 * the engine with `Frames`, and their expected values rest on 1/60 s per frame.
 */
#include <cmath>
#include <vector>

#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/transform.h"
#include "tests/game/ground/ground_fixture.h"

using namespace engine;
using game::Furrow_Object;
using ground_testing::CanvasGround;
using ground_testing::GroundFixture;
using ground_testing::VertexGround;

namespace {

// A 5 x 5 plane over 4 x 4 units: vertices on the whole numbers -2..2, index 12 at the origin.
constexpr int kRes = 5;
constexpr float kSide = 4.0f;
constexpr int kCentre = 12;

// Compares exactly, without a tolerance, so even a tiny drift counts as a move. `before` must be
// at least as long as `now`, because the loop is bounded by `now` alone.
int MovedCount(const std::vector<glm::vec3>& now, const std::vector<glm::vec3>& before) {
    int n = 0;
    for (size_t i = 0; i < now.size(); ++i)
        n += now[i] != before[i];
    return n;
}

// The ball is looked up by name in the active scene at each call, so the helpers keep working
// after a test has replaced the engine.
class FurrowVertex : public GroundFixture {
protected:
    // The ball is parked far outside the 4 x 4 plane with gravity off, so it does not reach the
    // surface by itself and the presses come from what the test does.
    Furrow_Object* Start(std::function<void(Furrow_Object&)> configure = {}) {
        return StartGround(VertexGround(kRes, kSide, std::move(configure)), [](Scene& s) {
            GameObject* ball = s.CreateObject("ball");
            ball->GetTransform()->SetPosition({100.0f, 50.0f, 100.0f});
            ball->AddComponent<SphereCollider>();
            ball->AddComponent<Rigidbody>()->SetUseGravity(false);
        });
    }
    GameObject* Ball() { return Active()->FindObject("ball"); }
    // Returns a copy, so a snapshot taken before a press keeps the old shape for `MovedCount`.
    std::vector<glm::vec3> Displayed() { return Surface()->DisplayMesh()->Vertices(); }

    /// A contact of the ball at these world points, moving at `speed` along x.
    Collision BallContact(std::vector<glm::vec3> points, float speed) {
        // Changes the live body as well as describing the contact. When this helper is called as
        // the argument of a collision callback, it runs first, so the speed is in place when the
        // surface reads it.
        Ball()->GetComponent<Rigidbody>()->SetVelocity({speed, 0.0f, 0.0f});
        Collision c;
        c.collider = Ref<Collider>(Ball()->GetComponent<SphereCollider>());
        c.rigidbody = Ref<Rigidbody>(Ball()->GetComponent<Rigidbody>());
        for (const glm::vec3& p : points) {
            ContactPoint cp;
            cp.point = p;
            c.contacts.push_back(cp);
        }
        return c;
    }
};

}  // namespace

TEST_F(FurrowVertex, RequestPressesWithinTheRadiusAndUploadsAtOnce) {
    // frwRadius 1: the four neighbours at exactly 1 stay, the centre is moved by the whole offset.
    Furrow_Object* surface = Start([](Furrow_Object& f) { f.frwRadius = 1.0f; });
    const std::vector<glm::vec3> before = Displayed();
    // Neither the height of 75 nor the request radius of 3 matters here: the distance is measured
    // across the plane and the limit is `frwRadius`.
    surface->PUBLIC_SCRIPTtype_CreateTrack({0.0f, 75.0f, 0.0f}, 3.0f, {0.0f, -0.5f, 0.0f});
    EXPECT_EQ(MovedCount(Displayed(), before), 1);
    EXPECT_EQ(Displayed()[kCentre], glm::vec3(0.0f, -0.5f, 0.0f));
    EXPECT_EQ(surface->storedVertices()[kCentre], glm::vec3(0.0f, -0.5f, 0.0f));
    // A request raises both update flags, even though the upload has already happened.
    EXPECT_TRUE(surface->checkForUpdate_InterSpeed());
    EXPECT_TRUE(surface->checkForUpdate_Repair());
    // Just inside reaches the neighbours too.
    surface->frwRadius = std::nextafter(1.0f, 2.0f);
    // The limit is now the next float above 1, so the neighbours at distance 1 pass the strict
    // comparison. The count is 5, the centre plus four; the diagonal vertices at about 1.414 stay
    // out.
    surface->PUBLIC_SCRIPTtype_CreateTrack({0.0f, -40.0f, 0.0f}, 0.0f, {0.0f, -0.5f, 0.0f});
    EXPECT_EQ(MovedCount(Displayed(), before), 5);
}

TEST_F(FurrowVertex, RadiusComesFromTheRequestOnlyWhenFittingToInput) {
    const struct {
        bool fit;
        float requestRadius;
        // With radius 2.5 the vertices at (2, 1), about 2.24 away, are reached, but the four
        // corners at about 2.83 are not, which gives 25 - 4 = 21. Where fitting is off,
        // `frwRadius` of 0.5 applies and reaches the centre alone, even for a request radius of 0.
        int moved;
    } cases[] = {{false, 2.5f, 1}, {true, 2.5f, 21}, {true, 0.5f, 1}, {false, 0.0f, 1}};
    for (const auto& c : cases) {
        Furrow_Object* surface = Start([&](Furrow_Object& f) {
            f.frwRadius = 0.5f;
            f.frw_FitToInputRadius = c.fit;
        });
        const std::vector<glm::vec3> before = Displayed();
        surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, c.requestRadius, {0, -1, 0});
        EXPECT_EQ(MovedCount(Displayed(), before), c.moved) << c.fit << " " << c.requestRadius;
        // Tears the engine down so that the next case starts on an unpressed surface.
        mEngine.reset();
    }
}

TEST_F(FurrowVertex, RequestUsesTheSurfacesWorldTransform) {
    auto spec = VertexGround(kRes, kSide, [](Furrow_Object& f) { f.frwRadius = 0.5f; });
    spec.position = {10.0f, 3.0f, 0.0f};
    spec.scale = {2.0f, 1.0f, 2.0f};
    Furrow_Object* surface = StartGround(spec);
    // Mesh vertex (1, 0, 1) lies at world (12, 3, 2).
    surface->PUBLIC_SCRIPTtype_CreateTrack({12.0f, 0.0f, 2.0f}, 0.0f, {0, -1, 0});
    // Vertices are stored row by row, and row 3, column 3 is -2 + 3 = 1 on both axes, so this is
    // index 18.
    const int index = 3 * kRes + 3;
    // The stored target is in mesh space: x and z stay at 1 although the world position is (12,
    // 2). The neighbours lie 2 world units away because of the scale, beyond the radius of 0.5.
    EXPECT_EQ(surface->storedVertices()[index], glm::vec3(1.0f, -1.0f, 1.0f));
    EXPECT_EQ(MovedCount(surface->storedVertices(), surface->startingVertices()), 1);
}

// A request offsets `originalVertices`, not the shape already pressed, so repeating it gives -1
// again instead of -2. This holds as long as the continuous effect is off, since
// `originalVertices` then keeps the starting shape.
TEST_F(FurrowVertex, SecondIdenticalRequestLeavesTheShape) {
    Furrow_Object* surface = Start();
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    const std::vector<glm::vec3> once = Displayed();
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    EXPECT_EQ(Displayed(), once);
    EXPECT_EQ(surface->originalVertices(), surface->startingVertices());
}

TEST_F(FurrowVertex, TextureModeAndUnsetUpSurfacesIgnoreVertexRequests) {
    Furrow_Object* surface = StartGround(CanvasGround());
    // Comparing the mesh pointer later shows that the surface did not swap in a mesh of its own.
    const auto before = Ground()->GetComponent<MeshFilter>()->SharedMesh();
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 5.0f, {0, -1, 0});
    surface->PUBLIC_SCRIPTtype_ResetSurface();
    Frames(2);
    EXPECT_EQ(Ground()->GetComponent<MeshFilter>()->SharedMesh(), before);
    EXPECT_TRUE(surface->storedVertices().empty());
}

TEST_F(FurrowVertex, ContactsPressAtEveryContactPoint) {
    Furrow_Object* surface = Start([](Furrow_Object& f) { f.frwRadius = 0.5f; });
    const std::vector<glm::vec3> before = Displayed();
    // Both callbacks press, and the three points lie on different vertices, so the counts add up:
    // 2 after the enter, 3 after the stay. Index 24 is the last vertex, the corner at (2, 0, 2).
    surface->OnCollisionEnter(BallContact({{-1, 0, 0}, {1, 0, 1}}, 3.0f));
    EXPECT_EQ(MovedCount(Displayed(), before), 2);
    surface->OnCollisionStay(BallContact({{2, 0, 2}}, 3.0f));
    EXPECT_EQ(MovedCount(Displayed(), before), 3);
    EXPECT_EQ(Displayed()[24], glm::vec3(2, -1, 2));
}

TEST_F(FurrowVertex, MinimumForceTestsTheTouchingBodysOwnSpeed) {
    const struct {
        float minimum;
        float speed;
        bool pressed;
    } cases[] = {{2.0f, 1.5f, false}, {2.0f, 2.0f, true}, {0.0f, 0.0f, true}, {2.0f, 2.5f, true}};
    for (const auto& c : cases) {
        Furrow_Object* surface = Start([&](Furrow_Object& f) { f.frw_MinimumForceDetection = c.minimum; });
        const std::vector<glm::vec3> before = Displayed();
        surface->OnCollisionEnter(BallContact({{0, 0, 0}}, c.speed));
        EXPECT_EQ(MovedCount(Displayed(), before) > 0, c.pressed) << c.minimum << " " << c.speed;
        mEngine.reset();
    }
}

TEST_F(FurrowVertex, ABodylessToucherIsNotSpeedTested) {
    Furrow_Object* surface = Start([](Furrow_Object& f) { f.frw_MinimumForceDetection = 5.0f; });
    Destroy(Ball()->GetComponent<Rigidbody>());
    // Lets the destruction of the body take effect before the contact is built.
    Frames(1);
    // `rigidbody` stays unset, so there is no speed to hold against the minimum of 5 and the
    // contact still presses.
    Collision c;
    c.collider = Ref<Collider>(Ball()->GetComponent<SphereCollider>());
    c.contacts.push_back(ContactPoint{});
    const std::vector<glm::vec3> before = Displayed();
    surface->OnCollisionEnter(c);
    EXPECT_EQ(MovedCount(Displayed(), before), 1);
}

TEST_F(FurrowVertex, FitToInputRadiusTakesItFromTheTouchingBodysScaleAndKeepsIt) {
    Furrow_Object* surface = Start([](Furrow_Object& f) { f.frw_FitToInputRadius = true; });
    Ball()->GetTransform()->SetLocalScale({2.0f, 2.0f, 2.0f});
    surface->OnCollisionEnter(BallContact({{0, 0, 0}}, 1.0f));
    // The radius is a quarter of the length of the scale vector: for (2, 2, 2) that is 0.25 x
    // sqrt(4 + 4 + 4), about 0.866. It is written into `frwRadius` itself, so it outlasts the
    // contact.
    EXPECT_NEAR(surface->frwRadius, 0.25f * std::sqrt(12.0f), 1e-6f);
    EXPECT_NEAR(surface->frwRadius, 0.866f, 1e-3f);
    Frames(5);
    EXPECT_NEAR(surface->frwRadius, 0.866f, 1e-3f);
    // 0.866 reaches only the centre of the unit grid.
    EXPECT_EQ(MovedCount(Displayed(), surface->startingVertices()), 1);
}

TEST_F(FurrowVertex, RigidbodiesOffIgnoresContactsButNotRequests) {
    Furrow_Object* surface = Start([](Furrow_Object& f) { f.frw_RigidbodiesAllowed = false; });
    const std::vector<glm::vec3> before = Displayed();
    surface->OnCollisionEnter(BallContact({{0, 0, 0}}, 3.0f));
    surface->OnCollisionStay(BallContact({{0, 0, 0}}, 3.0f));
    EXPECT_EQ(Displayed(), before);
    // The switch guards only the collision callbacks; a direct request does not consult it.
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, surface->frw_Direction);
    EXPECT_EQ(MovedCount(Displayed(), before), 1);
}

TEST_F(FurrowVertex, ContactsOnATextureModeSurfaceChangeNothing) {
    Furrow_Object* surface =
        StartGround(CanvasGround([](Furrow_Object& f) { f.frw_FitToInputRadius = true; }));
    GameObject* ball = Active()->CreateObject("toucher");
    ball->GetTransform()->SetLocalScale({4, 4, 4});
    Collision c;
    c.collider = Ref<Collider>(ball->AddComponent<SphereCollider>());
    c.contacts.push_back(ContactPoint{});
    const auto mesh = Ground()->GetComponent<MeshFilter>()->SharedMesh();
    surface->OnCollisionEnter(c);
    // A scale of 4 would have given 0.25 x sqrt(48), about 1.73, so the unchanged 0.8 shows that
    // the contact was dropped before the radius was fitted.
    EXPECT_FLOAT_EQ(surface->frwRadius, 0.8f);
    EXPECT_EQ(Ground()->GetComponent<MeshFilter>()->SharedMesh(), mesh);
}

TEST_F(FurrowVertex, InteractionSpeedOfAWholeFrameReachesTheTargetInOneFrame) {
    Furrow_Object* surface = Start([](Furrow_Object& f) {
        f.frw_CustomInteractionSpeed = true;
        f.frw_InteractionSpeed = 60.0f;  // x 1/60 s = 1
    });
    const std::vector<glm::vec3> before = Displayed();
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    EXPECT_EQ(Displayed(), before);  // custom speed: no upload at the request
    Frames(1);
    EXPECT_EQ(Displayed()[kCentre], glm::vec3(0, -1, 0));
    // The flag is still up after the frame that reached the target; it is the following frame that
    // finds nothing left to move and clears it.
    EXPECT_TRUE(surface->checkForUpdate_InterSpeed());
    Frames(1);
    EXPECT_FALSE(surface->checkForUpdate_InterSpeed());
}

TEST_F(FurrowVertex, SlowInteractionSpeedEasesTheDisplay) {
    Furrow_Object* surface = Start([](Furrow_Object& f) {
        f.frw_CustomInteractionSpeed = true;
        f.frw_InteractionSpeed = 6.0f;  // a tenth of the way per frame
    });
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    Frames(1);
    EXPECT_NEAR(Displayed()[kCentre].y, -0.1f, 1e-5f);
    Frames(1);
    // Each frame covers a tenth of what remains, not of the whole way: the second step is 0.1 x
    // 0.9 = 0.09, so -0.1 becomes -0.19.
    EXPECT_NEAR(Displayed()[kCentre].y, -0.19f, 1e-5f);
}

TEST_F(FurrowVertex, RepairRelaxesTheTargetAndStops) {
    Furrow_Object* surface = Start([](Furrow_Object& f) {
        f.frw_RepairSurface = true;
        f.frw_RepairSpeed = 0.5f;
    });
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    Frames(1);
    // 0.5 x 1/60: about 0.83 % of the remaining way per frame, uploaded at once.
    const float t = 0.5f * (1.0f / 60.0f);
    EXPECT_NEAR(surface->storedVertices()[kCentre].y, -1.0f + t, 1e-6f);
    EXPECT_EQ(Displayed()[kCentre], surface->storedVertices()[kCentre]);
    // Each frame leaves 119/120 of the gap, so a depth of 1 needs roughly 1,376 frames to fall
    // below 1e-5. The cap of 20000 leaves ample room and only keeps a repair that does not stop
    // from hanging the test.
    ASSERT_TRUE(Eng().RunUntil([&] { return !surface->checkForUpdate_Repair(); }, 20000));
    const std::vector<glm::vec3> target = surface->storedVertices();
    const std::vector<glm::vec3> start = surface->startingVertices();
    for (size_t i = 0; i < target.size(); ++i) {
        EXPECT_LT(glm::length(target[i] - start[i]), 1e-5f) << i;
    }
    // A steady change count proves that the uploads have ended too, which comparing vertices could
    // not show.
    const std::uint64_t changes = surface->DisplayMesh()->ChangeCount();
    Frames(10);
    EXPECT_EQ(surface->DisplayMesh()->ChangeCount(), changes);
}

TEST_F(FurrowVertex, ResetChangesTheTargetButUploadsNothing) {
    Furrow_Object* surface = Start();
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    const std::vector<glm::vec3> pressed = Displayed();
    surface->PUBLIC_SCRIPTtype_ResetSurface();
    EXPECT_EQ(surface->storedVertices(), surface->startingVertices());
    Frames(3);
    EXPECT_EQ(Displayed(), pressed);
    // The next request shows the reset shape plus its own track.
    surface->PUBLIC_SCRIPTtype_CreateTrack({2, 0, 2}, 0.0f, {0, -1, 0});
    // An upload carries the whole target, so the old dent at the centre vanishes from the display
    // along with the arrival of the new one at index 24.
    std::vector<glm::vec3> expected = surface->startingVertices();
    expected[24] = glm::vec3(2, -1, 2);
    EXPECT_EQ(Displayed(), expected);
}

TEST_F(FurrowVertex, ContinuousEffectDeepensWhileTouching) {
    Furrow_Object* surface = Start([](Furrow_Object& f) {
        f.frw_CustomInteractionSpeed = true;
        f.frw_ContinuousEffect = true;
        f.frw_InteractionSpeed = 30.0f;  // half the way per frame
    });
    float depth = 0.0f;
    for (int frame = 0; frame < 6; ++frame) {
        surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
        Frames(1);
        // With the continuous effect on, `originalVertices` follows the displayed shape. Each
        // request therefore starts from the dent made so far, and the depth is not held at one
        // offset as it is for a plain repeated request.
        const float now = surface->originalVertices()[kCentre].y;
        EXPECT_LT(now, depth) << frame;
        depth = now;
    }
    EXPECT_LT(depth, -1.0f);  // deeper than one offset
    EXPECT_EQ(Displayed()[kCentre], surface->originalVertices()[kCentre]);
}

TEST_F(FurrowVertex, ADisabledSurfaceStopsItsAfterFrameStep) {
    Furrow_Object* surface = Start([](Furrow_Object& f) { f.frw_RepairSurface = true; });
    surface->PUBLIC_SCRIPTtype_CreateTrack({0, 0, 0}, 0.0f, {0, -1, 0});
    // A stamp on a vertex-mode surface finds no canvas and disables it.
    surface->PUBLIC_SHADERtype_CreateTrack({0.5f, 0.5f}, 10.0f, nullptr, nullptr, 0.0f);
    EXPECT_FALSE(surface->IsEnabled());
    // Taken after the surface was disabled. Repair is on, so five running frames would have lifted
    // the centre; an unchanged target means the step no longer runs.
    const std::vector<glm::vec3> pressed = surface->storedVertices();
    Frames(5);
    EXPECT_EQ(surface->storedVertices(), pressed);
}
