// Element handlers of the selectors, model objects that stand for one of several others. The selector is
// published at once; its targets join it, in list order, when the build links the objects.
#include "skin/model/SkinModelFactory.h"

#include "datamodel/CaptureObjectSelector.h"
#include "datamodel/ValueWrappers.h"

#include <string>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;

// Shared body of the six selector elements. Publish adds the new selector to the model in the form
// that suits its type; kind only words the messages, and listName is the attribute holding the
// target identifiers. The selector is published before its list is checked, so an empty list fails
// the element with the selector already in the model. The index and validity parameters are made
// only if their derived identifiers are in use.
template <class Selector, class Target, class Publish>
bool CSkinModelFactory::StartSelector(const Attributes& attributes, const char* kind, const char* listName,
                                      bool weakLinkAllowed, bool validity, Publish publish)
{
    const std::string prefix = std::string("Cannot create ") + kind + " selector, ";
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0')
    {
        Log(Core::IMessageLog::Error, (prefix + "id field is empty.").c_str());
        return false;
    }
    // Nobody asks for it: nothing to build, and no reason to fail the document.
    if (!IsUsed(id))
        return true;

    auto* selector = new Selector();
    if (!publish(id, selector))
        return false;
    // Registered only after publishing succeeded, so a selector the model refused is not on the
    // disconnect list.
    m_model->AddDisconnectable(selector, 0);

    const char* list = attributes.GetValue(listName);
    if (list == nullptr || *list == '\0')
    {
        Log(Core::IMessageLog::Error, (prefix + listName + " field is empty.").c_str());
        return false;
    }
    // Both conditions are needed to relax a link: where weakLinkAllowed is false, "weak_link" has
    // no effect and required stays true.
    const bool required = !(weakLinkAllowed && attributes.IsTrue("weak_link"));
    int count = 0;
    // Only queues the connections, so targets may be declared later in the document than the
    // selector. The count is taken now because the index range below is needed before the links
    // run.
    ForEachListItem(list, [&](const char* target) {
        AddLinkCommand(new TConnectCommand<Selector, Target>(*m_lookup, selector, &Selector::AddTarget, target, required));
        ++count;
    });

    bool result = true;
    TSelectedIndexWrapper<Selector>* index = nullptr;
    const Core::CCharString indexId = UsedDerivedId(attributes, nullptr, "selected_index");
    if (!indexId.IsEmpty())
    {
        CParamInfo info;
        info.SetName(indexId.GetCString());
        // Parsed before the range is set, so the values set below override whatever the attributes
        // gave for minimum, maximum, default and type.
        result &= ParseSubObjectInfo(info, attributes, "selected_index");
        info.SetMin(-1);
        // Indexes start at 0, so three listed targets give a range of -1 to 2, with the first
        // target as the default.
        info.SetMax(count - 1);
        info.SetDefault(0);
        info.SetType(1);
        // The wrapper keeps no index of its own: reads and writes go through the selector's two
        // methods.
        index = new TSelectedIndexWrapper<Selector>(selector, &Selector::GetSelectedIndex, &Selector::SetSelectedIndex);
        // Copied before the parameter is added, so the model receives it with its range complete.
        index->GetWritableInfo().CopyFrom(info);
        // A failure is remembered without stopping, so the validity parameter is still made.
        result &= m_model->AddParam(indexId.GetCString(), static_cast<CParamForms::Object*>(index), m_usedNames, 1);
    }

    // Without validity support the identifier stays empty, which skips the block even if the skin
    // uses such a name.
    const Core::CCharString validId = validity ? UsedDerivedId(attributes, nullptr, "is_target_valid") : Core::CCharString();
    if (!validId.IsEmpty())
    {
        CParamInfo info;
        info.SetName(validId.GetCString());
        result &= ParseSubObjectInfo(info, attributes, "is_target_valid");
        info.SetMin(0);
        info.SetMax(1);
        info.SetDefault(0);
        info.SetType(0);
        // It changes only when the index does, and is edited while the index is.
        auto* valid = new TTargetValidWrapper<Selector>(
            selector, &Selector::IsTargetValid, index != nullptr ? &index->GetValueChangedEvent() : nullptr,
            index != nullptr ? static_cast<const Core::IConstCapture*>(index) : nullptr);
        valid->GetWritableInfo().CopyFrom(info);
        // Added as a constant parameter because validity follows from the selected index and has
        // no setter here.
        result &= m_model->AddConstParam(validId.GetCString(), static_cast<CParamForms::ConstObject*>(valid), m_usedNames, 1);
    }
    return result;
}

// The only selector that honours "weak_link" and offers "is_target_valid". Its targets are needed
// for reading only, so constant parameters can be listed too.
bool CSkinModelFactory::StartConstParamSelector(const Attributes& attributes)
{
    return StartSelector<CConstParamSelector, TIConstCaptureParam>(
        attributes, "param", "param_ids", true, true, [this](const char* id, CConstParamSelector* selector) {
            // The cast picks the form under which the model publishes the selector; it must match
            // the Add method called.
            return m_model->AddConstParam(id, static_cast<CParamForms::ConstObject*>(selector), m_usedNames, 1);
        });
}

// Targets must be writable parameters, since the selector itself is published as one. Both flags
// are false: every target is required and no validity parameter is made.
bool CSkinModelFactory::StartParamSelector(const Attributes& attributes)
{
    return StartSelector<CParamSelector, TICaptureParam>(
        attributes, "param", "param_ids", false, false, [this](const char* id, CParamSelector* selector) {
            return m_model->AddParam(id, static_cast<CParamForms::Object*>(selector), m_usedNames, 1);
        });
}

// Read-only counterpart of StartStringSelector: it accepts constant strings as targets and is
// published as a constant string.
bool CSkinModelFactory::StartConstStringSelector(const Attributes& attributes)
{
    return StartSelector<CConstStringSelector, TIConstCaptureString>(
        attributes, "string", "string_ids", false, false, [this](const char* id, CConstStringSelector* selector) {
            return m_model->AddConstString(id, static_cast<CStringForms::ConstObject*>(selector), m_usedNames, 1);
        });
}

// Published as a writable string, so its targets are looked up as writable strings.
bool CSkinModelFactory::StartStringSelector(const Attributes& attributes)
{
    return StartSelector<CStringSelector, TICaptureString>(
        attributes, "string", "string_ids", false, false, [this](const char* id, CStringSelector* selector) {
            return m_model->AddString(id, static_cast<CStringForms::Object*>(selector), m_usedNames, 1);
        });
}

// Takes its targets from "object_ids", unlike the parameter and string selectors, whose lists are
// named after their kind.
bool CSkinModelFactory::StartConstPropertySelector(const Attributes& attributes)
{
    return StartSelector<CConstCustomPropertySelector, TIConstCaptureCustomProperty>(
        attributes, "property", "object_ids", false, false, [this](const char* id, CConstCustomPropertySelector* selector) {
            return m_model->AddConstCustomProperty(id, static_cast<CCustomPropertyForms::ConstObject*>(selector),
                                                   m_usedNames, 1);
        });
}

// Writable form of the property selector: same list attribute and flags, but targets must be
// writable custom properties.
bool CSkinModelFactory::StartPropertySelector(const Attributes& attributes)
{
    return StartSelector<CCustomPropertySelector, TICaptureCustomProperty>(
        attributes, "property", "object_ids", false, false, [this](const char* id, CCustomPropertySelector* selector) {
            return m_model->AddCustomProperty(id, static_cast<CCustomPropertyForms::Object*>(selector), m_usedNames, 1);
        });
}

} // namespace Tessik::AppEngine
