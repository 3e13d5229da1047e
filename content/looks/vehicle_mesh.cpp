/*
 * Turns a VehicleLook into meshes: a painted shell and a trim mesh for the body, and one mesh per
 * wheel description. BuildBodyMeshes makes two MeshBuilders, wraps them with the look in a Body,
 * and passes that to the builder for the style. Body turns shares of length and height into
 * positions and offers the common parts (cabin, lights, bumpers, flares, extras), which the style
 * builders combine. The builders gather geometry in shared state, including a placement, so a part
 * that sets a placement has to reset it before the next part is added.
 */
#include "content/looks/vehicle_mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "content/looks/mesh_builder.h"
#include "engine/graphics/mesh.h"

namespace content::looks {
namespace {

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// In the shell this grey darkens lower panels without naming a hue, since the paint's colour lives
// on the material; the shell is otherwise mostly white.
constexpr glm::vec4 kShade{0.78f, 0.78f, 0.78f, 1.0f};
constexpr glm::vec4 kHeadlight{1.0f, 0.97f, 0.8f, 1.0f};
constexpr glm::vec4 kTailLight{0.85f, 0.08f, 0.06f, 1.0f};
constexpr glm::vec4 kDark{0.08f, 0.08f, 0.09f, 1.0f};
constexpr glm::vec4 kSeat{0.2f, 0.18f, 0.16f, 1.0f};
constexpr glm::vec4 kWood{0.45f, 0.3f, 0.17f, 1.0f};

/// Lays out one body: the shell's frame (front, rear, underside, top) and the two builders.
struct Body {
    // These are references, so a Body must not outlive the look or the two builders. They are also
    // why the const methods below can still add geometry.
    const VehicleLook& look;
    MeshBuilder& shell;
    MeshBuilder& trim;
    // The frame in vehicle space, derived once from the look. With the default look, front is 2,
    // rear is -2, u is -0.25 and top is 1.05.
    float L, W, H, u, front, rear, top;

    Body(const VehicleLook& l, MeshBuilder& s, MeshBuilder& t)
        : look(l),
          shell(s),
          trim(t),
          L(l.length),
          W(l.width),
          H(l.height),
          u(l.underside),
          front(l.centreZ + l.length * 0.5f),
          rear(l.centreZ - l.length * 0.5f),
          top(l.underside + l.height) {}

    /// z at a share of the length from the rear (0) to the front (1); y at a share of the height.
    float Z(float share) const { return rear + L * share; }
    // With u = -0.25 and H = 1.3, a share of 0.5 gives 0.4. Shares are not clamped, so values
    // outside 0 to 1 give points beyond the shell.
    float Y(float share) const { return u + H * share; }

    /// A box between two z shares and two y shares, `widthShare` of the body's width wide.
    static glm::vec3 Centre(float z0, float z1, float y0, float y1) {
        return {0.0f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
    }
    // The z and y arguments are positions, usually obtained from Z() and Y(); only the width is a
    // share. Pass the smaller value first, as the size is taken as the second minus the first. The
    // optional x moves the box sideways, as for the pickup's bed walls.
    void Slab(MeshBuilder& to, float z0, float z1, float y0, float y1, float widthShare,
              const glm::vec4& colour, float x = 0.0f) const {
        to.AddBox(Centre(z0, z1, y0, y1) + glm::vec3(x, 0, 0), {W * widthShare, y1 - y0, z1 - z0}, colour);
    }
    /// A block whose top is pulled in at the front (a bonnet's or windscreen's rake) and the rear.
    void Raked(MeshBuilder& to, float z0, float z1, float y0, float y1, float widthShare, float frontRake,
               float rearRake, float topInset, const glm::vec4& colour) const {
        // Rakes and inset are lengths, not shares. Both rakes move the top edges inwards, so
        // together they must stay below z1 - z0 or the top edges cross. A negative rake moves its
        // edge outwards, which the jeep uses to lean its windscreen. Corners go in the order
        // AddHexahedron expects, rear edge first.
        const float hw = W * widthShare * 0.5f, tw = hw - topInset;
        to.AddHexahedron(
            {glm::vec3(-hw, y0, z0), glm::vec3(hw, y0, z0), glm::vec3(hw, y0, z1), glm::vec3(-hw, y0, z1),
             glm::vec3(-tw, y1, z0 + rearRake), glm::vec3(tw, y1, z0 + rearRake),
             glm::vec3(tw, y1, z1 - frontRake), glm::vec3(-tw, y1, z1 - frontRake)},
            colour);
    }
    /// A glass cabin with a painted roof slab over it.
    void Cabin(float z0, float z1, float y0, float y1, float widthShare, float frontRake,
               float rearRake) const {
        // The roof slab takes 12% of the cabin's height, at most 0.06: a cabin 0.65 tall gets
        // 0.06, one 0.4 tall gets 0.048. The glass stops where the slab begins, so y1 remains the
        // overall top.
        const float roof = std::min(0.06f, (y1 - y0) * 0.12f);
        Raked(trim, z0, z1, y0, y1 - roof, widthShare, frontRake, rearRake, W * 0.06f, look.glass);
        // The slab follows the raked top of the glass and overhangs it by 0.02 at each end. The
        // glass top is 0.12 W narrower than its foot and the slab only 0.1 W, which leaves a 0.01
        // W overhang on each side.
        const float rz0 = z0 + rearRake, rz1 = z1 - frontRake;
        Slab(shell, rz0 - 0.02f, rz1 + 0.02f, y1 - roof, y1, widthShare - 0.1f, kWhite);
        // Door pillars between the windows.
        const float pillar = 0.07f;
        // The glass leans in by 0.06 W over its height, so at half height it has moved 0.03 W.
        // Placing the upright pillars there makes them meet the sloping side at its middle.
        shell.AddMirroredBoxes(
            {W * widthShare * 0.5f - W * 0.03f, (y0 + y1 - roof) * 0.5f, (rz0 + rz1) * 0.5f},
            {0.03f, y1 - roof - y0, pillar}, kWhite);
    }
    // The boxes are 0.04 deep and shifted 0.01 outwards, so they stand 0.03 proud of the front and
    // rear planes with their backs sunk in.
    void Lights(float y, float size) const {
        for (float side : {-1.0f, 1.0f}) {
            trim.AddBox({side * W * 0.34f, y, front + 0.01f}, {size * 1.4f, size, 0.04f}, kHeadlight);
            trim.AddBox({side * W * 0.38f, y, rear - 0.01f}, {size * 1.2f, size * 0.8f, 0.04f}, kTailLight);
        }
    }
    void Bumpers(float height, float depth) const {
        // The centre is 0.3 of the depth outside the body, so 80% of the bumper sticks out and 20%
        // is buried: a 0.2 deep one shows 0.16. The underside is kept 0.02 above the shell's.
        const float y = u + height * 0.5f + 0.02f;
        trim.AddRoundedBox({0, y, front + depth * 0.3f}, {W * 1.02f, height, depth}, depth * 0.4f,
                           look.accent);
        trim.AddRoundedBox({0, y, rear - depth * 0.3f}, {W * 1.02f, height, depth}, depth * 0.4f,
                           look.accent);
    }
    /// Dark grille across the nose.
    void Grille(float y0, float y1, float widthShare) const {
        trim.AddBox({0, (y0 + y1) * 0.5f, front + 0.015f}, {W * widthShare, y1 - y0, 0.03f}, kDark);
    }
    /// Flares in the trim colour over the part of each wheel that stands out beside the body.
    void Flares(float thickness) const {
        for (const WheelLook& w : look.wheels) {
            const float side = w.centre.x < 0.0f ? -1.0f : 1.0f;
            // The flare runs from the body's side to 0.03 beyond the tyre, and is at least 0.08
            // wide even when the wheel is tucked in. With W = 1.8 and a 0.25 wide wheel at x =
            // 0.95, it spans 0.9 to 1.105; at x = 0.8 it spans 0.875 to 0.955.
            const float outer = std::abs(w.centre.x) + w.width * 0.5f + 0.03f;
            const float inner = std::min(W * 0.5f, outer - 0.08f);
            // The radius includes 0.05 of clearance, so the top piece's underside hangs that far
            // above the tyre.
            const float r = w.radius + 0.05f;
            const glm::vec3 centre(side * (inner + outer) * 0.5f, w.centre.y + r + thickness * 0.5f,
                                   w.centre.z);
            trim.AddTaperedBox(centre, {outer - inner, thickness, r * 1.9f}, {0.0f, r * 0.35f}, 0.0f,
                               look.accent);
            // The flare's ends run down the front and back of the tyre.
            for (float end : {-1.0f, 1.0f})
                trim.AddBox({centre.x, w.centre.y + r * 0.55f, w.centre.z + end * r * 0.92f},
                            {outer - inner, r * 0.7f, thickness}, look.accent);
        }
    }
    /// A tube of the cage between two points.
    void Tube(const glm::vec3& a, const glm::vec3& b, float thickness) const {
        trim.AddBeam(a, b, thickness, look.accent);
    }
    /// A spare wheel standing on the tail.
    void SpareWheel(float y, float radius) const {
        // The tyre is built along x; the quarter turn about y points its axle along the vehicle,
        // so its flat face looks backwards.
        trim.SetPlacement(glm::rotate(glm::translate(glm::mat4(1.0f), {0, y, rear - 0.12f}),
                                      glm::half_pi<float>(), glm::vec3(0, 1, 0)));
        trim.AddTyre(glm::vec3(0.0f), radius, radius * 0.6f, 14, radius * 0.08f, look.tyre);
        // The rim is 0.62 of the radius wide against the tyre's 0.6, so it shows on both faces.
        trim.AddCylinderX(glm::vec3(0.0f), radius * 0.55f, radius * 0.62f, 12, look.rim);
        // Without this the trim parts added afterwards would be turned and moved onto the tail as
        // well.
        trim.ResetPlacement();
    }
    void Extras(float roofY, float roofZ0, float roofZ1) const {
        // The bits are tested independently, so add-ons can be combined. The caller supplies the
        // roof's height and z span, which differ by style. Spoiler, spare wheel and logs are
        // handled in the style builders because their place depends on the body.
        const std::uint32_t x = look.extras;
        if (x & extras::kRoofRack) {
            // The rails float 0.03 above the roof and reach 0.09; the crossbars start at 0.08, so
            // they cut into the rails instead of hovering over them.
            trim.AddMirroredBoxes({W * 0.36f, roofY + 0.06f, (roofZ0 + roofZ1) * 0.5f},
                                  {0.05f, 0.06f, roofZ1 - roofZ0}, look.accent);
            for (float s : {0.2f, 0.5f, 0.8f})
                trim.AddBox({0, roofY + 0.1f, roofZ0 + (roofZ1 - roofZ0) * s}, {W * 0.76f, 0.04f, 0.05f},
                            look.accent);
        }
        if (x & extras::kLightBar) {
            trim.AddBox({0, roofY + 0.08f, roofZ1 - 0.1f}, {W * 0.7f, 0.1f, 0.1f}, kDark);
            // Four lamps sit at -0.27, -0.09, 0.09 and 0.27 of the width, their backs on the bar's
            // front face.
            for (int i = 0; i < 4; ++i)
                trim.AddBox({W * (-0.27f + 0.18f * float(i)), roofY + 0.08f, roofZ1 - 0.04f},
                            {0.12f, 0.07f, 0.02f}, kHeadlight);
        }
        if (x & extras::kSnorkel) {
            // The post stands 0.05 outside the body on the right (+x), reaching from 45% of the
            // shell's height up to the roof, where the intake box extends forwards.
            const float sx = W * 0.5f + 0.05f, sz = front - L * 0.3f;
            trim.AddBox({sx, (Y(0.45f) + roofY) * 0.5f, sz}, {0.09f, roofY - Y(0.45f), 0.09f}, kDark);
            trim.AddBox({sx, roofY, sz + 0.07f}, {0.11f, 0.11f, 0.2f}, kDark);
        }
        if (x & extras::kBullBar) {
            Tube({-W * 0.4f, u + 0.1f, front + 0.12f}, {-W * 0.4f, Y(0.5f), front + 0.12f}, 0.07f);
            Tube({W * 0.4f, u + 0.1f, front + 0.12f}, {W * 0.4f, Y(0.5f), front + 0.12f}, 0.07f);
            Tube({-W * 0.4f, Y(0.5f), front + 0.12f}, {W * 0.4f, Y(0.5f), front + 0.12f}, 0.07f);
        }
        if (x & extras::kStripe) {
            // The wide band goes into the shell and the narrow white one into the trim, slightly
            // higher so that it is not buried in the first. Both sit just above half height and
            // are shifted forwards: the wide one covers 22.5% to 97.5% of the length.
            shell.AddBox({0, Y(0.505f), (front + rear) * 0.5f + L * 0.1f}, {W * 0.22f, 0.012f, L * 0.75f},
                         glm::vec4(1.25f, 1.25f, 1.25f, 1.0f));
            trim.AddBox({0, Y(0.51f), (front + rear) * 0.5f + L * 0.1f}, {W * 0.08f, 0.012f, L * 0.76f},
                        kWhite);
        }
    }
};

// Serves two styles. The rally version carries the spoiler whatever the extras say, slopes the
// cabin's rear more, and adds thicker flares and a roof scoop. The cabin starts at half height,
// exactly where the raked lower body ends, so these two shares must change together.
void BuildHatchback(const Body& b, bool rally) {
    b.Raked(b.shell, b.rear, b.front, b.u, b.Y(0.5f), 1.0f, b.L * 0.1f, b.L * 0.03f, 0.04f, kWhite);
    b.Slab(b.shell, b.rear + 0.05f, b.front - 0.05f, b.u, b.Y(0.18f), 1.01f, kShade);
    b.Cabin(b.Z(0.06f), b.Z(0.66f), b.Y(0.5f), b.top, 0.96f, b.L * 0.17f, b.L * (rally ? 0.06f : 0.03f));
    b.Bumpers(b.H * 0.2f, 0.16f);
    b.Grille(b.Y(0.22f), b.Y(0.36f), 0.5f);
    b.Lights(b.Y(0.4f), 0.1f);
    if (rally || (b.look.extras & extras::kSpoiler)) {
        // The struts run from 0.01 below the top to 0.13 above it, and the wing's underside is at
        // 0.125, so they end inside the wing.
        b.trim.AddMirroredBoxes({0.35f * b.W, b.top + 0.06f, b.Z(0.05f)}, {0.04f, 0.14f, 0.08f},
                                b.look.accent);
        b.shell.AddTaperedBox({0, b.top + 0.15f, b.Z(0.04f)}, {b.W * 0.95f, 0.05f, 0.3f}, {0.0f, 0.05f},
                              -0.03f, kWhite);
    }
    b.Flares(rally ? 0.08f : 0.05f);
    if (rally) {
        b.trim.AddBox({0, b.top + 0.04f, b.Z(0.42f)}, {0.3f, 0.08f, 0.35f}, b.look.accent);  // roof scoop
    }
    b.Extras(b.top, b.Z(0.15f), b.Z(0.55f));
}

void BuildBuggy(const Body& b) {
    // A low tub with a pointed nose, side pods, the engine behind the seats and a tube cage.
    b.Raked(b.shell, b.Z(0.05f), b.front, b.u, b.Y(0.32f), 0.86f, b.L * 0.28f, 0.0f, b.W * 0.12f, kWhite);
    b.Slab(b.shell, b.Z(0.25f), b.Z(0.62f), b.u + 0.05f, b.Y(0.28f), 1.0f, kShade);
    b.Slab(b.trim, b.Z(0.02f), b.Z(0.26f), b.Y(0.2f), b.Y(0.5f), 0.55f, kDark);  // engine
    b.Raked(b.shell, b.Z(0.0f), b.Z(0.3f), b.Y(0.45f), b.Y(0.58f), 0.7f, 0.05f, 0.1f, 0.05f, kWhite);
    // Each side gets a seat cushion, a backrest behind it and a short dark cylinder at the tail.
    for (float side : {-1.0f, 1.0f}) {
        b.trim.AddBox({side * b.W * 0.17f, b.Y(0.42f), b.Z(0.42f)}, {b.W * 0.26f, b.H * 0.22f, 0.45f}, kSeat);
        b.trim.AddBox({side * b.W * 0.17f, b.Y(0.65f), b.Z(0.33f)}, {b.W * 0.26f, b.H * 0.4f, 0.1f}, kSeat);
        b.trim.AddCylinderX({side * b.W * 0.12f, b.Y(0.42f), b.Z(0.0f)}, 0.06f, 0.05f, 8, kDark);
    }
    // The cage stands on hx and narrows to tx at the top, so its uprights lean inwards: 0.42 W at
    // the feet, 0.32 W above. The front uprights also lean back by 0.25, hence the repeated zf -
    // 0.25 where other tubes have to meet them.
    const float t = 0.06f, hx = b.W * 0.42f, tx = b.W * 0.32f;
    const float zf = b.Z(0.7f), zr = b.Z(0.28f), y0 = b.Y(0.3f), y1 = b.top;
    for (float side : {-1.0f, 1.0f}) {
        b.Tube({side * hx, y0, zf}, {side * tx, y1, zf - 0.25f}, t);
        b.Tube({side * hx, y0, zr}, {side * tx, y1, zr}, t);
        b.Tube({side * tx, y1, zf - 0.25f}, {side * tx, y1, zr}, t);
        b.Tube({side * hx, y0, zf}, {side * hx * 0.8f, b.Y(0.3f), b.front - 0.1f}, t);
        b.Tube({side * tx, y1, zr}, {side * hx * 0.6f, b.Y(0.45f), b.Z(0.03f)}, t);
    }
    b.Tube({-tx, y1, zf - 0.25f}, {tx, y1, zf - 0.25f}, t);
    b.Tube({-tx, y1, zr}, {tx, y1, zr}, t);
    // A single thinner diagonal crosses the rear hoop from the left foot to the right top corner.
    b.Tube({-hx, y0, zr}, {tx, y1, zr}, t * 0.8f);
    b.trim.AddBox({0, b.Y(0.18f), b.front + 0.05f}, {b.W * 0.6f, b.H * 0.14f, 0.1f}, b.look.accent);
    b.Lights(b.Y(0.3f), 0.09f);
    b.Extras(y1, zr, zf - 0.25f);
}

// Serves jeep and crawler: both share the tub, grille, windscreen, seats and roll bar, while the
// crawler's bar stands further back and gains tubes to the windscreen, across it and down to the
// nose.
void BuildJeep(const Body& b, bool crawler) {
    b.Slab(b.shell, b.rear, b.front, b.u, b.Y(0.55f), 1.0f, kWhite);
    // Being 1% wider and 0.01 lower keeps this panel's sides and underside off the shell's planes,
    // where coinciding faces would flicker.
    b.Slab(b.shell, b.rear + 0.04f, b.front - 0.04f, b.u - 0.01f, b.Y(0.2f), 1.01f, kShade);
    b.Grille(b.Y(0.22f), b.Y(0.5f), 0.55f);
    // Six slats run from -0.2 to 0.2 of the width in steps of 0.08, standing 0.01 proud of the
    // grille.
    for (int i = 0; i < 6; ++i)
        b.trim.AddBox({b.W * (-0.2f + 0.08f * float(i)), b.Y(0.36f), b.front + 0.03f},
                      {0.03f, b.H * 0.24f, 0.02f}, b.look.accent);
    // Upright windscreen frame, seats and a roll bar (a full cage on a crawler).
    const float ws = b.Z(0.58f);
    // The rear rake is the negative of the front one, so both top edges move back by 0.12 and the
    // pane leans without getting thinner.
    b.Raked(b.trim, ws - 0.05f, ws + 0.05f, b.Y(0.55f), b.top - 0.03f, 0.96f, 0.12f, -0.12f, 0.02f,
            b.look.glass);
    b.trim.AddMirroredBoxes({b.W * 0.22f, b.Y(0.66f), b.Z(0.36f)}, {b.W * 0.3f, b.H * 0.2f, 0.45f}, kSeat);
    const float t = 0.07f, hx = b.W * 0.44f, y0 = b.Y(0.55f), y1 = b.top;
    const float zb = b.Z(crawler ? 0.08f : 0.22f);
    for (float side : {-1.0f, 1.0f}) {
        b.Tube({side * hx, y0, zb}, {side * hx, y1, zb}, t);
        if (crawler) {
            b.Tube({side * hx, y1, zb}, {side * hx, y1, ws - 0.12f}, t);
            b.Tube({side * hx, y1, ws - 0.12f}, {side * hx, b.Y(0.55f), b.front - 0.25f}, t);
        }
    }
    b.Tube({-hx, y1, zb}, {hx, y1, zb}, t);
    if (crawler)
        b.Tube({-hx, y1, ws - 0.12f}, {hx, y1, ws - 0.12f}, t);
    b.Flares(0.1f);
    b.Bumpers(b.H * 0.16f, 0.2f);
    b.Lights(b.Y(0.42f), 0.12f);
    // The spare copies the rear left wheel's radius but is capped at 0.4 of the body's height, so
    // large wheels do not outgrow the tail: with H = 1.3 the limit is 0.52.
    if (b.look.extras & extras::kSpareWheel)
        b.SpareWheel(b.Y(0.62f), std::min(b.look.wheels[2].radius, b.H * 0.4f));
    b.Extras(y1, zb, ws);
}

void BuildPickup(const Body& b, bool monster) {
    // This z divides the body: the full-height lower shell lies ahead of it, the low bed behind
    // it, and the cabin starts 0.02 in front.
    const float bedFront = b.Z(0.44f);
    b.Raked(b.shell, bedFront, b.front, b.u, b.Y(0.52f), 1.0f, b.L * 0.04f, 0.0f, 0.03f, kWhite);
    b.Slab(b.shell, b.rear, bedFront, b.u, b.Y(0.3f), 1.0f, kWhite);
    b.Slab(b.shell, b.rear + 0.04f, b.front - 0.04f, b.u - 0.01f, b.Y(0.16f), 1.01f, kShade);
    // The bed: floor, sides and tailgate.
    b.Slab(b.trim, b.rear + 0.06f, bedFront, b.Y(0.3f), b.Y(0.32f), 0.92f, kDark);
    // Each wall is 0.06 W wide and centred at 0.47 W, so its outer face lies at 0.5 W, flush with
    // the body below.
    for (float side : {-1.0f, 1.0f})
        b.Slab(b.shell, b.rear, bedFront, b.Y(0.3f), b.Y(0.55f), 0.06f, kWhite, side * b.W * 0.47f);
    b.Slab(b.shell, b.rear, b.rear + 0.06f, b.Y(0.3f), b.Y(0.55f), 1.0f, kWhite);
    b.Cabin(bedFront + 0.02f, b.Z(0.72f), b.Y(0.52f), b.top, 0.96f, b.L * 0.07f, 0.02f);
    b.Grille(b.Y(0.24f), b.Y(0.46f), 0.62f);
    b.Bumpers(b.H * 0.18f, 0.2f);
    b.Lights(b.Y(0.42f), 0.11f);
    if (monster) {
        // The frame the body sits on, down towards the axles.
        b.trim.AddMirroredBoxes({b.W * 0.3f, b.u - 0.15f, b.look.centreZ}, {0.16f, 0.3f, b.L * 0.8f}, kDark);
        // Struts drop from the frame to each wheel's centre height, running from 35% to 80% of the
        // wheel's x, so they stop short of the wheel's middle and follow wherever the look puts
        // it.
        for (const WheelLook& w : b.look.wheels)
            b.Tube({w.centre.x * 0.35f, b.u - 0.2f, w.centre.z}, {w.centre.x * 0.8f, w.centre.y, w.centre.z},
                   0.1f);
    } else {
        b.Flares(0.06f);
    }
    b.Extras(b.top, bedFront + 0.1f, b.Z(0.66f));
}

void BuildSuv(const Body& b) {
    b.Raked(b.shell, b.rear, b.front, b.u, b.Y(0.52f), 1.0f, b.L * 0.06f, 0.02f, 0.04f, kWhite);
    b.Slab(b.shell, b.rear + 0.04f, b.front - 0.04f, b.u - 0.01f, b.Y(0.18f), 1.01f, kShade);
    // The cabin reaches almost to the tail, which sets this body apart from the pickup's; it
    // starts at the 0.52 share where the lower shell ends.
    b.Cabin(b.Z(0.03f), b.Z(0.7f), b.Y(0.52f), b.top, 0.97f, b.L * 0.11f, 0.03f);
    b.Grille(b.Y(0.24f), b.Y(0.44f), 0.6f);
    b.Bumpers(b.H * 0.18f, 0.2f);
    b.Lights(b.Y(0.42f), 0.11f);
    b.Flares(0.06f);
    if (b.look.extras & extras::kSpareWheel)
        b.SpareWheel(b.Y(0.5f), std::min(b.look.wheels[2].radius, b.H * 0.35f));
    b.Extras(b.top, b.Z(0.08f), b.Z(0.6f));
}

void BuildVan(const Body& b) {
    // Behind this z the body is one full-height box, ahead of it a low bonnet. The bonnet starts
    // 0.01 inside the box so that no seam opens between them.
    const float nose = b.Z(0.84f);
    b.Slab(b.shell, b.rear, nose, b.u, b.top, 1.0f, kWhite);
    b.Raked(b.shell, nose - 0.01f, b.front, b.u, b.Y(0.45f), 1.0f, b.L * 0.05f, 0.0f, 0.03f, kWhite);
    b.Slab(b.shell, b.rear + 0.04f, b.front - 0.04f, b.u - 0.01f, b.Y(0.16f), 1.01f, kShade);
    // Windscreen sloping from the roof to the bonnet, a band of side windows.
    b.trim.AddHexahedron(
        {glm::vec3(-b.W * 0.47f, b.Y(0.45f), nose - 0.02f), glm::vec3(b.W * 0.47f, b.Y(0.45f), nose - 0.02f),
         glm::vec3(b.W * 0.47f, b.Y(0.45f), nose + b.L * 0.05f),
         glm::vec3(-b.W * 0.47f, b.Y(0.45f), nose + b.L * 0.05f),
         glm::vec3(-b.W * 0.45f, b.top - 0.05f, nose - 0.4f),
         glm::vec3(b.W * 0.45f, b.top - 0.05f, nose - 0.4f),
         glm::vec3(b.W * 0.45f, b.top - 0.05f, nose - 0.3f),
         glm::vec3(-b.W * 0.45f, b.top - 0.05f, nose - 0.3f)},
        b.look.glass);
    // One glass box forms the windows of both sides: it is 0.03 wider than the body, so 0.015
    // shows on each side. Its ends, at 19% and 81% of the length, stay hidden inside the shell.
    b.trim.AddBox({0, b.Y(0.72f), b.Z(0.5f)}, {b.W + 0.03f, b.H * 0.22f, b.L * 0.62f}, b.look.glass);
    b.trim.AddBox({0, b.Y(0.62f), b.rear - 0.01f}, {b.W * 0.7f, b.H * 0.25f, 0.03f}, b.look.glass);
    b.Grille(b.Y(0.2f), b.Y(0.38f), 0.55f);
    b.Bumpers(b.H * 0.14f, 0.18f);
    b.Lights(b.Y(0.36f), 0.11f);
    b.Flares(0.05f);
    b.Extras(b.top, b.Z(0.1f), b.Z(0.7f));
}

void BuildTruck(const Body& b) {
    // The cab occupies the length ahead of this z and the load lies behind it, so the bed, logs,
    // stakes, cargo box and ribs are all measured from it.
    const float cabRear = b.Z(0.74f);
    // Chassis rails the whole length, the cab over the front axle, the load behind.
    b.trim.AddMirroredBoxes({b.W * 0.3f, b.u + 0.1f, b.look.centreZ}, {0.18f, 0.2f, b.L * 0.98f}, kDark);
    b.Slab(b.shell, cabRear, b.front, b.Y(0.08f), b.Y(0.92f), 1.0f, kWhite);
    b.Slab(b.shell, cabRear + 0.05f, b.front - 0.05f, b.Y(0.92f), b.top, 0.9f, kWhite);
    b.trim.AddBox({0, b.Y(0.66f), b.front + 0.01f}, {b.W * 0.9f, b.H * 0.26f, 0.03f}, b.look.glass);
    b.trim.AddMirroredBoxes({b.W * 0.5f + 0.01f, b.Y(0.66f), b.front - 0.35f}, {0.03f, b.H * 0.24f, 0.5f},
                            b.look.glass);
    b.Grille(b.Y(0.2f), b.Y(0.45f), 0.7f);
    b.trim.AddRoundedBox({0, b.Y(0.12f), b.front + 0.1f}, {b.W * 1.02f, b.H * 0.12f, 0.22f}, 0.08f,
                         b.look.accent);
    for (float side : {-1.0f, 1.0f}) {
        b.trim.AddBox({side * b.W * 0.34f, b.Y(0.3f), b.front + 0.02f}, {0.22f, 0.12f, 0.04f}, kHeadlight);
        // The pipes stand 0.01 clear of the cab's sides and, centred at 80% of the height, rise to
        // 125%, above the roof.
        b.trim.AddCylinderY({side * (b.W * 0.5f + 0.08f), b.Y(0.8f), cabRear + 0.1f}, 0.07f, b.H * 0.9f, 8,
                            kDark);
    }
    // Both kinds of load stand on this height: logs when their bit is set, otherwise a closed box.
    const float bedTop = b.Y(0.32f);
    b.Slab(b.trim, b.rear, cabRear - 0.05f, b.Y(0.22f), bedTop, 1.0f, b.look.accent);
    if (b.look.extras & extras::kLogs) {
        const float r = b.W * 0.14f;
        // Log centres in units of roughly one radius, stacked three, two, one. After the 0.85 and
        // 0.95 factors, neighbours in a row are 2.04 r apart and rows 1.805 r apart, so the logs
        // nearly touch without cutting into each other. For W = 2.5, r is 0.35.
        const glm::vec2 stack[6] = {{-2.4f, 1}, {0, 1}, {2.4f, 1}, {-1.2f, 2.9f}, {1.2f, 2.9f}, {0, 4.8f}};
        for (const glm::vec2& p : stack) {
            b.trim.SetPlacement(glm::rotate(
                glm::translate(glm::mat4(1.0f),
                               {p.x * r * 0.85f, bedTop + p.y * r * 0.95f, (b.rear + cabRear) * 0.5f}),
                glm::half_pi<float>(), glm::vec3(0, 1, 0)));
            // The placement has turned x along the vehicle, so the width argument is the log's
            // length, 0.15 short of the bed at each end.
            b.trim.AddCylinderX(glm::vec3(0.0f), r, cabRear - b.rear - 0.3f, 10, kWood);
            b.trim.ResetPlacement();
        }
        // Three stakes a side rise 5 r from the bed, just outside the bottom row.
        for (float side : {-1.0f, 1.0f})
            for (float s : {0.15f, 0.55f, 0.95f})
                b.trim.AddBox({side * b.W * 0.46f, bedTop + r * 2.5f, b.rear + (cabRear - b.rear) * s - 0.1f},
                              {0.07f, r * 5.0f, 0.07f}, kDark);
    } else {
        b.Slab(b.shell, b.rear + 0.02f, cabRear - 0.12f, bedTop, b.Y(0.95f), 1.0f, kShade);
        // Steps s from 0.1 to 0.94, which gives eight ribs. Each is 0.02 wider than the box, so it
        // stands 0.01 proud on both sides.
        for (float s = 0.1f; s < 0.95f; s += 0.12f)
            b.trim.AddBox({0, b.Y(0.64f), b.rear + (cabRear - b.rear) * s}, {b.W + 0.02f, b.H * 0.6f, 0.05f},
                          b.look.accent);
    }
    b.trim.AddMirroredBoxes({b.W * 0.38f, b.Y(0.28f), b.rear - 0.02f}, {0.18f, 0.1f, 0.04f}, kTailLight);
    b.Extras(b.top, cabRear + 0.1f, b.front - 0.1f);
}

void BuildTractor(const Body& b) {
    // The rear left wheel sizes both mudguards, which are mirrored by its distance from the
    // middle, so the rear wheels are expected to match.
    const WheelLook& rearWheel = b.look.wheels[2];
    const float cab0 = b.Z(0.08f), cab1 = b.Z(0.5f);
    // Narrow bonnet to the front, cab over the big rear wheels, mudguards over them.
    b.Raked(b.shell, cab1 - 0.1f, b.front, b.Y(0.12f), b.Y(0.46f), 0.42f, 0.12f, 0.0f, 0.03f, kWhite);
    b.Slab(b.trim, cab1 - 0.1f, b.front - 0.1f, b.u, b.Y(0.14f), 0.3f, kDark);
    b.Grille(b.Y(0.16f), b.Y(0.42f), 0.36f);
    b.Slab(b.shell, cab0, cab1, b.Y(0.1f), b.Y(0.4f), 0.6f, kShade);
    b.Cabin(cab0, cab1, b.Y(0.4f), b.top, 0.78f, 0.05f, 0.0f);
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * std::abs(rearWheel.centre.x);
        const float r = rearWheel.radius + 0.08f;
        b.shell.AddBox({x, rearWheel.centre.y + r * 0.78f, rearWheel.centre.z},
                       {rearWheel.width + 0.12f, 0.05f, r * 1.1f}, kWhite);
        b.shell.AddBox({x, rearWheel.centre.y + r * 0.45f, rearWheel.centre.z + r * 0.6f},
                       {rearWheel.width + 0.12f, r * 0.7f, 0.05f}, kWhite);
        b.trim.AddBox({side * b.W * 0.14f, b.Y(0.38f), b.front + 0.02f}, {0.14f, 0.1f, 0.04f}, kHeadlight);
    }
    // The pipe's foot is at 45% of the height, just under the bonnet's top at 46%, so it rises out
    // of the bonnet without a gap.
    b.trim.AddCylinderY({b.W * 0.14f, b.Y(0.62f), cab1 + 0.25f}, 0.06f, b.H * 0.34f, 8, kDark);
    b.trim.AddBox({0, b.Y(0.2f), b.rear - 0.05f}, {0.5f, 0.12f, 0.2f}, kDark);  // hitch
    b.Extras(b.top, cab0, cab1);
}

}  // namespace

// Shell and trim stay separate because the shell takes its colour from the paint material while
// the trim has its colours baked in. Body only refers to the two builders, so they are declared
// first and are read after the style builder has filled them.
BodyMeshes BuildBodyMeshes(const VehicleLook& look) {
    MeshBuilder shell, trim;
    const Body body(look, shell, trim);
    // Some styles share a builder and differ by a flag. There is no default case, so a new style
    // needs a case here or both meshes come out without geometry.
    switch (look.style) {
        case BodyStyle::Buggy:
            BuildBuggy(body);
            break;
        case BodyStyle::Hatchback:
            BuildHatchback(body, false);
            break;
        case BodyStyle::Rally:
            BuildHatchback(body, true);
            break;
        case BodyStyle::Jeep:
            BuildJeep(body, false);
            break;
        case BodyStyle::Crawler:
            BuildJeep(body, true);
            break;
        case BodyStyle::Pickup:
            BuildPickup(body, false);
            break;
        case BodyStyle::MonsterTruck:
            BuildPickup(body, true);
            break;
        case BodyStyle::Suv:
            BuildSuv(body);
            break;
        case BodyStyle::Van:
            BuildVan(body);
            break;
        case BodyStyle::Truck:
            BuildTruck(body);
            break;
        case BodyStyle::Tractor:
            BuildTractor(body);
            break;
    }
    // Both results have the same type, so swapping them would still compile but exchange paint and
    // trim.
    return {shell.Build(), trim.Build()};
}

// The wheel is built around its own origin with the axle along x; wheel.centre is not used, so
// placing the mesh is left to the caller.
std::shared_ptr<engine::Mesh> BuildWheelMesh(const WheelLook& wheel, const VehicleLook& look) {
    MeshBuilder b;
    const float r = wheel.radius;
    // The number of tread blocks grows with the radius within limits: 0.3 gives 13 and is raised
    // to 14, 0.35 gives 15, and 1.0 gives 44 and is cut to 40.
    const int blocks = std::clamp(static_cast<int>(r * 44.0f), 14, 40);
    const float tread = std::clamp(r * 0.07f, 0.02f, 0.07f);
    // Twin tyres are each 48% of the width and centred 26% off the middle, which keeps them inside
    // the full width with a 4% gap. For a width of 0.5 they are 0.24 wide at -0.13 and 0.13.
    const float tyreWidth = wheel.dual ? wheel.width * 0.48f : wheel.width;
    const float offsets[2] = {wheel.dual ? -wheel.width * 0.26f : 0.0f, wheel.width * 0.26f};
    const int tyres = wheel.dual ? 2 : 1;
    // Monster trucks and tractors get a smaller rim, which leaves a taller side wall.
    const float rimRadius =
        r * (look.style == BodyStyle::MonsterTruck || look.style == BodyStyle::Tractor ? 0.5f : 0.62f);
    for (int i = 0; i < tyres; ++i) {
        const glm::vec3 c(offsets[i], 0, 0);
        b.AddTyre(c, r, tyreWidth, blocks, tread, look.tyre);
    }
    // Rim faces sit just outside each side wall: a dark dish, five spokes and the hub.
    const float face = wheel.width * 0.5f + 0.005f;
    const glm::vec4 dish = look.rim * glm::vec4(0.35f, 0.35f, 0.35f, 1.0f);
    b.AddCylinderX(glm::vec3(0.0f), rimRadius, wheel.width + 0.01f, 16, dish);
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * face;
        for (int s = 0; s < 5; ++s) {
            const float a = glm::two_pi<float>() * float(s) / 5.0f;
            // Each spoke reaches from the axle to the rim along y and is then turned by steps of
            // 72 degrees. The placement is built from identity each time, so the turns do not add
            // up.
            b.SetPlacement(glm::rotate(glm::mat4(1.0f), a, glm::vec3(1, 0, 0)));
            b.AddBox({x, rimRadius * 0.5f, 0.0f}, {0.03f, rimRadius, rimRadius * 0.3f}, look.rim);
        }
        b.ResetPlacement();
        b.AddCylinderX({x, 0, 0}, rimRadius * 0.28f, 0.05f, 10, look.rim);
    }
    return b.Build();
}

}  // namespace content::looks
