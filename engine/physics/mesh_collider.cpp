/*
 * Turns a vertex and triangle list into a Bullet shape. The setters only store the data and report
 * the change; checks wait until BuildShape, which scales the vertices and measures their box. It
 * then either hands the points to BuildHull or validates the indices and sets up a triangle mesh
 * with a bounding volume tree. The Bullet objects point into the arrays of the BuiltShape, so all
 * of them have to live and die together.
 */
#include "engine/physics/mesh_collider.h"

#include <algorithm>
#include <limits>

#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include "engine/log/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_entries.h"
#include "engine/physics/shared_bvh.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {

// A hull of many points makes every contact test slow; above this it is simplified first.
constexpr int kMaxHullPoints = 256;

// Also works for a component that is on no object, so an error can be logged in that state.
std::string OwnerName(const Component& c) {
    return c.GetGameObject() ? "'" + c.GetGameObject()->Name() + "'" : "?";
}

}  // namespace

namespace detail {

std::unique_ptr<BuiltShape> BuildHull(const std::vector<glm::vec3>& points) {
    auto built = std::make_unique<BuiltShape>();
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which is then done once for all points instead of
    // after each.
    for (const glm::vec3& p : points)
        hull->addPoint(ToBt(p), false);
    hull->recalcLocalAabb();
    // The count includes points inside the hull, so a dense mesh with few outer corners is
    // simplified too. The result takes its vertices from a limited set of directions and may lie
    // slightly inside the original.
    if (hull->getNumPoints() > kMaxHullPoints) {
        btShapeHull simplified(hull.get());
        simplified.buildHull(hull->getMargin());
        auto small = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < simplified.numVertices(); ++i)
            small->addPoint(simplified.getVertexPointer()[i], false);
        small->recalcLocalAabb();
        hull = std::move(small);
    }
    // Set before the bounds are read, because getAabb includes the margin.
    hull->setMargin(0.01f);
    btVector3 low, high;
    hull->getAabb(btTransform::getIdentity(), low, high);
    btVector3 size = high - low;
    built->volume = std::max(size.x(), 1e-3f) * std::max(size.y(), 1e-3f) * std::max(size.z(), 1e-3f);
    built->centroid = ToGlm((low + high) * 0.5f);
    built->shape = std::move(hull);
    return built;
}

}  // namespace detail

void MeshCollider::SetConvex(bool convex) {
    if (mConvex != convex) {
        mConvex = convex;
        ShapeChanged();
    }
}

void MeshCollider::SetMeshData(std::vector<glm::vec3> positions, std::vector<int> triangles,
                               std::vector<glm::vec2> uv) {
    // The lists are taken unchecked; a bad one shows up when BuildShape runs.
    mPositions = std::move(positions);
    mTriangles = std::move(triangles);
    mUv = std::move(uv);
    ShapeChanged();
}

void MeshCollider::ClearMesh() {
    mPositions.clear();
    mTriangles.clear();
    mUv.clear();
    ShapeChanged();
}

std::unique_ptr<detail::BuiltShape> MeshCollider::BuildShape(const glm::vec3& lossyScale) const {
    // Having no mesh is a normal state, so this returns null without logging.
    if (mPositions.empty())
        return nullptr;
    auto built = std::make_unique<detail::BuiltShape>();
    built->positions.reserve(mPositions.size());
    glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    for (const glm::vec3& p : mPositions) {
        // The scale is baked into the vertices with its sign, so a negative factor mirrors the
        // mesh. The bounds are taken after scaling, which keeps the extent from going negative.
        glm::vec3 scaled = p * lossyScale;
        built->positions.push_back(scaled);
        low = glm::min(low, scaled);
        high = glm::max(high, scaled);
    }
    glm::vec3 extent = high - low;
    // The floor keeps a flat mesh from having no volume: a plate of 2 by 3 by 0 counts as 0.006.
    built->volume = std::max(extent.x, 1e-3f) * std::max(extent.y, 1e-3f) * std::max(extent.z, 1e-3f);
    built->centroid = (low + high) * 0.5f;

    if (mConvex) {
        std::unique_ptr<detail::BuiltShape> hull = detail::BuildHull(built->positions);
        // BuildHull measured its box with the margin and perhaps after simplifying; these values
        // make convex and non-convex shapes of one mesh agree.
        hull->volume = built->volume;
        hull->centroid = built->centroid;
        return hull;
    }

    if (mTriangles.empty() || mTriangles.size() % 3 != 0) {
        Log::Error("mesh collider " + OwnerName(*this) + ": the triangle list holds " +
                   std::to_string(mTriangles.size()) + " indices, not a positive multiple of 3");
        return nullptr;
    }
    built->indices.reserve(mTriangles.size());
    for (int index : mTriangles) {
        // Bullet follows the indices without checking them against the vertex count, so a single
        // bad one rejects the whole shape.
        if (index < 0 || size_t(index) >= mPositions.size()) {
            Log::Error("mesh collider " + OwnerName(*this) + ": triangle index " + std::to_string(index) +
                       " is outside its " + std::to_string(mPositions.size()) + " vertices");
            return nullptr;
        }
        built->indices.push_back(index);
    }
    if (!mUv.empty() && mUv.size() != mPositions.size()) {
        Log::Warning("mesh collider " + OwnerName(*this) + ": " + std::to_string(mUv.size()) +
                     " texture coordinates for " + std::to_string(mPositions.size()) +
                     " vertices; hits report (0, 0)");
    } else {
        built->uv = mUv;
    }
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(built->indices.size() / 3);
    // Bullet keeps these pointers and copies nothing, so the index and position arrays must not be
    // resized or replaced from here on.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(built->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(built->positions.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(built->positions.data());
    part.m_vertexStride = sizeof(glm::vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    auto mesh = std::make_unique<btTriangleIndexVertexArray>();
    mesh->addIndexedMesh(part, PHY_INTEGER);
    // Bullet would find the bounds by walking every triangle seven times (the tree's and the
    // shape's own); where one pass over the indices gives the same bits, the shape takes them.
    btVector3 boundsLow, boundsHigh;
    // Must come before the shape is constructed, since the constructor reads the bounds. Without
    // premade ones Bullet works them out itself.
    if (detail::TriangleBounds(built->positions, built->indices, boundsLow, boundsHigh)) {
        mesh->setPremadeAabb(boundsLow, boundsHigh);
    }
    built->bvh = detail::SharedBvh(built->positions, built->indices, *mesh);
    // The last argument stops the shape from building a tree of its own. The one set next is not
    // owned by the shape, so built->bvh has to keep it alive.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, false);
    shape->setOptimizedBvh(built->bvh.get());
    built->shape = std::move(shape);
    built->meshInterface = std::move(mesh);
    built->concave = true;
    return built;
}

}  // namespace engine
