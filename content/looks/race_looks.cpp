/*
 * Builds the models for checkpoints, coins, ad tokens, the guide arrow, puddles, mud sprays and
 * the garage turntable out of simple coloured solids. Each function gathers shapes in a
 * MeshBuilder, turns them into a mesh and shows it on a child object, or on the object itself for
 * the guide arrow. Coin, token, arrow and mud meshes are built on first use and kept in function
 * statics, gate meshes sit in a small cache keyed by size and kind, and puddles and the turntable
 * are built anew per call. Shapes that take their tint from the material are white.
 */
#include "content/looks/race_looks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/looks/look_materials.h"
#include "content/looks/mesh_builder.h"
#include "content/looks/spinner.h"
#include "content/vehicle_catalog.h"
#include "engine/graphics/mesh.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace content::looks {
namespace {

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kPostRed{0.85f, 0.12f, 0.08f, 1.0f};
constexpr glm::vec4 kGold{1.0f, 0.78f, 0.15f, 1.0f};
constexpr glm::vec4 kGoldDark{0.8f, 0.55f, 0.08f, 1.0f};
constexpr glm::vec4 kViolet{0.6f, 0.2f, 0.95f, 1.0f};
constexpr glm::vec4 kCyan{0.3f, 0.9f, 1.0f, 1.0f};
constexpr glm::vec4 kBlack{0.05f, 0.05f, 0.05f, 1.0f};
constexpr float kBeaconHeight = 40.0f;

/// Meshes that look the same wherever they are used, made once.
template <class Make>
const std::shared_ptr<engine::Mesh>& Cached(std::shared_ptr<engine::Mesh>& slot, Make make) {
    // The slot is a static of the calling function, so make runs on the first call and later calls
    // share that mesh; changing it would change every object that shows it.
    if (!slot)
        slot = make();
    return slot;
}

std::shared_ptr<engine::Mesh> CoinMesh() {
    static std::shared_ptr<engine::Mesh> mesh;
    return Cached(mesh, [] {
        MeshBuilder b;
        // A disc standing upright (axle along x), with a raised rim and a star-like emboss.
        b.AddCylinderX(glm::vec3(0.0f), 0.5f, 0.1f, 24, kGold);
        // The ring is made around z, so a quarter turn about y lays it around the disc's x axle.
        b.SetPlacement(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 1, 0)));
        b.AddTorusZ(glm::vec3(0.0f), 0.46f, 0.05f, 24, 6, kGoldDark);
        b.ResetPlacement();
        // The bars are 0.14 wide along x against the disc's 0.1, so they stand 0.02 proud of both
        // faces.
        b.AddBox({0, 0, 0}, {0.14f, 0.5f, 0.12f}, kGoldDark);
        b.AddBox({0, 0, 0}, {0.14f, 0.12f, 0.5f}, kGoldDark);
        return b.Build();
    });
}

std::shared_ptr<engine::Mesh> TokenMesh() {
    static std::shared_ptr<engine::Mesh> mesh;
    return Cached(mesh, [] {
        MeshBuilder b;
        // Two four-sided pyramids base to base: a gem, with a cyan band round its middle.
        b.AddCylinderY({0, 0.3f, 0}, 0.45f, 0.6f, 4, kViolet, 0.0f);
        // The first pyramid spans y 0 to 0.6; half a turn about x sends the same shape to 0 to
        // -0.6. A turn, unlike a mirroring scale, keeps the faces wound outwards.
        b.SetPlacement(glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(1, 0, 0)));
        b.AddCylinderY({0, 0.3f, 0}, 0.45f, 0.6f, 4, kViolet, 0.0f);
        b.ResetPlacement();
        b.AddCylinderY({0, 0, 0}, 0.47f, 0.08f, 4, kCyan);
        return b.Build();
    });
}

std::shared_ptr<engine::Mesh> ArrowMesh() {
    static std::shared_ptr<engine::Mesh> mesh;
    return Cached(mesh, [] {
        MeshBuilder b;
        const glm::vec4 yellow{1.0f, 0.85f, 0.1f, 1.0f};
        const glm::vec4 orange{1.0f, 0.5f, 0.05f, 1.0f};
        // A flat arrow along +z; GuideArrowFacing tips it towards the camera and turns it.
        b.SetPlacement(glm::scale(glm::mat4(1.0f), glm::vec3(0.8f)));
        const float t = 0.05f;
        b.AddBox({0, 0, -0.2f}, {0.24f, 2.0f * t, 0.5f}, yellow);
        const glm::vec3 l(-0.34f, 0, 0.05f), r(0.34f, 0, 0.05f), tip(0, 0, 0.55f);
        const glm::vec3 down(0, -t, 0), up(0, t, 0);
        // Both far corners are the tip, which collapses that side to an edge and makes the box a
        // wedge. The shaft ends at z 0.05, where the head begins.
        b.AddHexahedron({l + down, r + down, tip + down, tip + down, l + up, r + up, tip + up, tip + up},
                        orange);
        b.ResetPlacement();
        return b.Build();
    });
}

/// A post with red and white bands, `height` tall standing on its foot at the origin.
void StripedPost(MeshBuilder& b, const glm::vec3& foot, float height, float thickness) {
    // The band count is rounded down and the bands stretched to fill the post exactly: a height of
    // 6 gives 7 bands of about 0.86. The lowest band is red.
    const int bands = std::max(2, static_cast<int>(height / 0.8f));
    const float band = height / float(bands);
    for (int i = 0; i < bands; ++i)
        b.AddBox(foot + glm::vec3(0, band * (float(i) + 0.5f), 0), {thickness, band, thickness},
                 i % 2 == 0 ? kPostRed : kWhite);
}

}  // namespace

namespace {

/// A checkpoint gate's meshes: they depend only on the trigger box's size and whether it is the
/// finish, so every checkpoint of a level (a few hundred over its ten starts) shares one set.
struct CheckpointMeshes {
    // Size and finish are the cache key and are compared exactly, so a slightly different size
    // gets its own set.
    glm::vec3 size{0.0f};
    bool finish = false;
    std::shared_ptr<engine::Mesh> posts;
    std::shared_ptr<engine::Mesh> banner;
    std::shared_ptr<engine::Mesh> beacon;
};

CheckpointMeshes MakeCheckpointMeshes(const glm::vec3& size, bool finish) {
    CheckpointMeshes made;
    made.size = size;
    made.finish = finish;
    // The posts reach from well below the box (the ground may lie under it) to above its top.
    const float half = std::max(2.0f, std::min(size.x, size.z) * 0.45f);
    // For a 10 x 4 x 10 box, half is 4.5, bottom is -4 and top is 2: posts 9 apart and 6 tall. The
    // shorter horizontal side sets the spacing, which is at least 4.
    const float bottom = -size.y * 0.5f - 2.0f;
    const float top = size.y * 0.5f;
    MeshBuilder posts;
    for (float side : {-1.0f, 1.0f})
        StripedPost(posts, {side * half, bottom, 0.0f}, top - bottom, 0.35f);
    made.posts = posts.Build();

    MeshBuilder banner;
    // The extra 0.35 is one post thickness, so the banner ends flush with the posts' outer faces.
    const glm::vec3 bannerSize{half * 2.0f + 0.35f, 0.9f, 0.15f};
    if (finish) {
        const int cells = 12;
        // Row centres are 0.44 apart and cells 0.45 high, so the rows overlap by 0.01 and leave no
        // gap.
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < cells; ++c)
                banner.AddBox({-bannerSize.x * 0.5f + bannerSize.x * (float(c) + 0.5f) / float(cells),
                               top - 0.45f + (row == 0 ? 0.22f : -0.22f), 0.0f},
                              {bannerSize.x / float(cells), 0.45f, bannerSize.z},
                              (c + row) % 2 == 0 ? kBlack : kWhite);
    } else {
        banner.AddBox({0, top - 0.45f, 0}, bannerSize, kWhite);
        // The inset narrows each box from 0.6 to 0.04 at the top, giving two upward points. They
        // lie just clear of the banner's -z face, the side an approaching driver sees once the
        // gate is turned.
        banner.AddMirroredBoxes({0.9f, top - 0.45f, -0.1f}, {0.6f, 0.5f, 0.04f}, kWhite, {0.28f, 0.0f});
    }
    made.banner = banner.Build();

    MeshBuilder beacon;
    beacon.AddCylinderY({0, top + kBeaconHeight * 0.5f, 0}, 0.6f, kBeaconHeight, 8, kWhite, 0.4f);
    made.beacon = beacon.Build();
    return made;
}

const CheckpointMeshes& CheckpointMeshesFor(const glm::vec3& size, bool finish) {
    // The few kinds the levels played lately use (a level file has one size, finish or not).
    constexpr std::size_t kKept = 4;
    static std::vector<CheckpointMeshes> kept;
    // A hit doesn't move its entry forward, so the order is that of making, not of last use.
    auto found = std::find_if(kept.begin(), kept.end(), [&](const CheckpointMeshes& m) {
        return m.size == size && m.finish == finish;
    });
    if (found == kept.end()) {
        // Dropping the oldest set frees only the cache's share; gates still holding those meshes
        // keep them alive. Inserting at the front shifts the elements, so a reference returned
        // earlier must not be used after another call.
        if (kept.size() == kKept)
            kept.pop_back();
        kept.insert(kept.begin(), MakeCheckpointMeshes(size, finish));
        return kept.front();
    }
    return *found;
}

}  // namespace

void DressCheckpoint(engine::Scene& scene, engine::GameObject& checkpoint, const glm::vec3& size,
                     const glm::vec3& heading, bool finish) {
    const CheckpointMeshes& meshes = CheckpointMeshesFor(size, finish);
    engine::GameObject* gate = scene.CreateObject("Gate", &checkpoint);
    // Only the horizontal part of the heading counts, so the gate stays upright on slopes. A
    // heading with almost none can't be normalised, and the gate then keeps its parent's
    // orientation. quatLookAt aims local -z, hence the minus sign that puts +z along the travel.
    glm::vec3 flat(heading.x, 0.0f, heading.z);
    if (glm::length(flat) > 1e-4f)
        gate->GetTransform()->SetLocalRotation(glm::quatLookAt(-glm::normalize(flat), glm::vec3(0, 1, 0)));
    ShowMesh(*gate, meshes.posts, VertexColourMaterial());
    if (finish) {
        AddMeshPart(scene, gate, "Banner", meshes.banner, VertexColourMaterial());
    } else {
        engine::GameObject* part =
            AddMeshPart(scene, gate, "Banner", meshes.banner,
                        SolidMaterial("CheckpointBanner", engine::Color(1.0f, 0.6f, 0.1f)));
        part->AddComponent<Pulse>();
    }
    // A tall light column over the gate, seen from across the map and over hills; only the current
    // checkpoint is active, so only the one to drive to shows.
    AddMeshPart(scene, &checkpoint, "Beacon", meshes.beacon,
                SolidMaterial(finish ? "FinishBeacon" : "CheckpointBeacon",
                              finish ? engine::Color(1.0f, 1.0f, 1.0f, 0.55f)
                                     : engine::Color(1.0f, 0.6f, 0.1f, 0.55f)));
}

void DressCoin(engine::Scene& scene, engine::GameObject& coin) {
    // The spinner sits on the child, so the coin's own trigger stays still while the look turns
    // and bobs.
    engine::GameObject* look = AddMeshPart(scene, &coin, "CoinLook", CoinMesh(), VertexColourMaterial());
    look->AddComponent<Spinner>();
}

void DressAdToken(engine::Scene& scene, engine::GameObject& token) {
    engine::GameObject* look = AddMeshPart(scene, &token, "AdTokenLook", TokenMesh(), VertexColourMaterial());
    auto* spin = look->AddComponent<Spinner>();
    // The negative rate turns it against the coins, one turn in 4 seconds to their 3.
    spin->degreesPerSecond = -90.0f;
    spin->bobHeight = 0.25f;
}

void DressGuideArrow(engine::Scene&, engine::GameObject& arrow) {
    ShowMesh(arrow, ArrowMesh(), VertexColourMaterial());
}

void DressPuddle(engine::Scene& scene, engine::GameObject& puddle, const glm::vec3& size) {
    // A 4 by 6 trigger gives a radius of 2.2, slightly past half its shorter side; tiny triggers
    // still get 0.5.
    const float radius = std::max(0.5f, std::min(size.x, size.z) * 0.55f);
    MeshBuilder b;
    b.AddCylinderY({0, 0.02f, 0}, radius * 1.12f, 0.04f, 20, glm::vec4(0.3f, 0.22f, 0.14f, 1.0f));
    MeshBuilder water;
    // The water's top is at 0.065 and the bank's at 0.04, so the wider bank shows only as a rim.
    water.AddCylinderY({0, 0.05f, 0}, radius, 0.03f, 20, glm::vec4(0.25f, 0.45f, 0.6f, 0.8f));
    AddMeshPart(scene, &puddle, "PuddleBank", b.Build(), VertexColourMaterial());
    AddMeshPart(scene, &puddle, "PuddleWater", water.Build(),
                SolidMaterial("PuddleWater", engine::Color(1.0f, 1.0f, 1.0f, 0.8f)));
}

void DressMudSpray(engine::Scene& scene, engine::GameObject& spray) {
    static std::shared_ptr<engine::Mesh> mesh;
    Cached(mesh, [] {
        MeshBuilder b;
        const glm::vec4 mud{0.3f, 0.21f, 0.12f, 1.0f};
        const glm::vec4 wet{0.2f, 0.14f, 0.08f, 1.0f};
        b.AddCylinderY({0, 0.12f, 0}, 1.3f, 0.24f, 14, mud, 0.7f);
        b.AddCylinderY({0, 0.3f, 0}, 0.75f, 0.14f, 10, wet, 0.5f);
        for (int i = 0; i < 6; ++i) {
            // Six lumps, 60 degrees apart, reach from 1.2 to 1.8 and so bite into the mound's foot
            // at 1.3.
            const float a = glm::two_pi<float>() * float(i) / 6.0f;
            b.AddCylinderY({1.5f * std::cos(a), 0.05f, 1.5f * std::sin(a)}, 0.3f, 0.1f, 6, mud, 0.5f);
        }
        return b.Build();
    });
    engine::GameObject* mound = AddMeshPart(scene, &spray, "MudMound", mesh, VertexColourMaterial());
    // Set after parenting, this replaces the turn inherited from the spray. It is done once, so
    // turning the spray later would tilt the mound too.
    mound->GetTransform()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void AddTurntable(engine::Scene& scene, engine::GameObject* root) {
    MeshBuilder floor;
    // The root is at the vehicle's origin, which rides kRideHeight above the ground, so everything
    // is measured down from there.
    const float ground = -kRideHeight;
    floor.AddCylinderY({0, ground - 0.08f, 0}, 14.0f, 0.05f, 40, glm::vec4(0.22f, 0.23f, 0.25f, 1.0f));
    MeshBuilder table;
    table.AddCylinderY({0, ground - 0.04f, 0}, 4.2f, 0.08f, 48, glm::vec4(0.45f, 0.46f, 0.5f, 1.0f));
    // This wider disc tops out 0.01 below the table's surface, so only its outer 0.15 shows, as an
    // orange rim.
    table.AddCylinderY({0, ground - 0.035f, 0}, 4.35f, 0.05f, 48, glm::vec4(0.95f, 0.6f, 0.1f, 1.0f));
    for (int i = 0; i < 12; ++i) {
        const float a = glm::two_pi<float>() * float(i) / 12.0f;
        // The markers rise 0.015 above the table, which keeps their tops from flickering against
        // its surface.
        table.AddBox({3.7f * std::sin(a), ground + 0.005f, 3.7f * std::cos(a)}, {0.25f, 0.02f, 0.25f},
                     glm::vec4(0.9f, 0.9f, 0.95f, 1.0f));
    }
    AddMeshPart(scene, root, "GarageFloor", floor.Build(), VertexColourMaterial());
    AddMeshPart(scene, root, "Turntable", table.Build(), VertexColourMaterial());
}

}  // namespace content::looks
