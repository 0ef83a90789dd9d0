// The value wrappers that publish properties of data-model objects to skins ("enabled", "refresh_time_ms",
// "count", "value_format", "selected_index", "is_target_valid", "capturing"). Wrappers with the owner's
// event follow every change of the owner; the others notify their own event on each write through them.
#pragma once

#include "core/Containers.h"
#include "core/Enable.h"
#include "core/RefreshTime.h"
#include "datamodel/CaptureObjectSelector.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ParamValueToText.h"

namespace Tessik::DataModel::Objects {

template <class Target, class T, class SetT = T>
using TParamValueWrapper = TCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, T, SetT>;
template <class Target, class T>
using TConstParamValueWrapper = TConstCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, T>;

// "enabled", "alive": over the object's IsEnabled / Enable, with its enable-changed event.
using CEnableWrapper = TParamValueWrapper<Core::IEnable, bool>;
// An action's ".enabled".
using CConstEnableWrapper = TConstParamValueWrapper<Core::IConstEnable, bool>;
// "refresh_time_ms": its own event.
using CRefreshTimeWrapper = TParamValueWrapper<Core::IRefreshTime, int>;
// "count" of collections.
using CCountWrapper = TParamValueWrapper<Containers::ICount, int>;
using CConstCountWrapper = TConstParamValueWrapper<Containers::IConstCount, int>;
// "capturing" and "gui.capturing": over a capture state, with an event that fires on its begin and end.
using CCapturingWrapper = TConstParamValueWrapper<Core::IConstCapture, bool>;
// "value_format" of a parameter's converter: the value-format text and its setter.
using CValueFormatWrapper = TCaptureValueWrapper<CParamValueToText, IConstStringInfo, CStringInfo, const char*>;

// "selected_index" of a selector, and "is_target_valid" of a read-only parameter selector.
template <class Selector>
using TSelectedIndexWrapper = TParamValueWrapper<Selector, int>;
template <class Selector>
using TTargetValidWrapper = TConstParamValueWrapper<Selector, bool>;

} // namespace Tessik::DataModel::Objects
