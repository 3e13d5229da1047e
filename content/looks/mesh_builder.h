#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Mesh;
}

namespace content::looks {

/// Gathers flat-shaded solids into one mesh, each face with its own corners (hard edges) and a vertex
/// colour. Faces wind counter-clockwise seen from outside. Shapes are placed through the current
/// placement (identity unless set), so one builder can lay out a whole model.
class MeshBuilder {
public:
    /// Placement applied to every shape added from now on.
    void SetPlacement(const glm::mat4& placement) { mPlacement = placement; }
    void ResetPlacement() { mPlacement = glm::mat4(1.0f); }

    /// One flat triangle and one flat quad (corners counter-clockwise seen from the front).
    void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& colour);
    void AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                 const glm::vec4& colour);
    /// A solid of eight corners: the bottom four (-x-z, +x-z, +x+z, -x+z), then the top four in the
    /// same order. Boxes, wedges and tapered cabins are all this.
    void AddHexahedron(const std::array<glm::vec3, 8>& corners, const glm::vec4& colour);
    /// An axis-aligned box by its centre and full size.
    void AddBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& colour);
    /// A box whose top face is narrowed by `inset` (x, z) on each side and moved by `shift` along z.
    void AddTaperedBox(const glm::vec3& centre, const glm::vec3& size, const glm::vec2& inset, float shift,
                       const glm::vec4& colour);
    /// The same box twice, mirrored across x = 0: first at -centre.x, then at centre.x (a pair of
    /// lights, seats, rails).
    void AddMirroredBoxes(const glm::vec3& centre, const glm::vec3& size, const glm::vec4& colour,
                          const glm::vec2& inset = glm::vec2(0.0f), float shift = 0.0f);
    /// A square bar `thickness` thick from a to b (a tube of a cage); nothing when they meet.
    void AddBeam(const glm::vec3& a, const glm::vec3& b, float thickness, const glm::vec4& colour);
    /// A box with its vertical edges cut off by `bevel` (an octagon seen from above).
    void AddRoundedBox(const glm::vec3& centre, const glm::vec3& size, float bevel, const glm::vec4& colour);
    /// A closed cylinder along the x axis (a wheel's axle) by its centre, radius and width.
    void AddCylinderX(const glm::vec3& centre, float radius, float width, int segments,
                      const glm::vec4& colour);
    /// The same standing along the y axis (a post, a disc lying flat), optionally a cone (topScale).
    void AddCylinderY(const glm::vec3& centre, float radius, float height, int segments,
                      const glm::vec4& colour, float topScale = 1.0f);
    /// A ring around the z axis by its major and minor radius.
    void AddTorusZ(const glm::vec3& centre, float major, float minor, int segments, int sides,
                   const glm::vec4& colour);
    /// A tyre along the x axis: tread blocks around the running surface and grooved shoulders.
    void AddTyre(const glm::vec3& centre, float radius, float width, int blocks, float treadDepth,
                 const glm::vec4& colour);

    int VertexCount() const { return static_cast<int>(mPositions.size()); }
    /// The mesh of everything added (bounds computed).
    std::shared_ptr<engine::Mesh> Build() const;

private:
    glm::vec3 Place(const glm::vec3& p) const { return glm::vec3(mPlacement * glm::vec4(p, 1.0f)); }

    glm::mat4 mPlacement{1.0f};
    std::vector<glm::vec3> mPositions;
    std::vector<glm::vec3> mNormals;
    std::vector<glm::vec2> mUvs;
    std::vector<glm::vec4> mColours;
    std::vector<int> mTriangles;
};

}  // namespace content::looks
