/*
 * Gathers simple coloured shapes into vertex arrays and turns them into one mesh. The larger
 * shapes all come down to AddTriangle and AddQuad, which move the corners by the current placement
 * and append them. Faces share no vertices, so each has its own normal and edges look sharp.
 * Corners run so that (b - a) x (c - a) points out of the shape; a different order turns the face
 * inside out.
 */
#include "content/looks/mesh_builder.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/graphics/mesh.h"

namespace content::looks {

void MeshBuilder::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                              const glm::vec4& colour) {
    const glm::vec3 pa = Place(a), pb = Place(b), pc = Place(c);
    // Taken from the placed corners, so the normal already includes any turn of the placement.
    const glm::vec3 normal = engine::Mesh::NormaliseSum(engine::Mesh::FaceNormal(pa, pb, pc));
    const int first = VertexCount();
    for (const glm::vec3& p : {pa, pb, pc}) {
        mPositions.push_back(p);
        mNormals.push_back(normal);
        // Texture coordinates follow the placed position: a corner at (1, 2, 3) gets (4, 2).
        mUvs.emplace_back(p.x + p.z, p.y);
        mColours.push_back(colour);
    }
    mTriangles.insert(mTriangles.end(), {first, first + 1, first + 2});
}

void MeshBuilder::AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                          const glm::vec4& colour) {
    const glm::vec3 pa = Place(a), pb = Place(b), pc = Place(c), pd = Place(d);
    // Both triangles share one normal made from the sum of theirs, so a quad that is not quite
    // flat is still shaded as one face.
    glm::vec3 normal = engine::Mesh::NormaliseSum(engine::Mesh::FaceNormal(pa, pb, pc) +
                                                  engine::Mesh::FaceNormal(pa, pc, pd));
    const int first = VertexCount();
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    int k = 0;
    for (const glm::vec3& p : {pa, pb, pc, pd}) {
        mPositions.push_back(p);
        mNormals.push_back(normal);
        mUvs.push_back(uvs[k++]);
        mColours.push_back(colour);
    }
    // Split along the diagonal from a to c, so the corners must go round the edge. With 8 vertices
    // already present the indices are 8, 9, 10 and 8, 10, 11.
    mTriangles.insert(mTriangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// Corners 0 to 3 go round the bottom from (-x, -z) by way of (+x, -z), and 4 to 7 stand above them
// in the same order.
void MeshBuilder::AddHexahedron(const std::array<glm::vec3, 8>& c, const glm::vec4& colour) {
    AddQuad(c[0], c[1], c[2], c[3], colour);  // bottom, seen from below
    AddQuad(c[4], c[7], c[6], c[5], colour);  // top
    AddQuad(c[0], c[4], c[5], c[1], colour);  // back (-z)
    AddQuad(c[2], c[6], c[7], c[3], colour);  // front (+z)
    AddQuad(c[1], c[5], c[6], c[2], colour);  // right (+x)
    AddQuad(c[3], c[7], c[4], c[0], colour);  // left (-x)
}

void MeshBuilder::AddBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& colour) {
    AddTaperedBox(centre, size, glm::vec2(0.0f), 0.0f, colour);
}

void MeshBuilder::AddTaperedBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec2& inset,
                                float shift, const glm::vec4& colour) {
    const glm::vec3 h = size * 0.5f;
    // The inset comes off each side of the top and the shift slides the top along z. Size (2, 1,
    // 4), inset (0.3, 0.5) and shift 0.2 give a top from -0.7 to 0.7 in x and from -1.3 to 1.7 in
    // z. An inset beyond half the size would cross the sides over.
    const glm::vec3 t(h.x - inset.x, h.y, h.z - inset.y);
    AddHexahedron({centre + glm::vec3(-h.x, -h.y, -h.z), centre + glm::vec3(h.x, -h.y, -h.z),
                   centre + glm::vec3(h.x, -h.y, h.z), centre + glm::vec3(-h.x, -h.y, h.z),
                   centre + glm::vec3(-t.x, t.y, -t.z + shift), centre + glm::vec3(t.x, t.y, -t.z + shift),
                   centre + glm::vec3(t.x, t.y, t.z + shift), centre + glm::vec3(-t.x, t.y, t.z + shift)},
                  colour);
}

void MeshBuilder::AddMirroredBoxes(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& colour,
                                   const glm::vec2& inset, float shift) {
    // Only x changes sign; the shift runs along z and is the same for both. A centre with x of 0
    // puts two boxes in the same place.
    for (float side : {-1.0f, 1.0f})
        AddTaperedBox({side * centre.x, centre.y, centre.z}, size, inset, shift, colour);
}

void MeshBuilder::AddBeam(const glm::vec3& a, const glm::vec3& b, float thickness, const glm::vec4& colour) {
    const glm::vec3 d = b - a;
    const float length = glm::length(d);
    // Ends that nearly meet give no direction, and dividing by their distance would spoil the
    // frame.
    if (length < 1e-4f)
        return;
    const glm::vec3 z = d / length;
    // A steep beam is almost parallel to world up, where the cross product shrinks towards zero,
    // so it uses the x axis as its reference.
    glm::vec3 x = glm::cross(std::abs(z.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0), z);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    glm::mat4 frame(1.0f);
    frame[0] = glm::vec4(x, 0);
    frame[1] = glm::vec4(y, 0);
    frame[2] = glm::vec4(z, 0);
    frame[3] = glm::vec4((a + b) * 0.5f, 1);
    const glm::mat4 kept = mPlacement;
    // Under no placement the frame is used as it is, not multiplied by the identity.
    mPlacement = kept == glm::mat4(1.0f) ? frame : kept * frame;
    AddBox(glm::vec3(0.0f), {thickness, thickness, length}, colour);
    // Must be put back, or later shapes would be placed in the beam's frame.
    mPlacement = kept;
}

void MeshBuilder::AddRoundedBox(const glm::vec3& centre, const glm::vec3& size, float bevel,
                                const glm::vec4& colour) {
    const glm::vec3 h = size * 0.5f;
    // Limited to the smaller half width so that opposite corners cannot pass each other. Only the
    // upright edges are cut; top and bottom keep sharp rims.
    const float b = std::min(bevel, std::min(h.x, h.z));
    // The outline seen from above, counter-clockwise from the back left.
    const glm::vec2 ring[8] = {{-h.x + b, -h.z}, {h.x - b, -h.z}, {h.x, -h.z + b}, {h.x, h.z - b},
                               {h.x - b, h.z},   {-h.x + b, h.z}, {-h.x, h.z - b}, {-h.x, -h.z + b}};
    auto at = [&](int i, float y) { return centre + glm::vec3(ring[i % 8].x, y, ring[i % 8].y); };
    for (int i = 0; i < 8; ++i)
        AddQuad(at(i, -h.y), at(i, h.y), at(i + 1, h.y), at(i + 1, -h.y), colour);
    // Top and bottom are fans from corner 0: eight corners need six triangles each, wound in
    // opposite ways so that one faces up and the other down.
    for (int i = 1; i < 7; ++i) {
        AddTriangle(at(0, h.y), at(i + 1, h.y), at(i, h.y), colour);
        AddTriangle(at(0, -h.y), at(i, -h.y), at(i + 1, -h.y), colour);
    }
}

void MeshBuilder::AddCylinderX(const glm::vec3& centre, float radius, float width, int segments,
                               const glm::vec4& colour) {
    const float hw = width * 0.5f;
    auto rim = [&](int i, float x) {
        const float a = glm::two_pi<float>() * float(i) / float(segments);
        return centre + glm::vec3(x, radius * std::cos(a), radius * std::sin(a));
    };
    // Each segment adds a side quad and two cap triangles, 10 vertices in all, so 12 segments make
    // 120. Fewer than three segments enclose no volume.
    for (int i = 0; i < segments; ++i) {
        AddQuad(rim(i, -hw), rim(i + 1, -hw), rim(i + 1, hw), rim(i, hw), colour);
        AddTriangle(centre + glm::vec3(hw, 0, 0), rim(i, hw), rim(i + 1, hw), colour);
        AddTriangle(centre - glm::vec3(hw, 0, 0), rim(i + 1, -hw), rim(i, -hw), colour);
    }
}

void MeshBuilder::AddCylinderY(const glm::vec3& centre, float radius, float height, int segments,
                               const glm::vec4& colour, float topScale) {
    const float hh = height * 0.5f;
    auto rim = [&](int i, float y, float r) {
        const float a = glm::two_pi<float>() * float(i) / float(segments);
        return centre + glm::vec3(r * std::sin(a), y, r * std::cos(a));
    };
    const float top = radius * topScale;
    for (int i = 0; i < segments; ++i) {
        AddQuad(rim(i, -hh, radius), rim(i + 1, -hh, radius), rim(i + 1, hh, top), rim(i, hh, top), colour);
        // With a topScale of 0 the shape is a cone: the side quads close to a point and the top
        // cap would have no area.
        if (top > 0.0f)
            AddTriangle(centre + glm::vec3(0, hh, 0), rim(i, hh, top), rim(i + 1, hh, top), colour);
        AddTriangle(centre - glm::vec3(0, hh, 0), rim(i + 1, -hh, radius), rim(i, -hh, radius), colour);
    }
}

void MeshBuilder::AddTorusZ(const glm::vec3& centre, float major, float minor, int segments, int sides,
                            const glm::vec4& colour) {
    auto at = [&](int i, int j) {
        const float a = glm::two_pi<float>() * float(i) / float(segments);
        const float b = glm::two_pi<float>() * float(j) / float(sides);
        // The ring lies in the xy plane around z. A major radius of 1 and a minor of 0.25 give
        // distances from 0.75 to 1.25.
        const float r = major + minor * std::cos(b);
        return centre + glm::vec3(r * std::cos(a), r * std::sin(a), minor * std::sin(b));
    };
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j)
            AddQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), colour);
    }
}

void MeshBuilder::AddTyre(const glm::vec3& centre, float radius, float width, int blocks, float treadDepth,
                          const glm::vec4& colour) {
    // The carcass a tread's depth under the blocks, and the blocks on it, staggered left and right so
    // the tread reads as a pattern that turns with the wheel.
    const float inner = radius - treadDepth;
    AddCylinderX(centre, inner, width, blocks * 2, colour);
    const glm::vec4 groove = colour * glm::vec4(1.25f, 1.25f, 1.25f, 1.0f);
    const float hw = width * 0.5f;
    for (int i = 0; i < blocks; ++i) {
        // A block fills from 8 to 62 percent of its share of the turn. With 12 blocks a share is
        // 30 degrees: block 0 runs from 2.4 to 18.6 and the next begins at 32.4.
        const float a0 = glm::two_pi<float>() * (float(i) + 0.08f) / float(blocks);
        const float a1 = glm::two_pi<float>() * (float(i) + 0.62f) / float(blocks);
        // Even blocks reach from the left edge just past the middle, odd ones from just before it
        // to the right edge. An odd number of blocks puts two left ones side by side where the
        // ring closes.
        const float x0 = (i % 2 == 0) ? -hw : -hw * 0.1f;
        const float x1 = (i % 2 == 0) ? hw * 0.1f : hw;
        auto p = [&](float x, float r, float a) {
            return centre + glm::vec3(x, r * std::cos(a), r * std::sin(a));
        };
        AddHexahedron({p(x0, inner, a0), p(x1, inner, a0), p(x1, inner, a1), p(x0, inner, a1),
                       p(x0, radius, a0), p(x1, radius, a0), p(x1, radius, a1), p(x0, radius, a1)},
                      i % 4 == 0 ? groove : colour);
    }
}

// Leaves the collected arrays as they are, so more shapes can be added and built again; each call
// makes a separate mesh.
std::shared_ptr<engine::Mesh> MeshBuilder::Build() const {
    auto mesh = std::make_shared<engine::Mesh>(
        engine::Mesh::FromArrays(mPositions, mNormals, mUvs, mTriangles, mColours));
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace content::looks
