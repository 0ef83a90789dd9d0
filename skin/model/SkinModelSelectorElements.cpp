// Element handlers of the selectors, model objects that stand for one of several others. The selector is
// published at once; its targets join it, in list order, when the build links the objects.
#include "skin/model/SkinModelSelectorElements.h"

#include "datamodel/CaptureObjectSelector.h"
#include "datamodel/ValueWrappers.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelLookups.h"

#include <string>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;

// One body serves all six handlers; Exposed is the form the model keeps and publish the model
// method that takes it. The steps depend on each other: the selector must be in the model before
// links are queued for it, and the list must be counted before the index range is known. A missing
// id or list and a refused selector stop at once with false, while failures of the derived values
// are collected in result so that the rest is still built.
template <class Selector, class Target, class Exposed>
bool CSkinModelSelectorElements::StartSelector(const Attributes& attributes, const char* kind, const char* listName,
                                               bool weakLinkAllowed, bool validity,
                                               bool (ISkinModel::*publish)(const char*, Exposed*,
                                                                           const ISkinModelExposure*, int))
{
    // With kind "param" a missing id logs "Cannot create param selector, id field is empty."
    const std::string prefix = std::string("Cannot create ") + kind + " selector, ";
    const char* id = attributes.GetValue("id");
    if (id == nullptr || *id == '\0') {
        m_context.Log(Core::IMessageLog::Error, (prefix + "id field is empty.").c_str());
        return false;
    }
    // Nobody asks for it: nothing to build, and no reason to fail the document.
    if (!m_context.IsUsed(id))
        return true;

    auto* selector = new Selector();
    // The model takes the selector over here, so nothing below deletes it; the later steps only
    // keep plain pointers to it.
    if (!(m_context.GetModel()->*publish)(id, selector, &m_context.GetUsedNames(), 1))
        return false;
    m_context.GetModel()->AddDisconnectable(selector, 0);

    const char* list = attributes.GetValue(listName);
    if (list == nullptr || *list == '\0') {
        m_context.Log(Core::IMessageLog::Error, (prefix + listName + " field is empty.").c_str());
        return false;
    }
    // A link is optional only when the element kind permits it and weak_link is true; for kinds
    // that pass false the attribute is not even read.
    const bool required = !(weakLinkAllowed && attributes.IsTrue("weak_link"));
    int count = 0;
    // Only the names are queued, since a target may be declared further down the document than its
    // selector. The count covers each listed name, whether or not it can be connected later.
    ForEachListItem(list, [&](const char* target) {
        m_context.AddLinkCommand(new TConnectCommand<Selector, Target>(m_context.GetLookupDictionary(), selector,
                                                                       &Selector::AddTarget, target, required));
        ++count;
    });

    bool result = true;
    // Stays null when nobody uses selected_index; the validity block below relies on that.
    TSelectedIndexWrapper<Selector>* index = nullptr;
    const Core::CCharString indexId = m_context.UsedDerivedId(attributes, nullptr, "selected_index");
    if (!indexId.IsEmpty()) {
        CParamInfo info;
        // The highest index follows from the list: three targets give the bounds -1 and 2.
        result &= m_context.DescribeDerivedParam(info, indexId, attributes, "selected_index", -1, count - 1, 0, 1);
        index = new TSelectedIndexWrapper<Selector>(selector, &Selector::GetSelectedIndex, &Selector::SetSelectedIndex);
        index->GetWritableInfo().CopyFrom(info);
        result &= m_context.GetModel()->ExposeParam(indexId.GetCString(), static_cast<CParamForms::Object*>(index),
                                                    &m_context.GetUsedNames(), 1);
    }

    // Without validity the id stays empty and the block below is skipped, even if some element
    // asks for is_target_valid.
    const Core::CCharString validId =
        validity ? m_context.UsedDerivedId(attributes, nullptr, "is_target_valid") : Core::CCharString();
    if (!validId.IsEmpty()) {
        CParamInfo info;
        result &= m_context.DescribeDerivedParam(info, validId, attributes, "is_target_valid", 0, 1, 0, 0);
        // It changes only when the index does, and is edited while the index is.
        auto* valid = new TTargetValidWrapper<Selector>(
            selector, &Selector::IsTargetValid, index != nullptr ? &index->GetValueChangedEvent() : nullptr,
            index != nullptr ? static_cast<const Core::IConstCapture*>(index) : nullptr);
        valid->GetWritableInfo().CopyFrom(info);
        result &= m_context.GetModel()->ExposeConstParam(
            validId.GetCString(), static_cast<CParamForms::ConstObject*>(valid), &m_context.GetUsedNames(), 1);
    }
    return result;
}

// The only kind with both weak links and is_target_valid switched on.
bool CSkinModelSelectorElements::StartConstParamSelector(const Attributes& attributes)
{
    return StartSelector<CConstParamSelector, TIConstCaptureParam, CParamForms::ConstObject>(
        attributes, "param", "param_ids", true, true, &ISkinModel::ExposeConstParam);
}

// Its targets must offer the writable parameter interface. It shares the kind and list names with
// the read-only variant, so both log the same messages.
bool CSkinModelSelectorElements::StartParamSelector(const Attributes& attributes)
{
    return StartSelector<CParamSelector, TICaptureParam, CParamForms::Object>(attributes, "param", "param_ids", false,
                                                                              false, &ISkinModel::ExposeParam);
}

bool CSkinModelSelectorElements::StartConstStringSelector(const Attributes& attributes)
{
    return StartSelector<CConstStringSelector, TIConstCaptureString, CStringForms::ConstObject>(
        attributes, "string", "string_ids", false, false, &ISkinModel::ExposeConstString);
}

bool CSkinModelSelectorElements::StartStringSelector(const Attributes& attributes)
{
    return StartSelector<CStringSelector, TICaptureString, CStringForms::Object>(
        attributes, "string", "string_ids", false, false, &ISkinModel::ExposeString);
}

// Property selectors take their targets from object_ids, so an absent list is reported as "Cannot
// create property selector, object_ids field is empty."
bool CSkinModelSelectorElements::StartConstPropertySelector(const Attributes& attributes)
{
    return StartSelector<CConstCustomPropertySelector, TIConstCaptureCustomProperty, CCustomPropertyForms::ConstObject>(
        attributes, "property", "object_ids", false, false, &ISkinModel::ExposeConstCustomProperty);
}

bool CSkinModelSelectorElements::StartPropertySelector(const Attributes& attributes)
{
    return StartSelector<CCustomPropertySelector, TICaptureCustomProperty, CCustomPropertyForms::Object>(
        attributes, "property", "object_ids", false, false, &ISkinModel::ExposeCustomProperty);
}

} // namespace Tessik::AppEngine
