/*
 * Sorts vertices into square cells by their horizontal keys, the dot products of a position with
 * the map's two rows, so that a radius query reads nearby cells instead of the whole array. Build
 * has to come first: it sizes the cells, files the vertices in one flat array and tests for a
 * lattice. Refile then moves single vertices through linked lists and leaves that flat array
 * untouched. Fits and Margin tell a caller whether the grid still serves a map and how far to
 * widen the radius.
 */
#include "game/ground/horizontal_grid.h"

#include <algorithm>

namespace game {

namespace {

// Relative size of the rounding allowance: the 32-bit conversion and distance test round a few
// dozen times at most, each by 2^-24 of the magnitudes involved; this is a wide safety factor.
constexpr double kRelativeMargin = 1e-5;
// Rows that differ by at most this much (relative) count as the same map with a wider margin.
constexpr double kRowTolerance = 1e-6;
// Mean number of vertices aimed at per cell: 100 vertices over a 10 by 10 box give cells of
// sqrt(10 * 10 * 2 / 100), about 1.41.
constexpr double kVerticesPerCell = 2.0;

}  // namespace

void HorizontalGrid::Build(const std::vector<glm::vec3>& positions, const HorizontalMap& map) {
    mRowX = map.rowX;
    mRowZ = map.rowZ;
    mTermScale = map.termScale;
    mHeightFree = map.heightFree;
    mLargestComponent = 0.0;
    const int count = static_cast<int>(positions.size());

    // Only vertices with both keys finite shape the box, since one infinite key would make the
    // cell size useless.
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    int finiteCount = 0;
    for (const glm::vec3& p : positions) {
        const glm::dvec3 d(p);
        const double kx = glm::dot(mRowX, d);
        const double kz = glm::dot(mRowZ, d);
        mLargestComponent = std::max(mLargestComponent, LargestComponent(p));
        if (std::isfinite(kx) && std::isfinite(kz)) {
            minX = std::min(minX, kx);
            maxX = std::max(maxX, kx);
            minZ = std::min(minZ, kz);
            maxZ = std::max(maxZ, kz);
            ++finiteCount;
        }
    }

    mMinX = 0.0;
    mMinZ = 0.0;
    mCell = 1.0;
    double cellsX = 1.0;
    double cellsZ = 1.0;
    if (finiteCount > 0) {
        mMinX = minX;
        mMinZ = minZ;
        const double width = maxX - minX;
        const double depth = maxZ - minZ;
        if (width > 0.0 && depth > 0.0) {
            mCell = std::sqrt(width * depth * kVerticesPerCell / finiteCount);
        } else if (std::max(width, depth) > 0.0) {
            mCell = std::max(width, depth) * kVerticesPerCell / finiteCount;
        }
        if (!(mCell > 0.0) || !std::isfinite(mCell)) {
            mCell = std::max(1.0, std::max(width, depth));
        }
        // A very flat box would want more cells than vertices: widen the cells until it does not.
        const double limit = 2.0 * finiteCount + 16.0;
        for (;;) {
            cellsX = std::floor(width / mCell) + 1.0;
            cellsZ = std::floor(depth / mCell) + 1.0;
            if (cellsX * cellsZ <= limit) {
                break;
            }
            mCell *= std::max(1.01, std::sqrt(cellsX * cellsZ / limit));
        }
    }
    mInverseCell = 1.0 / mCell;
    mCellsX = static_cast<int>(cellsX);
    mCellsZ = static_cast<int>(cellsZ);
    mCellCount = mCellsX * mCellsZ;

    // Counting sort by cell; ascending vertex order within each cell.
    mCellOfVertex.resize(count);
    // Counts go one slot to the right so that the running sum turns them into starts; the two
    // extra slots serve the cell for non-finite keys and the end of its run. Cells 1, 0, 1 for
    // vertices 0, 1, 2 give starts 0, 1, 3 and the order 1, 0, 2.
    mCellStart.assign(mCellCount + 2, 0);
    for (int v = 0; v < count; ++v) {
        mCellOfVertex[v] = CellOf(positions[v]);
        ++mCellStart[mCellOfVertex[v] + 1];
    }
    for (int c = 0; c <= mCellCount; ++c) {
        mCellStart[c + 1] += mCellStart[c];
    }
    mCellVertices.resize(count);
    std::vector<int> cursor(mCellStart.begin(), mCellStart.end() - 1);
    for (int v = 0; v < count; ++v) {
        mCellVertices[cursor[mCellOfVertex[v]]++] = v;
    }
    // Home cells stay fixed until the next build because they name the run a vertex occupies in
    // mCellVertices, while mCellOfVertex follows its moves.
    mHomeCell = mCellOfVertex;
    mDepartures.assign(mCellCount + 1, 0);
    mArrivedHead.assign(mCellCount + 1, -1);
    mArrivedNext.assign(count, -1);
    mArrivedPrev.assign(count, -1);
    FindLattice(positions);
    mBuilt = true;
}

void HorizontalGrid::FindLattice(const std::vector<glm::vec3>& positions) {
    mLattice = false;
    mColumnKeys.clear();
    mRowKeys.clear();
    const int count = static_cast<int>(positions.size());
    if (count == 0) {
        return;
    }
    const auto keys = [this](const glm::vec3& p) {
        const glm::dvec3 d(p);
        return glm::dvec2(glm::dot(mRowX, d), glm::dot(mRowZ, d));
    };
    const double firstRow = keys(positions[0]).y;
    // The run of vertices sharing the first row key sets the column count: row keys 0, 0, 0, 1, 1,
    // 1 give 3 columns and 2 rows.
    int columns = 0;
    while (columns < count && keys(positions[columns]).y == firstRow) {
        mColumnKeys.push_back(keys(positions[columns]).x);
        ++columns;
    }
    if (count % columns != 0) {
        return;
    }
    for (int v = 0; v < count; v += columns) {
        mRowKeys.push_back(keys(positions[v]).y);
    }
    const auto ascending = [](const std::vector<double>& k) {
        for (std::size_t i = 0; i < k.size(); ++i) {
            if (!std::isfinite(k[i]) || (i > 0 && !(k[i - 1] < k[i]))) {
                return false;
            }
        }
        return true;
    };
    // The comparison is exact, so a single key that differs in its last bit sends queries back to
    // the cells. With 3 columns, vertex 4 must match column 1 and row 1.
    bool lattice = ascending(mColumnKeys) && ascending(mRowKeys);
    for (int v = 0; lattice && v < count; ++v) {
        const glm::dvec2 k = keys(positions[v]);
        lattice = k.x == mColumnKeys[v % columns] && k.y == mRowKeys[v / columns];
    }
    mLattice = lattice;
    const auto inverseStep = [](const std::vector<double>& k) {
        // Keys per unit of distance: 5 keys from 0 to 10 give 0.4, so a value of 5 is guessed at
        // index 2. A single key gives 0, which avoids dividing by zero.
        return k.size() > 1 ? static_cast<double>(k.size() - 1) / (k.back() - k.front()) : 0.0;
    };
    mColumnStep = lattice ? inverseStep(mColumnKeys) : 0.0;
    mRowStep = lattice ? inverseStep(mRowKeys) : 0.0;
    if (!lattice) {
        mColumnKeys.clear();
        mRowKeys.clear();
    }
}

bool HorizontalGrid::Fits(const HorizontalMap& map, double& extraMargin) const {
    if (!mBuilt) {
        return false;
    }
    const glm::dvec3 dx = glm::abs(map.rowX - mRowX);
    const glm::dvec3 dz = glm::abs(map.rowZ - mRowZ);
    const double delta = std::max({dx.x, dx.y, dx.z, dz.x, dz.y, dz.z});
    if (map.heightFree != mHeightFree) {
        return false;
    }
    if (delta == 0.0) {
        extraMargin = 0.0;
        return true;
    }
    if (delta <= kRowTolerance * mTermScale) {
        // A key sums three products, each off by at most delta times the largest component, hence
        // the factor 3.
        extraMargin = 3.0 * delta * mLargestComponent;
        return true;
    }
    return false;
}

double HorizontalGrid::Margin(const HorizontalMap& map, double x, double z, double radius) const {
    const double magnitude = map.termScale * mLargestComponent + std::abs(map.offsetX) +
                             std::abs(map.offsetZ) + std::abs(x) + std::abs(z) + std::abs(radius);
    return kRelativeMargin * magnitude;
}

double HorizontalGrid::LargestComponent(const glm::vec3& v) const {
    double largest = 0.0;
    for (int k = 0; k < 3; ++k) {
        if ((k != 1 || !mHeightFree) && std::isfinite(v[k])) {
            largest = std::max(largest, std::abs(static_cast<double>(v[k])));
        }
    }
    return largest;
}

void HorizontalGrid::Refile(int vertex, const glm::vec3& to) {
    // The key may have changed even within its cell; the cells stay exact for every query after.
    mLattice = false;
    mLargestComponent = std::max(mLargestComponent, LargestComponent(to));
    const int cell = CellOf(to);
    const int old = mCellOfVertex[vertex];
    if (cell == old) {
        return;
    }
    const int home = mHomeCell[vertex];
    if (old == home) {
        // The vertex stays listed in its home run; a non-zero count makes VisitCell check each
        // entry's current cell there.
        ++mDepartures[home];
    } else {
        const int next = mArrivedNext[vertex];
        const int prev = mArrivedPrev[vertex];
        if (prev >= 0) {
            mArrivedNext[prev] = next;
        } else {
            mArrivedHead[old] = next;
        }
        if (next >= 0) {
            mArrivedPrev[next] = prev;
        }
    }
    if (cell == home) {
        // Coming home needs no link, because the home run still lists the vertex; linking it as
        // well would make a query visit it twice.
        --mDepartures[home];
    } else {
        const int first = mArrivedHead[cell];
        mArrivedNext[vertex] = first;
        mArrivedPrev[vertex] = -1;
        if (first >= 0) {
            mArrivedPrev[first] = vertex;
        }
        mArrivedHead[cell] = vertex;
    }
    mCellOfVertex[vertex] = cell;
}

int HorizontalGrid::CellX(double x) const {
    const double f = (x - mMinX) * mInverseCell;
    // Written negated so that NaN lands in cell 0 too. The upper bound is tested in double before
    // the cast, since converting a value beyond the int range is undefined.
    if (!(f >= 0.0)) {
        return 0;
    }
    return f >= mCellsX ? mCellsX - 1 : static_cast<int>(f);
}

int HorizontalGrid::CellZ(double z) const {
    const double f = (z - mMinZ) * mInverseCell;
    if (!(f >= 0.0)) {
        return 0;
    }
    return f >= mCellsZ ? mCellsZ - 1 : static_cast<int>(f);
}

int HorizontalGrid::CellOf(const glm::vec3& position) const {
    const glm::dvec3 d(position);
    const double kx = glm::dot(mRowX, d);
    const double kz = glm::dot(mRowZ, d);
    if (!std::isfinite(kx) || !std::isfinite(kz)) {
        return mCellCount;
    }
    // Row-major numbering keeps neighbours along x consecutive, as the query's row loop needs:
    // with 4 cells per row, column 3 of row 2 is cell 11.
    return CellZ(kz) * mCellsX + CellX(kx);
}

}  // namespace game
