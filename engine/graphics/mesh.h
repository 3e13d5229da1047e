#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/change_log.h"

namespace engine {

/// Axis-aligned box of a mesh in its local space.
struct MeshBounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  ///< half the size along each axis
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
};

/// A half-open run of vertex indices [first, last); empty when first >= last.
struct VertexRange {
    int first = 0;
    int last = 0;
    bool Empty() const { return first >= last; }
};

/// The run that covers both (an empty run adds nothing).
inline VertexRange Join(const VertexRange& a, const VertexRange& b) {
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {a.first < b.first ? a.first : b.first, a.last > b.last ? a.last : b.last};
}

/// What changed in a mesh over some versions: the vertices whose attributes changed, and whether
/// the triangle list did. A change that placed no vertex run (a new triangle list) has an empty run.
struct MeshChanges {
    VertexRange vertices;
    bool triangles = false;
    bool Empty() const { return vertices.Empty() && !triangles; }
};

inline MeshChanges Join(const MeshChanges& a, const MeshChanges& b) {
    return {Join(a.vertices, b.vertices), a.triangles || b.triangles};
}

/// A triangle mesh on the CPU side: positions, normals, first UV set, colours and a triangle index
/// list. A consumer (the renderer) keeps the ChangeCount() it last brought itself up to and uploads
/// what ChangesSince() that count names.
///
/// Normals are defined by RecalculateNormals(): for every triangle in list order its face normal
/// FaceNormal(a, b, c) (unnormalised, so its length is twice the triangle's area) is added to the
/// sums of its three corners in corner order, starting from zero; each sum is then normalised with
/// NormaliseSum(). Triangles that name an index outside the vertex array, and a trailing
/// incomplete triangle, take no part.
///
/// RecalculateNormalsLocally() gives the same normals bit for bit at a cost that follows what
/// changed: once prepared, the mesh remembers the positions written through SetVerticesAt() and
/// recomputes only the faces around them and the normals of their corners, summing each vertex's
/// triangles in the same order as the full recomputation.
///
/// A mesh whose normals only the display reads can defer them: DeferNormals() after writing
/// positions leaves the recomputation to the next reader (Normals() on a mutable mesh, or
/// UpdateNormals(), which the renderer calls before it uploads), so a mesh nobody draws never pays
/// for normals, and one drawn once a frame pays once however often its positions were written.
class Mesh {
public:
    Mesh() = default;

    /// Builds a mesh from arrays. Attribute arrays must be empty or as long as the positions and
    /// triangle indices must lie inside the positions; a bad array is logged and left empty.
    static Mesh FromArrays(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
                           std::vector<glm::vec2> uvs, std::vector<int> triangles,
                           std::vector<glm::vec4> colours = {});

    const std::vector<glm::vec3>& Vertices() const { return mVertices; }
    /// The normals as last computed: current unless NormalsDue().
    const std::vector<glm::vec3>& Normals() const { return mNormals; }
    /// The normals, brought up to date first when they are due.
    const std::vector<glm::vec3>& Normals() {
        UpdateNormals();
        return mNormals;
    }
    const std::vector<glm::vec2>& Uvs() const { return mUvs; }
    const std::vector<glm::vec4>& Colours() const { return mColours; }
    const std::vector<int>& Triangles() const { return mTriangles; }
    int VertexCount() const { return static_cast<int>(mVertices.size()); }

    /// Replaces all positions (an upload of the whole array). A different count drops the
    /// triangles that no longer fit only from normal computation; attributes keep their arrays.
    void SetVertices(std::vector<glm::vec3> vertices);
    /// Uploads some positions: vertex indices[k] takes values[k]. Both spans must be equal in
    /// length and every index inside the vertex array, else the call is logged and does nothing.
    void SetVerticesAt(std::span<const int> indices, std::span<const glm::vec3> values);
    /// The same upload written in place: fill(write) calls write(index, value) for each vertex it
    /// changes, without index and value arrays in between. An index outside the vertex array is
    /// logged and skipped. Reading Vertices()[i] inside fill sees the writes made so far.
    template <typename Fill>
    void WriteVertices(Fill fill);
    /// Attribute uploads: empty or one entry per vertex, else logged and ignored.
    void SetNormals(std::vector<glm::vec3> normals);
    void SetUvs(std::vector<glm::vec2> uvs);
    void SetColours(std::vector<glm::vec4> colours);
    /// Replaces the triangle list: a multiple of three indices inside the vertex array, else
    /// logged and ignored.
    void SetTriangles(std::vector<int> triangles);
    /// Empties every array (counts as an upload).
    void Clear();

    /// Recomputes every normal as defined above.
    void RecalculateNormals();
    /// Leaves the normals exactly as RecalculateNormals() would, recomputing only what the
    /// positions written since the last recomputation (and normals set from outside) affect.
    /// Falls back to the full recomputation when the mesh is not prepared or everything changed
    /// (a full SetVertices, SetNormals or SetTriangles).
    void RecalculateNormalsLocally();
    /// Leaves the recomputation that RecalculateNormalsLocally() would do now to the next reader.
    void DeferNormals() { mNormalsDue = true; }
    /// Whether positions written since the last recomputation were deferred (Normals() const may
    /// then be out of date).
    bool NormalsDue() const { return mNormalsDue; }
    /// Does the deferred recomputation, if any (RecalculateNormalsLocally()).
    void UpdateNormals() {
        if (mNormalsDue) {
            RecalculateNormalsLocally();
        }
    }
    /// Prepares local recomputation: builds the vertex-to-triangle table and the face normals,
    /// and finds the vertices whose current normals differ from a full recomputation (they are
    /// recomputed by the next local call). O(size) once; kept until the triangles, the vertex
    /// count or all positions change.
    void PrepareLocalNormals();
    /// Whether the prepared local recomputation finds each vertex's triangles from the layout of
    /// a generated plane (rows of quads, two triangles each) instead of a table.
    bool UsesGridLayout() const { return mAdjacencyValid && mGridColumns > 0; }

    /// Recomputes the box around all positions (zero box for an empty mesh).
    void RecalculateBounds();
    const MeshBounds& Bounds() const { return mBounds; }

    /// Hint that the positions change often (the renderer keeps them in a streaming buffer).
    void MarkDynamic() { mDynamic = true; }
    bool IsDynamic() const { return mDynamic; }

    /// Grows by one at every upload of any array and every normal recomputation that wrote.
    std::uint64_t ChangeCount() const { return mChangeCount; }
    /// Grows at every write of positions only (not at normal recomputations): what a writer that
    /// keeps its own copy of the positions compares to notice writes made by others.
    std::uint64_t PositionsVersion() const { return mPositionsVersion; }
    /// What the changes after change count `seen` touched; every consumer asks with its own count.
    MeshChanges ChangesSince(std::uint64_t seen) const { return mChanges.Since(seen, mChangeCount); }

    /// Face normal of a triangle: cross(b - a, c - a), each component computed as
    /// (b - a).y * (c - a).z - (c - a).y * (b - a).z and so on.
    static glm::vec3 FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
    /// A summed normal made unit length; a zero (or NaN-length) sum gives (0, 0, 0).
    static glm::vec3 NormaliseSum(const glm::vec3& sum);

private:
    // Four float lanes (the fourth unused): one aligned load and add per face in the sums.
    using FaceLanes = float __attribute__((vector_size(16)));
    static FaceLanes FaceNormalLanes(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
    // NormaliseSum of `count` sums (lanes 0 to 2 of each) into out, four at a time: the same
    // operations lane by lane (sqrt and division are correctly rounded either way), same bits.
    static void NormaliseSums(const FaceLanes* sums, int count, glm::vec3* out);
    // The two face normals of `count` grid quads in a row, as FaceNormalLanes gives them: quad k
    // has corners row[k], row[k + 1] and next[k], next[k + 1] (the next row of vertices).
    static void QuadFaceNormals(const glm::vec3* row, const glm::vec3* next, int count, FaceLanes* faces);

    void Touched(int first, int last);
    // Counts a change and notes what it touched.
    void Changed(VertexRange vertices, bool triangles);
    void PositionsWritten() { ++mPositionsVersion; }
    // The end of an upload of [lowest, highest] (`outside` indices were skipped).
    void Written(int lowest, int highest, int outside);
    void TouchedAll();
    void Unprepared();
    bool TriangleValid(int triangle) const;
    int GridColumns() const;
    // The triangles around vertex (row z, column x) of a grid, ascending; returns how many.
    static int GridTrianglesOf(int z, int x, int columns, int quadRows, int* out);
    // Local recomputation of a grid by runs of rows; false (nothing done) where the runs would
    // cover much more than what moved.
    bool RecalculateGridRows();
    void BuildAdjacency();
    // The local recomputation over the triangles around each vertex; trianglesOf(vertex,
    // scratch of 6) gives them in ascending order, once per corner that names the vertex.
    template <typename TrianglesOf>
    void RecalculateLocally(TrianglesOf trianglesOf);
    void SumNormals(bool keepFaces);

    std::vector<glm::vec3> mVertices;
    std::vector<glm::vec3> mNormals;
    std::vector<glm::vec2> mUvs;
    std::vector<glm::vec4> mColours;
    std::vector<int> mTriangles;
    MeshBounds mBounds;
    bool mDynamic = false;
    std::uint64_t mChangeCount = 0;
    std::uint64_t mPositionsVersion = 0;
    bool mNormalsDue = false;
    ChangeLog<MeshChanges> mChanges;
    bool mTrianglesInRange = true;  // every index names a vertex (false only after shrinking)

    // Vertex-to-triangle table in triangle order, one entry per corner (compressed rows). A mesh
    // laid out as a generated plane keeps no table: mGridColumns > 0 is its row length.
    bool mAdjacencyValid = false;
    int mGridColumns = 0;
    std::vector<int> mAdjacencyStart;
    std::vector<int> mAdjacency;
    // Local recomputation. While prepared, every face normal is current except around the
    // vertices in mMovedVertices, and every vertex normal equals the full recomputation except
    // there and at mStaleNormals.
    bool mPrepared = false;
    std::vector<FaceLanes> mFaceNormals;
    std::vector<int> mMovedVertices;
    std::vector<int> mStaleNormals;
    // Stamps mark what the current local call has collected already.
    std::uint32_t mStamp = 0;
    std::vector<std::uint32_t> mVertexStamp;
    std::vector<std::uint32_t> mFaceStamp;
    std::vector<int> mAffected;
    // Grid layout: per row of vertices the run of moved columns (empty between calls: low >
    // high), per row of quads the run to recompute (written by each call for its rows).
    std::vector<int> mRowLow;
    std::vector<int> mRowHigh;
    std::vector<int> mQuadLow;
    std::vector<int> mQuadHigh;
    std::vector<FaceLanes> mRowSums;  // one row's sums before they are normalised
    double mInverseColumns = 0.0;     // 1 / mGridColumns: a vertex's row without a division
};

template <typename Fill>
void Mesh::WriteVertices(Fill fill) {
    const int count = VertexCount();
    glm::vec3* vertices = mVertices.data();
    const bool record = mPrepared;
    int lowest = count;
    int highest = -1;
    int outside = 0;
    fill([&](int index, const glm::vec3& value) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(count)) {
            ++outside;
            return;
        }
        vertices[index] = value;
        lowest = index < lowest ? index : lowest;
        highest = index > highest ? index : highest;
        if (record) {
            mMovedVertices.push_back(index);
        }
    });
    Written(lowest, highest, outside);
}

}  // namespace engine
