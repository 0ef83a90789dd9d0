// Builds the dynamic objects under which a model keeps its objects by identifier: each answers, by
// interface identifier, for the model object, its value-changed event, its capture state, its description
// and the serializers of its value. Read-only objects get no value deserializer, so no stream changes them.
#pragma once

#include "core/DynamicObject.h"
#include "core/ThreadInvoker.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Collection.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/ObjectsGroup.h"

namespace Tessik::Serialization {

// A plain record, copied by value. Every pointer may be null and none is owned: the policy goes to the group
// serializers, the initialiser factory makes the initialisers of custom-property values, and delayed
// custom-property loads are applied on the load invoker's thread.
class CModelValueSerializerFactory
{
public:
    explicit CModelValueSerializerFactory(const DataModel::IDataModelPersistencyPolicy* policy = nullptr,
                                          DataModel::Objects::ICustomPropertyInitFactory* initFactory = nullptr,
                                          System::IThreadInvoker* loadInvoker = nullptr)
        : m_policy(policy), m_initFactory(initFactory), m_loadInvoker(loadInvoker)
    {
    }

    // Each builder returns a new dynamic object owned by the caller, with room for extraSlots further
    // interfaces; with owned set, the dynamic object deletes the model object when it dies.
    Runtime::CDynamicObject* CreateConstParamSerializer(DataModel::Objects::TIConstCaptureParam* object, bool owned,
                                                        int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateParamSerializer(DataModel::Objects::TICaptureParam* object, bool owned,
                                                   int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateConstStringSerializer(DataModel::Objects::TIConstCaptureString* object, bool owned,
                                                         int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateStringSerializer(DataModel::Objects::TICaptureString* object, bool owned,
                                                    int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateConstCurveSerializer(DataModel::Objects::TIConstCaptureCurve* object, bool owned,
                                                        int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateCurveSerializer(DataModel::Objects::TICaptureCurve* object, bool owned,
                                                   int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateConstSurfaceSerializer(DataModel::Objects::TIConstCaptureSurface* object, bool owned,
                                                          int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateSurfaceSerializer(DataModel::Objects::TICaptureSurface* object, bool owned,
                                                     int extraSlots = 0) const;
    Runtime::CDynamicObject*
    CreateConstCustomPropertySerializer(DataModel::Objects::TIConstCaptureCustomProperty* object, bool owned,
                                        int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateCustomPropertySerializer(DataModel::Objects::TICaptureCustomProperty* object,
                                                            bool owned, int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateConstGroupSerializer(DataModel::Objects::IConstObjectsGroup* group, bool owned,
                                                        int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateGroupSerializer(DataModel::Objects::IObjectsGroup* group, bool owned,
                                                   int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateConstCollectionSerializer(DataModel::IConstCollection* collection, bool owned,
                                                             int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateCollectionSerializer(DataModel::ICollection* collection, bool owned,
                                                        int extraSlots = 0) const;
    Runtime::CDynamicObject* CreateConstActionSerializer(DataModel::Objects::IConstAction* action, bool owned,
                                                         int extraSlots = 0) const;

    const DataModel::IDataModelPersistencyPolicy* GetPolicy() const { return m_policy; }
    DataModel::Objects::ICustomPropertyInitFactory* GetInitFactory() const { return m_initFactory; }
    System::IThreadInvoker* GetLoadInvoker() const { return m_loadInvoker; }

private:
    DataModel::Objects::ICustomPropertyInit* CreateInit() const;

    const DataModel::IDataModelPersistencyPolicy* m_policy;
    DataModel::Objects::ICustomPropertyInitFactory* m_initFactory;
    System::IThreadInvoker* m_loadInvoker;
};

} // namespace Tessik::Serialization
