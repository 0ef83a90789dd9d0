// Principal-component analysis of a set of items (rows) over a set of variables (columns), and the custom
// property value that carries the data between a skin's actions, its presets and the plug-in's state.
#pragma once

#include "math/DynamicPropertyValue.h"

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace Tessik::AppEngine::ModelActions {

class CPCAModel
{
public:
    // Stored data larger than this many values is refused when read.
    static constexpr std::int64_t kMaxValues = std::int64_t(1) << 24;

    void Clear();
    // A new count clears the model.
    void SetVariablesCount(int count);
    int GetVariablesCount() const { return m_variablesCount; }
    int GetRowsCount() const { return static_cast<int>(m_data.rows()); }
    // Takes GetVariablesCount() values.
    void AddRow(const double* values);
    // Decomposes the scatter of the centred rows, when the data changed since the last time.
    void Compute();
    bool IsDirty() const { return m_dirty; }

    // Share of the variance on the k largest axes.
    double GetAccuracy(int k) const;
    // The rows on the axes (uncentred), each column scaled into [0, 1] when any column varies.
    Eigen::MatrixXd GetNormalizedProjection() const;
    void ProjectInPlace(Eigen::RowVectorXd& vector) const { vector = vector * m_eigenvectors; }
    void UnprojectInPlace(Eigen::RowVectorXd& vector) const { vector = vector * m_eigenvectorsT; }

    const Eigen::MatrixXd& GetData() const { return m_data; }
    // Increasing; the last is the largest.
    const Eigen::VectorXd& GetEigenvalues() const { return m_eigenvalues; }
    const Eigen::MatrixXd& GetEigenvectors() const { return m_eigenvectors; }

    // The stored form; a read with impossible counts or a data block of another size clears the model and
    // fails.
    bool Serialize(Serialization::IWriteDataStream& stream) const;
    bool DeSerialize(Serialization::IReadDataStream& stream);

private:
    Eigen::MatrixXd m_data;
    int m_variablesCount = 0;
    bool m_dirty = true;
    Eigen::VectorXd m_eigenvalues;
    Eigen::MatrixXd m_eigenvectors;
    Eigen::MatrixXd m_eigenvectorsT;
};

// The items on the plane of the first two axes, closed by four corner points and triangulated, so that a
// plane position can be turned back into parameter positions.
class CPCAPlaneMap
{
public:
    explicit CPCAPlaneMap(const CPCAModel& model) : m_model(model) {}

    void Build();
    // Normalised parameter positions in (overwritten with their axis coordinates); the plane position in [0, 1]
    // out, when the plane has extent.
    void Project(Eigen::RowVectorXd& values, double& x, double& y) const;
    // A plane position in [0, 1] to normalised parameter positions; the closest item, or -1 outside every
    // triangle.
    int Synthesize(double x, double y, Eigen::RowVectorXd& values) const;

    const Eigen::MatrixXd& GetPoints() const { return m_points; }
    const std::vector<std::uint64_t>& GetTriangles() const { return m_triangles; }

private:
    bool IsUsable() const;

    const CPCAModel& m_model;
    Eigen::MatrixXd m_points;
    double m_xMin = 0, m_xMax = 0, m_yMin = 0, m_yMax = 0;
    std::vector<std::uint64_t> m_triangles;
};

class CPCADataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr char ClassId[] = "{8A0BC79F-ADAB-4435-9537-FBEF9CBB138C}";

    CPCADataPropertyValue() = default;
    // Keeps the decomposition; the plane map is the copy's own.
    CPCADataPropertyValue(const CPCADataPropertyValue& other);
    CPCADataPropertyValue& operator=(const CPCADataPropertyValue&) = delete;
    ~CPCADataPropertyValue() override = default;

    CPCAModel& GetModel() { return m_model; }
    const CPCAModel& GetModel() const { return m_model; }
    const CPCAPlaneMap& GetPlaneMap() const { return m_plane; }
    // After the model changed.
    void RebuildPlaneMap() { m_plane.Build(); }

    void* GetInterface(const char* interfaceId) override;
    const void* GetInterface(const char* interfaceId) const override;
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return m_model.Serialize(stream); }
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    const char* GetTypeId() const override { return ClassId; }
    IDynamicPropertyValue* Clone() const override { return new CPCADataPropertyValue(*this); }
    // Same counts and equal data.
    bool Equals(const IDynamicPropertyValue& other) const override;

private:
    CPCAModel m_model;
    CPCAPlaneMap m_plane{m_model};
};

} // namespace Tessik::AppEngine::ModelActions

template <>
struct Tessik::Runtime::TTypeId<Tessik::AppEngine::ModelActions::CPCADataPropertyValue>
{
    static constexpr const char* Id = Tessik::AppEngine::ModelActions::CPCADataPropertyValue::ClassId;
};
