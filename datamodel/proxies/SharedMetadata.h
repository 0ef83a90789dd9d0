// The metadata that the skin model factory and the plug-in core attach to model objects: small model
// objects of its own (the items "locked", "lock_context", "persistence_context" and others) kept by name,
// each usable from any thread under the metadata's one lock, plus further named-object factories for
// names it does not keep itself (the custom-property file loaders).
#pragma once

#include "core/DynamicObjectsDictionary.h"
#include "core/MutexThreadInvoker.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/NamedObjectsFactoryAggregate.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"

#include <memory>

namespace Tessik::DataModel::Objects {

class CMTCaptureParam;
class CMTCaptureString;
class CMTCaptureCurve;
class CMTCaptureSurface;
class CMTCaptureCustomProperty;

class CMTSharedMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    // The owner is kept as an opaque value; clones have none.
    explicit CMTSharedMetadata(void* owner = nullptr);
    // Copies every item with its description and current value under the source's lock; the copy shares
    // nothing with its source.
    CMTSharedMetadata(const CMTSharedMetadata& other);
    CMTSharedMetadata& operator=(const CMTSharedMetadata&) = delete;
    ~CMTSharedMetadata() override;

    IClonableNamedObjectsFactory* Clone() const override;

    // An extra factory's object first, else a new proxy of the item of that name for the interface, whose
    // calls run under the metadata's lock. Either goes back through ReleaseObject.
    void* CreateObject(const char* name, const char* interfaceId, int reserved) const override;
    // The extra factories are asked first; a proxy is deleted.
    bool ReleaseObject(void* object, const char* interfaceId) const override;
    // Item names first, then the extra factories' names.
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override;

    // Each creates an item set to the description's default; null when the name is taken. The read-only
    // kinds answer only read-only interfaces, so no stream ever changes them.
    CMTCaptureParam* AddParam(const char* name, const IConstParamInfo& info);
    CMTCaptureParam* AddConstParam(const char* name, const IConstParamInfo& info);
    CMTCaptureString* AddString(const char* name, const IConstStringInfo& info);
    CMTCaptureString* AddConstString(const char* name, const IConstStringInfo& info);
    CMTCaptureCurve* AddCurve(const char* name, const IConstCurveInfo& info);
    CMTCaptureCurve* AddConstCurve(const char* name, const IConstCurveInfo& info);
    CMTCaptureSurface* AddSurface(const char* name, const IConstSurfaceInfo& info);
    CMTCaptureSurface* AddConstSurface(const char* name, const IConstSurfaceInfo& info);
    CMTCaptureCustomProperty* AddCustomProperty(const char* name, const IConstCustomPropertyInfo& info);
    CMTCaptureCustomProperty* AddConstCustomProperty(const char* name, const IConstCustomPropertyInfo& info);

    // Always locked (a read-only "locked" item), or locked while the writable item holds 1. Each of these
    // replaces an item of the same name.
    void SetLocked();
    void SetLocked(bool locked);
    void SetLockContext(const char* contexts);
    void SetPersistenceContext(const char* contexts);

    // Keeps a clone, after the factories added before.
    void AddFactory(const IClonableNamedObjectsFactory* factory);

    // The lock of every item, taken by every call made through the metadata.
    Core::ILock& GetLock() const { return m_invoker.GetLock(); }
    const Runtime::IConstDynamicObjectsDictionary& GetItems() const { return m_items; }

private:
    template <class TItem, class TInfo>
    TItem* AddItem(const char* name, const TInfo& info, bool writable);

    mutable System::CMutexThreadInvoker m_invoker;
    Runtime::CDynamicObjectsDictionary m_items;
    // Over the two above, so declared after them.
    CNamedObjectsMTProxyFactory m_proxies;
    std::unique_ptr<CNamedObjectsFactoryAggregate> m_factories;
    void* m_owner;
};

} // namespace Tessik::DataModel::Objects
