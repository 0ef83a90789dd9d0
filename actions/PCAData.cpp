// The decomposition, the normalised projection and the stored form of the analysed data.
#include "actions/PCAData.h"

#include "actions/DelaunayTriangulation.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"

#include <Eigen/Eigenvalues>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Tessik::AppEngine::ModelActions {

// Finds the principal axes of a table of items and uses the two strongest as a plane on which
// positions and parameter sets convert into each other. Rows are added or read, Compute derives
// the eigenvectors, and Build then copies the projected rows, their bounds and a triangulation
// into the plane map. Project and Synthesize work on those copies, so Build has to run again after
// each change of the model. The property value ties both parts together for cloning, loading and
// comparing. Data is stored as the raw memory of its doubles, hence the byte-order check.
static_assert(std::endian::native == std::endian::little, "the stored doubles are little-endian");

// The variable count drops to 0 as well, so SetVariablesCount must be called again before rows are
// added.
void CPCAModel::Clear()
{
    m_data.resize(0, 0);
    m_variablesCount = 0;
    m_eigenvalues.resize(0);
    m_eigenvectors.resize(0, 0);
    m_eigenvectorsT.resize(0, 0);
    m_dirty = true;
}

// Setting the count already in use keeps the rows.
void CPCAModel::SetVariablesCount(int count)
{
    if (count == m_variablesCount)
        return;
    Clear();
    m_variablesCount = count;
}

void CPCAModel::AddRow(const double* values)
{
    const Eigen::Index rows = m_data.rows();
    // The conservative form preserves the existing rows; a plain resize would lose them. The
    // column-major storage is laid out anew for each added row.
    m_data.conservativeResize(rows + 1, m_variablesCount);
    for (int c = 0; c < m_variablesCount; ++c)
        m_data(rows, c) = values[c];
    m_dirty = true;
}

void CPCAModel::Compute()
{
    // With no data the model stays dirty, which Build takes as a sign to leave the map empty.
    if (!m_dirty || m_data.size() == 0)
        return;
    const Eigen::RowVectorXd mean = m_data.colwise().mean();
    const Eigen::MatrixXd centred = m_data.rowwise() - mean;
    // Not divided by the number of rows: that would scale the eigenvalues alike but leave the axes
    // and their shares unchanged. Values 1 and 3 of one variable centre to -1 and 1 and give 2.
    const Eigen::MatrixXd scatter = centred.transpose() * centred;
    // The solver returns eigenvalues in increasing order and orthonormal eigenvectors. The rest of
    // the code relies on both: the strongest axes are the last columns, and the transpose undoes a
    // projection.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter, Eigen::ComputeEigenvectors);
    m_eigenvalues = solver.eigenvalues();
    m_eigenvectors = solver.eigenvectors();
    m_eigenvectorsT = m_eigenvectors.transpose();
    m_dirty = false;
}

// Eigenvalues 1, 3 and 6 with k = 2 give (3 + 6) / 10 = 0.9. A k above the count is cut to it, and
// a k of 0 or less gives 0.
double CPCAModel::GetAccuracy(int k) const
{
    const Eigen::Index count = m_eigenvalues.size();
    const double total = count > 0 ? m_eigenvalues.sum() : 0;
    const Eigen::Index top = std::min<Eigen::Index>(k, count);
    const double share = top > 0 ? m_eigenvalues.tail(top).sum() : 0;
    return total != 0 ? share / total : share;
}

Eigen::MatrixXd CPCAModel::GetNormalizedProjection() const
{
    // Nothing decomposed yet: no axes.
    if (m_data.size() == 0 || m_eigenvectors.rows() != m_data.cols())
        return Eigen::MatrixXd(m_data.rows(), 0);
    Eigen::MatrixXd p = m_data * m_eigenvectors;
    const Eigen::RowVectorXd lo = p.colwise().minCoeff();
    const Eigen::RowVectorXd hi = p.colwise().maxCoeff();
    // When no column varies there is nothing to scale by, and the raw coordinates are returned.
    if ((hi - lo).cwiseAbs().maxCoeff() == 0)
        return p;
    for (Eigen::Index c = 0; c < p.cols(); ++c) {
        // A column of 2, 4, 6 becomes 0, 0.5, 1. A constant column is set to 0 to avoid dividing
        // by zero.
        const double range = hi[c] - lo[c];
        if (range != 0)
            p.col(c) = (p.col(c).array() - lo[c]) / range;
        else
            p.col(c).setZero();
    }
    return p;
}

bool CPCAModel::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool written = stream.WriteInt64("variables_count", m_data.cols());
    // The call stands before "&& written" so that it runs even after a failed write; the data
    // block below is handled the same way.
    written = stream.WriteInt64("values_count", m_data.rows()) && written;
    // Column-major, as the matrix keeps it.
    return stream.WriteData("binary_data", m_data.data(), sizeof(double) * static_cast<std::size_t>(m_data.size())) &&
           written;
}

bool CPCAModel::DeSerialize(Serialization::IReadDataStream& stream)
{
    // The current sizes serve as defaults, so a count missing from the stream keeps its present
    // value. If both are missing, the data is left as it is.
    std::int64_t variables = m_data.cols();
    std::int64_t values = m_data.rows();
    const bool hasVariables = stream.ReadInt64("variables_count", &variables);
    const bool hasValues = stream.ReadInt64("values_count", &values);
    // Counts come from presets and plug-in states: anything but a plausible size clears the model.
    if (variables < 0 || values < 0 || variables > INT32_MAX || values > INT32_MAX ||
        (variables != 0 && values > kMaxValues / variables)) {
        Clear();
        return false;
    }
    bool result = true;
    if (hasVariables || hasValues) {
        if (variables != 0 && values != 0) {
            Eigen::MatrixXd data(values, variables);
            std::size_t size = sizeof(double) * static_cast<std::size_t>(data.size());
            char* block = nullptr;
            std::size_t got = 0;
            const bool read = stream.ReadData("binary_data", block, got);
            // Takes ownership before the checks, so the block is freed on both branches.
            const std::unique_ptr<char[]> held(block);
            if (read && got == size && held != nullptr) {
                std::memcpy(data.data(), held.get(), size);
                // Must come before the two assignments, because it resets the count and the data.
                Clear();
                m_variablesCount = static_cast<int>(variables);
                m_data = std::move(data);
            } else {
                Clear();
                result = false;
            }
        } else {
            Clear();
        }
    }
    // Forces a fresh decomposition, since the eigenvectors are not stored.
    m_dirty = true;
    Compute();
    return result;
}

// A plane needs at least two axes, eigenvectors that fit the data, and a map that Build has
// filled.
bool CPCAPlaneMap::IsUsable() const
{
    const Eigen::Index v = m_model.GetData().cols();
    return v >= 2 && m_model.GetEigenvectors().rows() == v && m_points.rows() > 0;
}

void CPCAPlaneMap::Build()
{
    m_points.resize(0, 0);
    m_triangles.clear();
    const Eigen::MatrixXd& data = m_model.GetData();
    const Eigen::Index r = data.rows();
    const Eigen::Index v = data.cols();
    // The old map is already emptied at this point, so an unsuitable model leaves it unusable
    // rather than out of date.
    if (r == 0 || v < 2 || m_model.IsDirty() || m_model.GetEigenvectors().rows() != v)
        return;
    const Eigen::MatrixXd p = data * m_model.GetEigenvectors();
    // Eigenvalues increase, so the strongest axis is the last column and the second strongest the
    // one before it.
    const Eigen::Index xs = v - 1, ys = v - 2;
    m_xMin = p.col(xs).minCoeff();
    m_xMax = p.col(xs).maxCoeff();
    m_yMin = p.col(ys).minCoeff();
    m_yMax = p.col(ys).maxCoeff();
    // Exact comparison works because the value was taken from this same column. On a tie the
    // highest row wins.
    auto lastAt = [&](Eigen::Index column, double value) {
        Eigen::Index found = 0;
        for (Eigen::Index i = 0; i < r; ++i)
            if (p(i, column) == value)
                found = i;
        return found;
    };
    const Eigen::Index a = lastAt(xs, m_xMin), b = lastAt(xs, m_xMax);
    const Eigen::Index c = lastAt(ys, m_yMin), d = lastAt(ys, m_yMax);
    // Items keep their row numbers and the corners take rows r to r + 3; Synthesize tells them
    // apart by that order.
    m_points.resize(r + 4, v);
    m_points.topRows(r) = p;
    // Each pair names the item that supplies the corner's x and the one that supplies its y, in
    // the order (min, min), (max, min), (min, max), (max, max).
    const std::pair<Eigen::Index, Eigen::Index> corners[] = {{a, c}, {b, c}, {a, d}, {b, d}};
    for (int k = 0; k < 4; ++k) {
        const auto [ix, iy] = corners[k];
        const double cornerX = p(ix, xs), cornerY = p(iy, ys);
        // The first item shares the corner's x, so dd is its distance from the corner; ee is that
        // of the second. Crossing the squares favours the nearer one: dd = 1 and ee = 3 give wX =
        // 0.9 and wY = 0.1. If both lie on the corner, each counts half.
        const double dd = cornerY - p(ix, ys);
        const double ee = cornerX - p(iy, xs);
        const double f = dd * dd + ee * ee;
        const double wX = f != 0 ? ee * ee / f : 0.5;
        const double wY = f != 0 ? dd * dd / f : 0.5;
        // Only the axes outside the plane are blended; the plane coordinates are set exactly
        // below.
        for (Eigen::Index col = 0; col < ys; ++col)
            m_points(r + k, col) = wX * p(ix, col) + wY * p(iy, col);
        m_points(r + k, xs) = cornerX;
        m_points(r + k, ys) = cornerY;
    }
    // Pairs follow the row order of m_points, so the triangulation's indices can be used as row
    // numbers.
    std::vector<double> coords;
    coords.reserve(static_cast<size_t>(2 * (r + 4)));
    for (Eigen::Index i = 0; i < r + 4; ++i) {
        coords.push_back(m_points(i, xs));
        coords.push_back(m_points(i, ys));
    }
    m_triangles = CDelaunayTriangulation(coords).GetTriangles();
}

void CPCAPlaneMap::Project(Eigen::RowVectorXd& values, double& x, double& y) const
{
    // Leaves values, x and y untouched when there is no map or the size does not match.
    if (!IsUsable() || values.size() != m_points.cols())
        return;
    m_model.ProjectInPlace(values);
    const Eigen::Index v = values.size();
    x = 0;
    y = 0;
    // If either axis has no extent, both positions stay 0. Otherwise bounds of -2 and 6 turn a
    // coordinate of 2 into 0.5; the result is not clamped.
    if (m_xMax != m_xMin && m_yMax != m_yMin) {
        x = (values[v - 1] - m_xMin) / (m_xMax - m_xMin);
        y = (values[v - 2] - m_yMin) / (m_yMax - m_yMin);
    }
}

int CPCAPlaneMap::Synthesize(double x, double y, Eigen::RowVectorXd& values) const
{
    if (!IsUsable() || values.size() != m_points.cols())
        return -1;
    const Eigen::Index v = values.size();
    const Eigen::Index items = m_points.rows() - 4;
    // The inverse of the scaling in Project.
    const double px = m_xMin + x * (m_xMax - m_xMin);
    const double py = m_yMin + y * (m_yMax - m_yMin);
    values[v - 1] = px;
    values[v - 2] = py;
    int result = -1;
    // A little slack: a position read back from x and y lands on an item only within rounding, and an item on
    // the hull would otherwise fall outside every triangle. NaN is rejected.
    auto inUnit = [](double w) { return w >= -1e-9 && w <= 1 + 1e-9; };
    for (size_t t = 0; t + 2 < m_triangles.size(); t += 3) {
        const auto ia = static_cast<Eigen::Index>(m_triangles[t]);
        const auto ib = static_cast<Eigen::Index>(m_triangles[t + 1]);
        const auto ic = static_cast<Eigen::Index>(m_triangles[t + 2]);
        const double xA = m_points(ia, v - 1), yA = m_points(ia, v - 2);
        const double xB = m_points(ib, v - 1), yB = m_points(ib, v - 2);
        const double xC = m_points(ic, v - 1), yC = m_points(ic, v - 2);
        // Barycentric weights of the point. For A (0, 0), B (1, 0), C (0, 1) and the point (0.25,
        // 0.25), den is 1 and the weights are 0.5, 0.25 and 0.25. A triangle without area has den
        // 0, and the resulting NaN or infinity fails inUnit.
        const double den = (yA - yC) * (xC - xB) + (xA - xC) * (yB - yC);
        const double wA = ((xC - xB) * (py - yC) + (yB - yC) * (px - xC)) / den;
        if (!inUnit(wA))
            continue;
        const double wB = ((yC - yA) * (px - xC) + (xA - xC) * (py - yC)) / den;
        if (!inUnit(wB))
            continue;
        double wC = 1 - wA - wB;
        // wC carries the rounding of both other weights, so its slack is wider: -5e-7 is taken as
        // 0, a point on the edge AB.
        if (std::fabs(wC) < 1e-6)
            wC = 0;
        else if (!inUnit(wC))
            continue;
        for (Eigen::Index k = 0; k < v - 2; ++k)
            values[k] = wA * m_points(ia, k) + wB * m_points(ib, k) + wC * m_points(ic, k);
        // The item of largest weight; A before C before B on a tie.
        const std::pair<Eigen::Index, double> order[] = {{ia, wA}, {ic, wC}, {ib, wB}};
        // Starts below the slack of inUnit, so an item with a slightly negative weight can still
        // be chosen. Corners are skipped because they are not items.
        double best = -1;
        for (const auto& [index, weight] : order)
            if (index < items && weight > best) {
                best = weight;
                result = static_cast<int>(index);
            }
        // A triangle made only of corners has no item to name, so the first one is returned.
        if (result < 0)
            result = items > 0 ? 0 : -1;
        break;
    }
    m_model.UnprojectInPlace(values);
    return result;
}

// The map refers to its model, so it is bound to this object's own model by its member initializer
// and built again instead of being copied.
CPCADataPropertyValue::CPCADataPropertyValue(const CPCADataPropertyValue& other) : m_model(other.m_model)
{
    m_plane.Build();
}

// The pointer is returned as this exact class, which is what Equals casts it back to.
void* CPCADataPropertyValue::GetInterface(const char* interfaceId)
{
    return Core::StrEquals(interfaceId, ClassId) ? this : nullptr;
}

const void* CPCADataPropertyValue::GetInterface(const char* interfaceId) const
{
    return Core::StrEquals(interfaceId, ClassId) ? this : nullptr;
}

bool CPCADataPropertyValue::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool result = m_model.DeSerialize(stream);
    // Runs after a failed read too, so that the map does not outlive data the model has dropped.
    m_plane.Build();
    return result;
}

bool CPCADataPropertyValue::Equals(const IDynamicPropertyValue& other) const
{
    const auto* value = static_cast<const CPCADataPropertyValue*>(other.GetInterface(ClassId));
    if (value == nullptr)
        return false;
    const Eigen::MatrixXd& a = m_model.GetData();
    const Eigen::MatrixXd& b = value->m_model.GetData();
    // The sizes are compared first because an elementwise comparison needs equal dimensions.
    // Values must match exactly; the eigenvectors are derived from them and need no test.
    return a.rows() == b.rows() && a.cols() == b.cols() && (a.array() == b.array()).all();
}

} // namespace Tessik::AppEngine::ModelActions

// Explicit instantiation: the factory's members for this class are generated here even without a
// use in this file.
template class Tessik::Runtime::TStaticFactory<Tessik::AppEngine::ModelActions::CPCADataPropertyValue,
                                               Tessik::DataModel::Objects::IDynamicPropertyValue>;
