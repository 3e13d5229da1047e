/*
 * Keeps a triangle mesh's arrays, checks uploads against the vertex count, notes what changed, and
 * computes vertex normals as normalised sums of the face normals around each vertex. The sums come
 * from a pass over the whole mesh or from one around the moved vertices, which adds the faces in
 * the same order. The local pass rests on mPrepared: normals are current except around
 * mMovedVertices and at mStaleNormals. Setters that break this call Unprepared, and the next local
 * call does the full work. Regular grids find neighbouring triangles by arithmetic, other meshes
 * through BuildAdjacency's table.
 */
#include "engine/graphics/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "engine/log/log.h"

namespace engine {

namespace {

// An empty array passes: the mesh then goes without that attribute. The setters return on false
// before touching their member, so a refused array leaves the old one in place.
template <typename T>
bool AttributeFits(const std::vector<T>& values, std::size_t vertexCount, const char* name) {
    if (values.empty() || values.size() == vertexCount) {
        return true;
    }
    Log::Error(std::string("Mesh: ") + name + " array has " + std::to_string(values.size()) +
               " entries for " + std::to_string(vertexCount) + " vertices.");
    return false;
}

// Looks at the whole list before any of it is taken, which lets SetTriangles mark all indices as
// in range. An empty list passes.
bool TrianglesFit(const std::vector<int>& triangles, std::size_t vertexCount) {
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh: triangle list length " + std::to_string(triangles.size()) +
                   " is not a multiple of three.");
        return false;
    }
    for (int index : triangles) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) {
            Log::Error("Mesh: triangle index " + std::to_string(index) + " lies outside " +
                       std::to_string(vertexCount) + " vertices.");
            return false;
        }
    }
    return true;
}

}  // namespace

Mesh Mesh::FromArrays(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
                      std::vector<glm::vec2> uvs, std::vector<int> triangles,
                      std::vector<glm::vec4> colours) {
    Mesh mesh;
    // Positions go first, because the other setters measure their arrays against the vertex count.
    // A refused array is logged and the mesh comes back without it.
    mesh.SetVertices(std::move(positions));
    mesh.SetNormals(std::move(normals));
    mesh.SetUvs(std::move(uvs));
    mesh.SetColours(std::move(colours));
    mesh.SetTriangles(std::move(triangles));
    return mesh;
}

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    const bool resized = vertices.size() != mVertices.size();
    mVertices = std::move(vertices);
    // Adjacency depends on the triangles and the vertex count, not on positions, so it survives an
    // upload of the same size.
    if (resized) {
        mAdjacencyValid = false;
        const std::size_t count = mVertices.size();
        mTrianglesInRange = std::all_of(mTriangles.begin(), mTriangles.end(), [count](int index) {
            // A negative index becomes a huge unsigned value and fails too. Triangles that no
            // longer fit are kept in the list, and TriangleValid makes the normal passes skip
            // them.
            return static_cast<std::size_t>(index) < count;
        });
    }
    Unprepared();
    PositionsWritten();
    TouchedAll();
}

void Mesh::SetVerticesAt(std::span<const int> indices, std::span<const glm::vec3> values) {
    if (indices.size() != values.size()) {
        Log::Error("Mesh: partial vertex upload with " + std::to_string(indices.size()) + " indices and " +
                   std::to_string(values.size()) + " values.");
        return;
    }
    if (indices.empty()) {
        return;
    }
    const int count = VertexCount();
    int lowest = count;
    int highest = -1;
    // All indices are checked before the first write, so a bad one leaves the mesh as it was.
    for (int index : indices) {
        if (index < 0 || index >= count) {
            Log::Error("Mesh: partial vertex upload names vertex " + std::to_string(index) + " of " +
                       std::to_string(count) + ".");
            return;
        }
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    for (std::size_t k = 0; k < indices.size(); ++k) {
        mVertices[indices[k]] = values[k];
    }
    // An index may enter the list more than once; the local passes cope with repeats. An
    // unprepared mesh keeps no list, since its next local call recomputes everything.
    if (mPrepared) {
        mMovedVertices.insert(mMovedVertices.end(), indices.begin(), indices.end());
    }
    Written(lowest, highest, 0);
}

// Ends a partial upload: `lowest` and `highest` are the inclusive span of vertices written, with
// `highest` negative when none was, and `outside` counts the indices skipped.
void Mesh::Written(int lowest, int highest, int outside) {
    if (outside > 0) {
        Log::Error("Mesh: an upload named " + std::to_string(outside) + " vertices outside " +
                   std::to_string(VertexCount()) + "; they were skipped.");
    }
    if (highest < 0) {
        return;
    }
    PositionsWritten();
    // Uploads without recomputation in between: past a whole mesh of them, start over.
    if (mPrepared && mMovedVertices.size() > mVertices.size()) {
        Unprepared();
    }
    Touched(lowest, highest + 1);
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    if (!AttributeFits(normals, mVertices.size(), "normal")) {
        return;
    }
    mNormals = std::move(normals);
    mNormalsDue = false;  // given normals replace any deferred recomputation
    // Given normals need not equal the computed ones, so the lists no longer describe what is out
    // of date. PrepareLocalNormals can take them up again by comparing.
    Unprepared();
    TouchedAll();
}

void Mesh::SetUvs(std::vector<glm::vec2> uvs) {
    if (!AttributeFits(uvs, mVertices.size(), "UV")) {
        return;
    }
    mUvs = std::move(uvs);
    TouchedAll();
}

void Mesh::SetColours(std::vector<glm::vec4> colours) {
    if (!AttributeFits(colours, mVertices.size(), "colour")) {
        return;
    }
    mColours = std::move(colours);
    TouchedAll();
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    if (!TrianglesFit(triangles, mVertices.size())) {
        return;
    }
    mTriangles = std::move(triangles);
    mTrianglesInRange = true;
    mAdjacencyValid = false;
    Unprepared();
    Changed({}, true);
}

void Mesh::Clear() {
    mVertices.clear();
    mNormals.clear();
    mUvs.clear();
    mColours.clear();
    mTriangles.clear();
    mTrianglesInRange = true;
    mAdjacencyValid = false;
    mNormalsDue = false;
    Unprepared();
    PositionsWritten();
    Changed({0, VertexCount()}, true);
}

// Makes the next RecalculateNormalsLocally a full one. The adjacency flag stays as it is, because
// moved positions do not outdate the tables; setters that change the layout clear it themselves.
void Mesh::Unprepared() {
    mPrepared = false;
    mMovedVertices.clear();
    mStaleNormals.clear();
}

Mesh::FaceLanes Mesh::FaceNormalLanes(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // FaceNormal in four lanes: every lane does the scalar version's operations in its order,
    // cross(x, y) = x.yzx * y.zxy - y.yzx * x.zxy.
    const FaceLanes pa = {a.x, a.y, a.z, 0.0f};
    // The cross product of b - a and c - a is left unnormalised: its length is twice the
    // triangle's area, so larger triangles weigh more in a vertex's sum. For a = (0, 0, 0), b =
    // (0, 0, 1) and c = (1, 0, 0) it is (0, 1, 0).
    const FaceLanes x = FaceLanes{b.x, b.y, b.z, 0.0f} - pa;
    const FaceLanes y = FaceLanes{c.x, c.y, c.z, 0.0f} - pa;
    const FaceLanes xYzx = __builtin_shufflevector(x, x, 1, 2, 0, 3);
    const FaceLanes xZxy = __builtin_shufflevector(x, x, 2, 0, 1, 3);
    const FaceLanes yYzx = __builtin_shufflevector(y, y, 1, 2, 0, 3);
    const FaceLanes yZxy = __builtin_shufflevector(y, y, 2, 0, 1, 3);
    return xYzx * yZxy - yYzx * xZxy;
}

glm::vec3 Mesh::FaceNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const FaceLanes n = FaceNormalLanes(a, b, c);
    return glm::vec3(n[0], n[1], n[2]);
}

glm::vec3 Mesh::NormaliseSum(const glm::vec3& sum) {
    // A zero length (no triangles, or faces that cancel) and a NaN length both fail the comparison
    // and give a zero normal.
    const float length = std::sqrt(glm::dot(sum, sum));
    if (length > 0.0f) {
        return sum / length;
    }
    return glm::vec3(0.0f);
}

namespace {

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));

// Full-precision roots, not reciprocal estimates, so that the batches of NormaliseSums agree with
// the std::sqrt of NormaliseSum.
Lanes SqrtLanes(Lanes v) {
#if defined(__SSE__)
    return _mm_sqrt_ps(v);
#elif defined(__ARM_NEON) && defined(__aarch64__)
    return vsqrtq_f32(v);
#else
    return Lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

}  // namespace

namespace {

struct LanesOf3 {
    Lanes x, y, z;
};

// Four positions from p, component by component.
LanesOf3 LoadFour(const glm::vec3* p) {
    static_assert(sizeof(glm::vec3) == 3 * sizeof(float));
    Lanes l0, l1, l2;  // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
    // The three loads read exactly the 12 floats of four positions and nothing past them. They go
    // through memcpy because the array need not be aligned to 16 bytes.
    std::memcpy(&l0, reinterpret_cast<const float*>(p), sizeof(Lanes));
    std::memcpy(&l1, reinterpret_cast<const float*>(p) + 4, sizeof(Lanes));
    std::memcpy(&l2, reinterpret_cast<const float*>(p) + 8, sizeof(Lanes));
    const Lanes x01 = __builtin_shufflevector(l0, l1, 0, 3, 6, 7);
    const Lanes y01 = __builtin_shufflevector(l0, l1, 1, 4, 7, 7);
    const Lanes z01 = __builtin_shufflevector(l0, l1, 2, 5, 5, 5);
    return LanesOf3{__builtin_shufflevector(x01, l2, 0, 1, 2, 5),
                    __builtin_shufflevector(y01, l2, 0, 1, 2, 6),
                    __builtin_shufflevector(z01, l2, 0, 1, 4, 7)};
}

// FaceNormalLanes(a, b, c) of four triangles side by side: the same operations in the same order.
LanesOf3 CrossOfEdges(const LanesOf3& a, const LanesOf3& b, const LanesOf3& c) {
    const LanesOf3 x{b.x - a.x, b.y - a.y, b.z - a.z};
    const LanesOf3 y{c.x - a.x, c.y - a.y, c.z - a.z};
    return LanesOf3{x.y * y.z - y.y * x.z, x.z * y.x - y.z * x.x, x.x * y.y - y.x * x.y};
}

// Face normal k of four side by side, fourth lane 0 as FaceNormalLanes leaves it.
template <int k>
Lanes FaceOf(const LanesOf3& n) {
    const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Lanes xy = __builtin_shufflevector(n.x, n.y, k, k + 4, k, k + 4);
    const Lanes z0 = __builtin_shufflevector(n.z, zero, k, 4, k, 4);
    return __builtin_shufflevector(xy, z0, 0, 1, 4, 5);
}

}  // namespace

// Writes two faces for each of `count` quads between two vertex rows, in the order of the triangle
// list. Both row pointers need count + 1 vertices, and the loads starting at k + 1 stay within
// them. Six quads go as one batch of four and two singles.
void Mesh::QuadFaceNormals(const glm::vec3* row, const glm::vec3* next, int count, FaceLanes* faces) {
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const LanesOf3 p0 = LoadFour(row + k);
        const LanesOf3 p1 = LoadFour(row + k + 1);
        const LanesOf3 q0 = LoadFour(next + k);
        const LanesOf3 q1 = LoadFour(next + k + 1);
        // The quad's triangles (next, row + 1, row) and (next, next + 1, row + 1).
        const LanesOf3 first = CrossOfEdges(q0, p1, p0);
        // Corners are passed in the triangle list's order, since subtracting a different corner
        // could round differently.
        const LanesOf3 second = CrossOfEdges(q0, q1, p1);
        FaceLanes* face = faces + 2 * k;
        face[0] = FaceOf<0>(first);
        face[1] = FaceOf<0>(second);
        face[2] = FaceOf<1>(first);
        face[3] = FaceOf<1>(second);
        face[4] = FaceOf<2>(first);
        face[5] = FaceOf<2>(second);
        face[6] = FaceOf<3>(first);
        face[7] = FaceOf<3>(second);
    }
    for (; k < count; ++k) {
        faces[2 * k] = FaceNormalLanes(next[k], row[k + 1], row[k]);
        faces[2 * k + 1] = FaceNormalLanes(next[k], next[k + 1], row[k + 1]);
    }
}

void Mesh::NormaliseSums(const FaceLanes* sums, int count, glm::vec3* out) {
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        // Four sums side by side: xs holds their x components, and so on.
        const Lanes a = sums[k];
        const Lanes b = sums[k + 1];
        const Lanes c = sums[k + 2];
        const Lanes d = sums[k + 3];
        // A transpose in two steps: components of neighbouring sums are interleaved first, then
        // the halves are joined. The fourth lanes are dropped.
        const Lanes abLow = __builtin_shufflevector(a, b, 0, 4, 1, 5);
        const Lanes cdLow = __builtin_shufflevector(c, d, 0, 4, 1, 5);
        const Lanes abHigh = __builtin_shufflevector(a, b, 2, 6, 3, 7);
        const Lanes cdHigh = __builtin_shufflevector(c, d, 2, 6, 3, 7);
        const Lanes xs = __builtin_shufflevector(abLow, cdLow, 0, 1, 4, 5);
        const Lanes ys = __builtin_shufflevector(abLow, cdLow, 2, 3, 6, 7);
        const Lanes zs = __builtin_shufflevector(abHigh, cdHigh, 0, 1, 4, 5);
        // glm::dot's order, (x * x + y * y) + z * z; zero where the length is not above 0.
        const Lanes length = SqrtLanes((xs * xs + ys * ys) + zs * zs);
        const LaneMask divides = length > Lanes{0.0f, 0.0f, 0.0f, 0.0f};
        // The comparison gives all ones or all zeros per lane. Where the length is 0 the division
        // yields NaN, and the mask turns it into +0, as NormaliseSum would return.
        const Lanes nx = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(xs / length) & divides);
        const Lanes ny = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(ys / length) & divides);
        const Lanes nz = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(zs / length) & divides);
        // Back to x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
        const Lanes xy01 = __builtin_shufflevector(nx, ny, 0, 4, 1, 5);
        const Lanes yz12 = __builtin_shufflevector(ny, nz, 1, 5, 2, 6);
        const Lanes xy33 = __builtin_shufflevector(nx, ny, 3, 7, 3, 7);
        const Lanes l0 = __builtin_shufflevector(xy01, nz, 0, 1, 4, 2);
        const Lanes l1 = __builtin_shufflevector(yz12, nx, 0, 1, 6, 2);
        const Lanes l2 = __builtin_shufflevector(xy33, nz, 6, 0, 1, 7);
        float* to = reinterpret_cast<float*>(out + k);
        std::memcpy(to, &l0, sizeof(Lanes));
        std::memcpy(to + 4, &l1, sizeof(Lanes));
        std::memcpy(to + 8, &l2, sizeof(Lanes));
    }
    for (; k < count; ++k) {
        out[k] = NormaliseSum(glm::vec3(sums[k][0], sums[k][1], sums[k][2]));
    }
}

bool Mesh::TriangleValid(int triangle) const {
    // Once the whole list is known to fit, one flag answers for every triangle. Otherwise, as
    // after the vertex count shrank, each corner is tested.
    if (mTrianglesInRange) {
        return true;
    }
    const int count = VertexCount();
    for (int corner = 0; corner < 3; ++corner) {
        const int index = mTriangles[3 * triangle + corner];
        if (index < 0 || index >= count) {
            return false;
        }
    }
    return true;
}

// With `keepFaces`, mFaceNormals must already have an entry per triangle, which BuildAdjacency
// provides. Skipped triangles keep the zero face that it set.
void Mesh::SumNormals(bool keepFaces) {
    mNormals.assign(mVertices.size(), glm::vec3(0.0f));
    const int triangleCount = static_cast<int>(mTriangles.size() / 3);
    for (int t = 0; t < triangleCount; ++t) {
        if (!TriangleValid(t)) {
            continue;
        }
        const int* corner = &mTriangles[3 * t];
        // One definition of the face normal for the full and the local recomputation.
        const FaceLanes lanes =
            FaceNormalLanes(mVertices[corner[0]], mVertices[corner[1]], mVertices[corner[2]]);
        if (keepFaces) {
            mFaceNormals[t] = lanes;
        }
        const glm::vec3 face(lanes[0], lanes[1], lanes[2]);
        mNormals[corner[0]] += face;
        mNormals[corner[1]] += face;
        mNormals[corner[2]] += face;
    }
    for (glm::vec3& normal : mNormals) {
        normal = NormaliseSum(normal);
    }
}

void Mesh::RecalculateNormals() {
    mNormalsDue = false;
    // Faces are kept just when the tables exist. A mesh without them stays unprepared, and none
    // are built for it here.
    SumNormals(mAdjacencyValid);
    if (mAdjacencyValid) {
        // The face normals are current now, and so is every vertex normal.
        mPrepared = true;
        mMovedVertices.clear();
        mStaleNormals.clear();
    }
    TouchedAll();
}

int Mesh::GridColumns() const {
    // The generated plane's layout: quad (row r, column c) with b = r * columns + c is the
    // triangles (b + columns, b + 1, b) and (b + columns, b + columns + 1, b + 1), quads row by row.
    const int count = VertexCount();
    if (mTriangles.size() < 6 || !mTrianglesInRange) {
        return 0;
    }
    // The first index of the first quad is b + columns with b = 0, so in a grid it is the column
    // count; everything after tests that guess. Nine vertices in 3 columns start 3, 1, 0, 3, 4, 1
    // and need 4 quads, 24 indices.
    const int columns = mTriangles[0];
    if (columns < 2 || count % columns != 0 || count / columns < 2) {
        return 0;
    }
    const int quadColumns = columns - 1;
    const std::size_t quads = static_cast<std::size_t>(quadColumns) * (count / columns - 1);
    if (mTriangles.size() != quads * 6) {
        return 0;
    }
    for (std::size_t q = 0; q < quads; ++q) {
        const int b = static_cast<int>(q / quadColumns) * columns + static_cast<int>(q % quadColumns);
        const int* t = &mTriangles[6 * q];
        if (t[0] != b + columns || t[1] != b + 1 || t[2] != b || t[3] != b + columns ||
            t[4] != b + columns + 1 || t[5] != b + 1) {
            return 0;
        }
    }
    return columns;
}

// Builds what the local passes look up. The face normals are merely sized and zeroed here, so a
// full SumNormals that keeps faces has to follow before they can be used.
void Mesh::BuildAdjacency() {
    const int count = VertexCount();
    const int triangleCount = static_cast<int>(mTriangles.size() / 3);
    mGridColumns = GridColumns();
    mInverseColumns = mGridColumns > 0 ? 1.0 / mGridColumns : 0.0;
    mRowLow.clear();  // sized again, for this grid, by the first call by rows
    mFaceNormals.assign(triangleCount, FaceLanes{0.0f, 0.0f, 0.0f, 0.0f});
    mVertexStamp.assign(count, 0);
    mFaceStamp.assign(triangleCount, 0);
    mAffected.resize(count);
    // A stamp of 0 means untouched, which holds because RecalculateNormalsLocally raises mStamp
    // before a pass uses it.
    mStamp = 0;
    mAdjacencyValid = true;
    if (mGridColumns > 0) {
        // A grid's triangles around a vertex follow from its row and column: no table.
        mAdjacencyStart.clear();
        mAdjacencyStart.shrink_to_fit();
        mAdjacency.clear();
        mAdjacency.shrink_to_fit();
        return;
    }
    // Counts are stored one place to the right, so that the running sum below turns them into
    // starts. Triangles (0, 1, 2) and (0, 2, 3) give counts 2, 1, 2, 1, then starts 0, 2, 3, 5, 6,
    // and the rows {0, 1}, {0}, {0, 1} and {1}.
    mAdjacencyStart.assign(count + 1, 0);
    for (int t = 0; t < triangleCount; ++t) {
        if (TriangleValid(t)) {
            for (int corner = 0; corner < 3; ++corner) {
                ++mAdjacencyStart[mTriangles[3 * t + corner] + 1];
            }
        }
    }
    for (int v = 0; v < count; ++v) {
        mAdjacencyStart[v + 1] += mAdjacencyStart[v];
    }
    mAdjacency.resize(mAdjacencyStart[count]);
    std::vector<int> cursor(mAdjacencyStart.begin(), mAdjacencyStart.end() - 1);
    // Ascending triangles, corners in order: each vertex's row lists its triangles in the order
    // the full recomputation adds them, a triangle twice when it names the vertex twice.
    for (int t = 0; t < triangleCount; ++t) {
        if (TriangleValid(t)) {
            for (int corner = 0; corner < 3; ++corner) {
                mAdjacency[cursor[mTriangles[3 * t + corner]]++] = t;
            }
        }
    }
}

// Readies the local pass without replacing the mesh's own normals, such as those given through
// SetNormals. The computed normals serve for comparison, and each vertex that differs is recorded
// so that the next local pass brings it in line.
void Mesh::PrepareLocalNormals() {
    if (mPrepared) {
        return;
    }
    if (!mAdjacencyValid) {
        BuildAdjacency();
    }
    std::vector<glm::vec3> given = std::move(mNormals);
    SumNormals(true);
    given.swap(mNormals);  // keep the mesh's own normals; `given` now holds the computed ones
    mMovedVertices.clear();
    mStaleNormals.clear();
    if (mNormals.size() != mVertices.size()) {
        return;  // no normals to keep: the first local call recomputes them all
    }
    for (int v = 0; v < VertexCount(); ++v) {
        // Compared by bits, so that 0 and -0 count as different and a NaN equals one with the same
        // bits.
        if (std::memcmp(&given[v], &mNormals[v], sizeof(glm::vec3)) != 0) {
            mStaleNormals.push_back(v);
        }
    }
    mPrepared = true;
}

// Row z, column x; `out` needs room for six. The vertex is a corner of one triangle in the
// above-left quad and in its own, and of both in the other two. In a grid of 3 x 3 vertices the
// centre (1, 1) has above = 2 and own = 6 and gets triangles 1 to 6; the corner (0, 0) gets
// triangle 0.
int Mesh::GridTrianglesOf(int z, int x, int columns, int quadRows, int* out) {
    // Ascending, as the table would list them: the quads above-left, above, left, and the
    // vertex's own quad, two triangles each where the vertex is a corner of both.
    const int quadColumns = columns - 1;
    int n = 0;
    if (z > 0) {
        const int above = 2 * ((z - 1) * quadColumns + x);
        if (x > 0) {
            out[n++] = above - 1;
        }
        if (x < quadColumns) {
            out[n++] = above;
            out[n++] = above + 1;
        }
    }
    if (z < quadRows) {
        const int own = 2 * (z * quadColumns + x);
        if (x > 0) {
            out[n++] = own - 2;
            out[n++] = own - 1;
        }
        if (x < quadColumns) {
            out[n++] = own;
        }
    }
    return n;
}

// The local pass for a grid, working in runs along rows: moved vertices, then the quads that touch
// them, then the corners of those quads. Returns false, with both lists untouched, when runs would
// be wasteful. Between calls mRowLow holds `columns` and mRowHigh -1 in every row, the empty run.
bool Mesh::RecalculateGridRows() {
    const int columns = mGridColumns;
    const int quadColumns = columns - 1;
    const int rows = VertexCount() / columns;
    const int quadRows = rows - 1;
    if (mRowLow.size() != static_cast<std::size_t>(rows)) {
        mRowLow.assign(rows, columns);
        mRowHigh.assign(rows, -1);
        mQuadLow.assign(quadRows, columns);
        mQuadHigh.assign(quadRows, -1);
    }
    // The moved vertices as one run per row.
    int zLow = rows;
    int zHigh = -1;
    // Uploads come in runs along rows: the run of the current row is kept in registers and
    // merged into the row's entry when another row starts.
    const double inverseColumns = mInverseColumns;
    int runZ = -1;
    int runStart = -columns - 1;  // no vertex lies in the run before the first
    int runLow = columns;
    int runHigh = -1;
    const auto endRun = [&] {
        if (runZ >= 0) {
            mRowLow[runZ] = std::min(mRowLow[runZ], runLow);
            mRowHigh[runZ] = std::max(mRowHigh[runZ], runHigh);
            zLow = std::min(zLow, runZ);
            zHigh = std::max(zHigh, runZ);
        }
    };
    for (int v : mMovedVertices) {
        int x = v - runStart;
        // One unsigned comparison catches a vertex before the run's row as well as one after it.
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(columns)) {
            endRun();
            // The row by a product, off by at most one for any int index, then made exact.
            int z = static_cast<int>(static_cast<double>(v) * inverseColumns);
            z -= z * columns > v;
            z += (z + 1) * columns <= v;
            runZ = z;
            runStart = z * columns;
            runLow = columns;
            runHigh = -1;
            x = v - runStart;
        }
        runLow = std::min(runLow, x);
        runHigh = std::max(runHigh, x);
    }
    endRun();
    // Runs that cover much more than what moved (places far apart on one row) cost more than
    // the vertex by vertex walk: give the rows back and take that.
    std::size_t covered = 0;
    for (int z = zLow; z <= zHigh; ++z) {
        if (mRowHigh[z] >= 0) {
            // The run and one vertex either side. If just columns 0 and 999 of one row moved, this
            // gives 1002, above the 4 * 2 + 64 = 72 allowed, and the other walk is taken.
            covered += static_cast<std::size_t>(mRowHigh[z] - mRowLow[z] + 3);
        }
    }
    const bool worth = covered <= 4 * mMovedVertices.size() + 64;
    // The quads with a moved corner, as runs per quad row; every other face is current already.
    const int rLow = std::max(zLow - 1, 0);
    const int rHigh = std::min(zHigh, quadRows - 1);
    for (int r = rLow; worth && r <= rHigh; ++r) {
        int low = columns;
        int high = -1;
        for (int z = r; z <= r + 1; ++z) {
            if (mRowHigh[z] >= 0) {
                // A vertex in column x touches quads x - 1 and x of the quad rows above and below
                // it. Row 5, column 8 gives quad rows 4 and 5, columns 7 to 8; the normals to
                // renew are then in rows 4 to 6, columns 7 to 9. Unmoved quads inside a run are
                // recomputed to the value they had.
                low = std::min(low, mRowLow[z] - 1);
                high = std::max(high, mRowHigh[z]);
            }
        }
        mQuadLow[r] = std::max(low, 0);
        mQuadHigh[r] = std::min(high, quadColumns - 1);
    }
    // Back to empty runs before either return; the quad runs have been derived by now.
    for (int z = zLow; z <= zHigh; ++z) {
        mRowLow[z] = columns;
        mRowHigh[z] = -1;
    }
    if (!worth) {
        return false;
    }
    const glm::vec3* p = mVertices.data();
    FaceLanes* faceNormals = mFaceNormals.data();
    for (int r = rLow; r <= rHigh; ++r) {
        const int c = mQuadLow[r];
        if (mQuadHigh[r] >= c) {
            QuadFaceNormals(p + r * columns + c, p + (r + 1) * columns + c, mQuadHigh[r] - c + 1,
                            faceNormals + 2 * (r * quadColumns + c));
        }
    }
    // Every face is current now: the corners of the recomputed quads, and the stale normals,
    // take the full recomputation's sums.
    glm::vec3* normals = mNormals.data();
    int lowest = VertexCount();
    int highest = -1;
    int scratch[6];
    const auto sumAt = [&](int z, int x) {
        FaceLanes sum = {0.0f, 0.0f, 0.0f, 0.0f};
        if (z > 0 && z < quadRows && x > 0 && x < quadColumns) {
            // Inside, all six in GridTrianglesOf's order: the two rows of quads meet at the vertex.
            const FaceLanes* above = faceNormals + 2 * ((z - 1) * quadColumns + x);
            const FaceLanes* own = faceNormals + 2 * (z * quadColumns + x);
            sum += above[-1];
            sum += above[0];
            sum += above[1];
            sum += own[-2];
            sum += own[-1];
            sum += own[0];
        } else {
            const int n = GridTrianglesOf(z, x, columns, quadRows, scratch);
            for (int k = 0; k < n; ++k) {
                sum += faceNormals[scratch[k]];
            }
        }
        return sum;
    };
    mRowSums.resize(columns);
    FaceLanes* rowSums = mRowSums.data();
    for (int z = rLow; rLow <= rHigh && z <= rHigh + 1; ++z) {
        int low = columns;
        int high = -1;
        for (int r = z - 1; r <= z; ++r) {
            // Entries outside rLow..rHigh may still hold an earlier call's runs, so they must not
            // be read.
            if (r >= rLow && r <= rHigh && mQuadHigh[r] >= mQuadLow[r]) {
                low = std::min(low, mQuadLow[r]);
                high = std::max(high, mQuadHigh[r] + 1);
            }
        }
        if (low > high) {
            continue;
        }
        for (int x = low; x <= high; ++x) {
            rowSums[x - low] = sumAt(z, x);
        }
        NormaliseSums(rowSums, high - low + 1, normals + z * columns + low);
        lowest = std::min(lowest, z * columns + low);
        highest = std::max(highest, z * columns + high);
    }
    // Stale vertices need no new faces, just the sum; one already renewed above gets the same
    // normal again.
    for (int v : mStaleNormals) {
        const int z = v / columns;
        const FaceLanes sum = sumAt(z, v - z * columns);
        normals[v] = NormaliseSum(glm::vec3(sum[0], sum[1], sum[2]));
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    mMovedVertices.clear();
    mStaleNormals.clear();
    if (highest >= 0) {
        Touched(lowest, highest + 1);
    }
    return true;
}

// `trianglesOf(v, scratch)` gives the triangles around v in ascending order and may build them in
// `scratch`, so a span has to be used up before the next call. All faces are renewed before the
// first sum, because a vertex's sum can include a face that a later moved vertex changed.
template <typename TrianglesOf>
void Mesh::RecalculateLocally(TrianglesOf trianglesOf) {
    const std::uint32_t stamp = mStamp;
    const int* triangles = mTriangles.data();
    const glm::vec3* positions = mVertices.data();
    FaceLanes* faceNormals = mFaceNormals.data();
    std::uint32_t* faceStamp = mFaceStamp.data();
    std::uint32_t* vertexStamp = mVertexStamp.data();
    int* affected = mAffected.data();
    int affectedCount = 0;
    int scratch[6];
    const auto collect = [&](int v) {
        // The stamp marks vertices already collected in this pass, which spares clearing a flag
        // per vertex each time. It also keeps `affected` within one slot per vertex.
        if (vertexStamp[v] != stamp) {
            vertexStamp[v] = stamp;
            affected[affectedCount++] = v;
        }
    };
    for (int v : mMovedVertices) {
        for (const int t : trianglesOf(v, scratch)) {
            if (faceStamp[t] == stamp) {
                continue;
            }
            faceStamp[t] = stamp;
            const int* corner = triangles + 3 * t;
            faceNormals[t] =
                FaceNormalLanes(positions[corner[0]], positions[corner[1]], positions[corner[2]]);
            collect(corner[0]);
            collect(corner[1]);
            collect(corner[2]);
        }
    }
    for (int v : mStaleNormals) {
        collect(v);
    }
    mMovedVertices.clear();
    mStaleNormals.clear();
    if (affectedCount == 0) {
        return;
    }
    glm::vec3* normals = mNormals.data();
    int lowest = VertexCount();
    int highest = -1;
    for (int k = 0; k < affectedCount; ++k) {
        const int u = affected[k];
        // From +0, in triangle order: the full recomputation's sums, three lanes at a time.
        FaceLanes sum = {0.0f, 0.0f, 0.0f, 0.0f};
        for (const int t : trianglesOf(u, scratch)) {
            sum += faceNormals[t];
        }
        normals[u] = NormaliseSum(glm::vec3(sum[0], sum[1], sum[2]));
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
    }
    Touched(lowest, highest + 1);
}

void Mesh::RecalculateNormalsLocally() {
    mNormalsDue = false;
    if (!mPrepared || mNormals.size() != mVertices.size()) {
        // The tables have to exist before the full pass: RecalculateNormals then keeps the faces
        // and sets mPrepared, so that the next call can work locally.
        if (!mAdjacencyValid) {
            BuildAdjacency();
        }
        RecalculateNormals();
        return;
    }
    if (mMovedVertices.empty() && mStaleNormals.empty()) {
        return;
    }
    // When the counter wraps to 0, old stamps could pass for current ones, so all are cleared and
    // counting resumes at 1.
    if (++mStamp == 0) {
        std::fill(mVertexStamp.begin(), mVertexStamp.end(), 0u);
        std::fill(mFaceStamp.begin(), mFaceStamp.end(), 0u);
        mStamp = 1;
    }
    if (mGridColumns > 0) {
        if (RecalculateGridRows()) {
            return;
        }
        // The row pass declined and left the lists as they were, so the vertex walk still has
        // every moved and stale vertex.
        const int columns = mGridColumns;
        const int quadRows = VertexCount() / columns - 1;
        RecalculateLocally([columns, quadRows](int u, int* out) -> std::span<const int> {
            const int z = u / columns;
            return {out,
                    static_cast<std::size_t>(GridTrianglesOf(z, u - z * columns, columns, quadRows, out))};
        });
        return;
    }
    const int* start = mAdjacencyStart.data();
    const int* adjacency = mAdjacency.data();
    RecalculateLocally([start, adjacency](int u, int*) -> std::span<const int> {
        return {adjacency + start[u], static_cast<std::size_t>(start[u + 1] - start[u])};
    });
}

// Centre and half-size of the box around the vertices: corners (0, 0, 0) and (4, 2, 0) give centre
// (2, 1, 0) and extents (2, 1, 0). Without vertices the bounds go back to the default.
void Mesh::RecalculateBounds() {
    if (mVertices.empty()) {
        mBounds = MeshBounds{};
        return;
    }
    glm::vec3 low = mVertices.front();
    glm::vec3 high = mVertices.front();
    for (const glm::vec3& v : mVertices) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    mBounds.center = (low + high) * 0.5f;
    mBounds.extents = (high - low) * 0.5f;
}

void Mesh::Changed(VertexRange vertices, bool triangles) {
    // The count rises before the note is made, so the change is filed under its own new number.
    ++mChangeCount;
    mChanges.Note(mChangeCount, {vertices, triangles});
}

// `last` is one past the final vertex touched.
void Mesh::Touched(int first, int last) {
    Changed({first, last}, false);
}

void Mesh::TouchedAll() {
    Changed({0, VertexCount()}, false);
}

}  // namespace engine
