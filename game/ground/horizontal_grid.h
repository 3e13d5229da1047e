#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "game/ground/surface_pose.h"

namespace game {

/// Uniform grid over the horizontal world positions of a vertex array under one HorizontalMap,
/// without the map's offset: moving a surface sideways needs no rebuild, turning or scaling it
/// does. Keys outside the grid fall into its border cells and keys that are not finite into an
/// extra cell every query visits, so a query finds every vertex within its radius.
///
/// Cells are contiguous runs of vertex indices filled at the build (a query reads them without
/// chasing pointers). A vertex that later changes cell is marked as departed from its home cell
/// and linked into a short list of its new cell; a cell without departures is read unchecked.
///
/// Positions laid out as a generated plane (vertex z * columns + x keyed at column x's and row
/// z's key, both ascending) form a lattice: while no key changes, a query reads the vertices of
/// each row in reach as one run of indices, found from the row and column keys alone.
class HorizontalGrid {
public:
    /// Files every position under the map (an empty map-less grid before the first call).
    void Build(const std::vector<glm::vec3>& positions, const HorizontalMap& map);
    bool Built() const { return mBuilt; }

    /// Whether queries under `map` can use this grid; `extraMargin` then receives the distance
    /// by which keys may be off because the map's rows differ by rounding from the built ones.
    bool Fits(const HorizontalMap& map, double& extraMargin) const;

    /// Re-files a vertex whose position changed from `from` to `to` (O(1); nothing to do when
    /// only a finite height changed on a surface that is not tilted).
    void Update(int vertex, const glm::vec3& from, const glm::vec3& to) {
        if (mHeightFree && from.x == to.x && from.z == to.z && std::isfinite(to.y)) {
            return;
        }
        Refile(vertex, to);
    }

    /// Rounding allowance for a query at world point (x, z) with radius r under `map`: a superset
    /// radius so that no vertex the exact 32-bit test would accept is left out.
    double Margin(const HorizontalMap& map, double x, double z, double radius) const;

    /// Calls visit(vertex) once for every vertex whose key may lie within `radius` of the query
    /// point (qx, qz), given in the map's space (world coordinates minus the map's offset).
    template <typename Visit>
    void ForEachCandidate(double qx, double qz, double radius, Visit visit) const {
        if (mLattice) {
            ForEachLatticeCandidate(qx, qz, radius, visit);
            return;
        }
        VisitCell(mCellCount, visit);
        const int z0 = CellZ(qz - radius);
        const int z1 = CellZ(qz + radius);
        for (int cz = z0; cz <= z1; ++cz) {
            // Clip the row to the disc; border rows reach to infinity.
            const double rowLow = cz == 0 ? -INFINITY : mMinZ + cz * mCell;
            const double rowHigh = cz == mCellsZ - 1 ? INFINITY : mMinZ + (cz + 1) * mCell;
            const double dz = qz < rowLow ? rowLow - qz : (qz > rowHigh ? qz - rowHigh : 0.0);
            const double half = dz < radius ? std::sqrt(radius * radius - dz * dz) : 0.0;
            const int x0 = CellX(qx - half);
            const int x1 = CellX(qx + half);
            for (int cell = cz * mCellsX + x0; cell <= cz * mCellsX + x1; ++cell) {
                VisitCell(cell, visit);
            }
        }
    }

    /// Whether queries read lattice rows (see above) instead of cells.
    bool Lattice() const { return mLattice; }

private:
    template <typename Visit>
    void ForEachLatticeCandidate(double qx, double qz, double radius, Visit& visit) const {
        const double* rows = mRowKeys.data();
        const double* columns = mColumnKeys.data();
        const int rowCount = static_cast<int>(mRowKeys.size());
        const int columnCount = static_cast<int>(mColumnKeys.size());
        const int z0 = Bound<false>(rows, rowCount, mRowStep, qz - radius);
        const int z1 = Bound<true>(rows, rowCount, mRowStep, qz + radius);
        for (int z = z0; z < z1; ++z) {
            const double dz = std::abs(rows[z] - qz);
            const double half = dz < radius ? std::sqrt(radius * radius - dz * dz) : 0.0;
            const int x0 = Bound<false>(columns, columnCount, mColumnStep, qx - half);
            const int x1 = Bound<true>(columns, columnCount, mColumnStep, qx + half);
            for (int v = z * columnCount + x0, end = z * columnCount + x1; v < end; ++v) {
                visit(v);
            }
        }
    }

    // std::lower_bound (upper_bound when `after`) over ascending keys, from a guess by the mean
    // step between keys; the walk from the guess ends at the same index.
    template <bool after>
    static int Bound(const double* keys, int count, double inverseStep, double value) {
        const double guess = std::clamp((value - keys[0]) * inverseStep, 0.0, static_cast<double>(count));
        int i = guess >= 0.0 ? static_cast<int>(guess) : 0;  // NaN: from the start
        const auto before = [value](double key) { return after ? key <= value : key < value; };
        while (i < count && before(keys[i])) {
            ++i;
        }
        while (i > 0 && !before(keys[i - 1])) {
            --i;
        }
        return i;
    }

    template <typename Visit>
    void VisitCell(int cell, Visit& visit) const {
        const int* first = mCellVertices.data() + mCellStart[cell];
        const int* last = mCellVertices.data() + mCellStart[cell + 1];
        if (mDepartures[cell] == 0) {
            for (const int* v = first; v != last; ++v) {
                visit(*v);
            }
        } else {
            for (const int* v = first; v != last; ++v) {
                if (mCellOfVertex[*v] == cell) {
                    visit(*v);
                }
            }
        }
        for (int v = mArrivedHead[cell]; v >= 0; v = mArrivedNext[v]) {
            visit(v);
        }
    }

    void Refile(int vertex, const glm::vec3& position);
    void FindLattice(const std::vector<glm::vec3>& positions);
    double LargestComponent(const glm::vec3& v) const;
    int CellX(double x) const;
    int CellZ(double z) const;
    int CellOf(const glm::vec3& position) const;

    bool mBuilt = false;
    glm::dvec3 mRowX{1.0, 0.0, 0.0};
    glm::dvec3 mRowZ{0.0, 0.0, 1.0};
    double mTermScale = 1.0;
    double mLargestComponent = 0.0;  // largest finite component (x and z only when height-free)
    double mMinX = 0.0;
    double mMinZ = 0.0;
    double mCell = 1.0;
    double mInverseCell = 1.0;
    bool mHeightFree = false;  // neither key depends on the local height
    int mCellsX = 1;
    int mCellsZ = 1;
    int mCellCount = 1;              // cell mCellCount holds the keys that are not finite
    std::vector<int> mCellStart;     // run of each cell in mCellVertices
    std::vector<int> mCellVertices;  // vertices by home cell (their cell at the build)
    std::vector<int> mDepartures;    // per cell: home vertices now elsewhere
    std::vector<int> mArrivedHead;   // per cell: first vertex there away from home, -1 if none
    std::vector<int> mArrivedNext;
    std::vector<int> mArrivedPrev;
    std::vector<int> mHomeCell;
    std::vector<int> mCellOfVertex;
    bool mLattice = false;            // until a key changes: see the class comment
    std::vector<double> mColumnKeys;  // lattice: key x of each column, ascending
    std::vector<double> mRowKeys;     // lattice: key z of each row, ascending
    double mColumnStep = 0.0;         // lattice: columns per unit of key x (guess for searches)
    double mRowStep = 0.0;
};

}  // namespace game
