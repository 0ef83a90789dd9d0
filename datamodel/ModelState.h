// A detached snapshot of the values of a data model: parameters, curves, surfaces, strings, custom
// properties, the item counts of collections and, nested, the states of object groups and of the metadata
// of objects. A skin model writes it under "state" whenever it is saved and reads it back on a restore.
#pragma once

#include "core/DynamicObjectsDictionary.h"
#include "datamodel/CustomPropertyInit.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "math/DynamicPropertyValue.h"
#include "math/Functions.h"
#include "serialization/NamedAttributes.h"
#include "serialization/SerializableNamedValue.h"

#include <list>

namespace Tessik::AppEngine {

class CModelState : public virtual Serialization::ISerializable
{
public:
    using CParamEntry = Serialization::TSerializableNamedValue<double>;
    using CCurveEntry = Serialization::TSerializableNamedTypedPointer<Math::IFunction>;
    using CSurfaceEntry = Serialization::TSerializableNamedTypedPointer<Math::IBinaryFunction>;
    using CStringEntry = Serialization::TSerializableNamedValue<char*>;
    using CPropertyEntry = Serialization::TSerializableNamedTypedPointer<DataModel::Objects::IDynamicPropertyValue>;
    using CCountEntry = Serialization::TSerializableNamedValue<int>;
    using CStateEntry = Serialization::TSerializableNamedValue<CModelState>;

    static constexpr int kVersion = 5;

    // The factory is not owned, may be null and must outlive the state.
    explicit CModelState(DataModel::Objects::ICustomPropertyInitFactory* factory = nullptr);
    // Curves, surfaces and property values (and their initialisers) are shared with the source; nested
    // states are copied.
    CModelState(const CModelState& other);
    CModelState& operator=(const CModelState& other);
    ~CModelState() override;

    void Clear();
    // Gives every property entry a new initialiser from the new factory, here and in every nested state.
    DataModel::Objects::ICustomPropertyInitFactory* SetContext(DataModel::Objects::ICustomPropertyInitFactory* factory);
    // Fresh initialisers from the current factory, and the next application runs them on the values again.
    void ResetContext();
    // Byte-wise name order, stable.
    void SortEntries();

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // Both return the new context-applied flag: whether a factory was set.
    bool StoreFromModel(const Runtime::IConstDynamicObjectsDictionary& model,
                        const Containers::IConstNamedAttributes* attributes, bool incremental);
    bool ApplyToModel(const Runtime::IConstDynamicObjectsDictionary& model);

    // A proxy for every metadata item that the policy (may be null) lets through and that can be saved
    // (restored), owned by the target; true when at least one was added.
    static bool CollectPersistentMetadata(const Runtime::INamedObjectsFactory& metadata,
                                          Runtime::IDynamicObjectsDictionary& target,
                                          const Containers::IConstNamedAttributes* attributes,
                                          const DataModel::IDataModelPersistencyPolicy* policy);
    static bool CollectRestorableMetadata(const Runtime::INamedObjectsFactory& metadata,
                                          Runtime::IDynamicObjectsDictionary& target,
                                          const Containers::IConstNamedAttributes* attributes,
                                          const DataModel::IDataModelPersistencyPolicy* policy);

    const std::list<CParamEntry>& GetParams() const { return m_params; }
    const std::list<CCurveEntry>& GetCurves() const { return m_curves; }
    const std::list<CSurfaceEntry>& GetSurfaces() const { return m_surfaces; }
    const std::list<CStringEntry>& GetStrings() const { return m_strings; }
    const std::list<CPropertyEntry>& GetProperties() const { return m_properties; }
    const std::list<CCountEntry>& GetCollectionCounts() const { return m_collectionCounts; }
    const std::list<CStateEntry>& GetGroups() const { return m_groups; }
    const std::list<CStateEntry>& GetMeta() const { return m_meta; }
    const Containers::CNamedAttributes& GetAttributes() const { return m_attributes; }
    bool IsIncremental() const { return m_incremental; }
    bool IsContextApplied() const { return m_contextApplied; }
    DataModel::Objects::ICustomPropertyInitFactory* GetContext() const { return m_factory; }

private:
    void ApplyCollectionCounts(const Runtime::IConstDynamicObjectsDictionary& model) const;
    void ApplyNestedStates(const Runtime::IConstDynamicObjectsDictionary& model);
    void ResetUnnamedObjects(const Runtime::IConstDynamicObjectsDictionary& model) const;
    void ApplyValues(const Runtime::IConstDynamicObjectsDictionary& model);
    void RenewInitialisers();

    std::list<CParamEntry> m_params;
    std::list<CCurveEntry> m_curves;
    std::list<CSurfaceEntry> m_surfaces;
    std::list<CStringEntry> m_strings;
    std::list<CPropertyEntry> m_properties;
    std::list<CCountEntry> m_collectionCounts;
    std::list<CStateEntry> m_groups;
    std::list<CStateEntry> m_meta;
    DataModel::Objects::ICustomPropertyInitFactory* m_factory;
    bool m_contextApplied;
    Containers::CNamedAttributes m_attributes;
    bool m_incremental;
};

} // namespace Tessik::AppEngine
