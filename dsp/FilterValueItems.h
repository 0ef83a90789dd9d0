// The value kinds of a filter's inputs and the shared, immutable items that carry texts, curves, surfaces
// and custom property values between threads: storing one in a value set only moves a pointer.
#pragma once

#include "core/RefCountItem.h"
#include "core/ValueVector.h"

namespace Tessik::Math {
class IFunction;
class IBinaryFunction;
} // namespace Tessik::Math

namespace Tessik::DataModel::Objects {
class IDynamicPropertyValue;
} // namespace Tessik::DataModel::Objects

namespace Tessik::Audio::DSP {

// Kind numbers, wherever the filter model and the plug-in core pass a kind.
enum EValueKind : int
{
    kParamsKind = 0,
    kStringsKind = 1,
    kCurvesKind = 2,
    kSurfacesKind = 3,
    kCustomPropertiesKind = 4,
    kValueKindsCount = 5
};

using IStringItem = Core::IRefCountItem<const char*>;
using ICurveItem = Core::IRefCountItem<const Math::IFunction&>;
using ISurfaceItem = Core::IRefCountItem<const Math::IBinaryFunction&>;
using ICustomPropertyItem = Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>;

// A new item starts with one reference, its creator's; the owned object is deleted with the item.
using CStringItem = Core::MTRefCountItem<const char*, Core::CCharString>;
using CCurveItem = Core::MTRefCountItem<const Math::IFunction&, const Math::IFunction>;
using CSurfaceItem = Core::MTRefCountItem<const Math::IBinaryFunction&, const Math::IBinaryFunction>;
using CCustomPropertyItem = Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&,
                                                 const DataModel::Objects::IDynamicPropertyValue>;

template <typename Item>
using IConstItemValues = Containers::IConstValueVector<Item*>;
template <typename Item>
using IItemValues = Containers::IValueVector<Item*>;

// One reference held per non-null slot.
template <typename X>
using TItemValues = Containers::ValueVector<Core::IRefCountItem<X>*, Core::RefCountItemPtr<X>>;

} // namespace Tessik::Audio::DSP
