// The decomposition, the normalised projection and the stored form of the analysed data.
#include "actions/PCAData.h"

#include "core/CStringUtils.h"
#include "core/ObjectsFactory.h"

#include <Eigen/Eigenvalues>

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace Tessik::AppEngine::ModelActions {

static_assert(std::endian::native == std::endian::little, "the stored doubles are little-endian");

void CPCAModel::Clear()
{
    m_data.resize(0, 0);
    m_variablesCount = 0;
    m_eigenvalues.resize(0);
    m_eigenvectors.resize(0, 0);
    m_eigenvectorsT.resize(0, 0);
    m_dirty = true;
}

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
    m_data.conservativeResize(rows + 1, m_variablesCount);
    for (int c = 0; c < m_variablesCount; ++c)
        m_data(rows, c) = values[c];
    m_dirty = true;
}

void CPCAModel::Compute()
{
    if (!m_dirty || m_data.size() == 0)
        return;
    const Eigen::RowVectorXd mean = m_data.colwise().mean();
    const Eigen::MatrixXd centred = m_data.rowwise() - mean;
    const Eigen::MatrixXd scatter = centred.transpose() * centred;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter, Eigen::ComputeEigenvectors);
    m_eigenvalues = solver.eigenvalues();
    m_eigenvectors = solver.eigenvectors();
    m_eigenvectorsT = m_eigenvectors.transpose();
    m_dirty = false;
}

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
    if ((hi - lo).cwiseAbs().maxCoeff() == 0)
        return p;
    for (Eigen::Index c = 0; c < p.cols(); ++c) {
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
    written = stream.WriteInt64("values_count", m_data.rows()) && written;
    // Column-major, as the matrix keeps it.
    return stream.WriteData("binary_data", m_data.data(), sizeof(double) * static_cast<std::size_t>(m_data.size())) &&
           written;
}

bool CPCAModel::DeSerialize(Serialization::IReadDataStream& stream)
{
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
            const std::unique_ptr<char[]> held(block);
            if (read && got == size && held != nullptr) {
                std::memcpy(data.data(), held.get(), size);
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
    m_dirty = true;
    Compute();
    return result;
}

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
    return m_model.DeSerialize(stream);
}

bool CPCADataPropertyValue::Equals(const IDynamicPropertyValue& other) const
{
    const auto* value = static_cast<const CPCADataPropertyValue*>(other.GetInterface(ClassId));
    if (value == nullptr)
        return false;
    const Eigen::MatrixXd& a = m_model.GetData();
    const Eigen::MatrixXd& b = value->m_model.GetData();
    return a.rows() == b.rows() && a.cols() == b.cols() && (a.array() == b.array()).all();
}

} // namespace Tessik::AppEngine::ModelActions

template class Tessik::Runtime::TStaticFactory<Tessik::AppEngine::ModelActions::CPCADataPropertyValue,
                                                Tessik::DataModel::Objects::IDynamicPropertyValue>;
