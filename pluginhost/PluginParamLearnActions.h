// Two skin actions that toggle a listening mode over the hosted plug-in's parameters: while it is on, an edit
// gesture on a hosted parameter (in the plug-in's own editor, say) is reported on the model thread. The learn
// action writes the plug-in's and the parameter's index into two skin parameters; the assign action adds the
// parameter to one entry of a parameter mapping table.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "plugin/PluginHolder.h"
#include "pluginhost/ParameterListener.h"
#include "skin/model/CustomAction.h"

#include <memory>
#include <vector>

namespace Tessik::AppEngine {
class CSkinModelFactory;
}

namespace Tessik::Audio::PluginHost {

// What both actions share: the toggle, the status parameter, the held plug-in and one listener per offered
// hosted parameter.
class CPluginParamTouchAction : public AppEngine::CBaseCustomAction
{
public:
    CPluginParamTouchAction(const CPluginParamTouchAction&) = delete;
    CPluginParamTouchAction& operator=(const CPluginParamTouchAction&) = delete;
    ~CPluginParamTouchAction() override;

    void Unbind() override;
    // Toggles the mode.
    void Execute() override;

    bool IsListening() const { return m_mode; }
    int GetPluginIndex() const { return m_pluginIndex; }
    // The hosted parameters watched, null where none is offered.
    int GetLearnerCount() const { return static_cast<int>(m_learners.size()); }
    bool HasLearner(int index) const { return m_learners[static_cast<std::size_t>(index)] != nullptr; }

protected:
    explicit CPluginParamTouchAction(const Containers::IConstNamedAttributes& attributes);

    // The lookups every binding starts with: invoker, plug-in property, index, the two capture actions.
    void BindCommon(AppEngine::IAppModelConnect& model);
    // Runs on the model thread for every reported gesture event.
    virtual void OnParameterTouched(int index) = 0;
    void ExecuteModelAction(const DataModel::Objects::IConstAction* action);

    Core::CCharString m_propertyId;
    Core::CCharString m_statusParamId;
    std::int32_t m_configuredIndex;
    std::int32_t m_pluginIndex;
    const DataModel::Objects::TIConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::TICaptureParam* m_status = nullptr;
    DataModel::Objects::IConstAction* m_beginCapture = nullptr;
    DataModel::Objects::IConstAction* m_endCapture = nullptr;

private:
    class CTouchListener;

    void OnPluginChanged();
    void StartListening();
    void StopListening();

    System::IThreadInvoker* m_invoker = nullptr;
    bool m_mode = false;
    IPluginRef* m_held = nullptr;
    std::vector<std::unique_ptr<CParameterListener>> m_learners;
    Core::TCommand<CPluginParamTouchAction> m_onPluginChanged{this, &CPluginParamTouchAction::OnPluginChanged};
};

class CLearnPluginParameterAction : public CPluginParamTouchAction
{
public:
    explicit CLearnPluginParameterAction(const Containers::IConstNamedAttributes& attributes);

    bool Bind(AppEngine::IAppModelConnect& model) override;
    void Unbind() override;

private:
    void OnParameterTouched(int index) override;

    Core::CCharString m_pluginIndexParamId;
    Core::CCharString m_paramIndexParamId;
    DataModel::Objects::TICaptureParam* m_pluginIndexParam = nullptr;
    DataModel::Objects::TICaptureParam* m_paramIndexParam = nullptr;
};

class CAssignPluginParametersAction : public CPluginParamTouchAction
{
public:
    // mappedIndex: the table entry to fill, 0 or more.
    CAssignPluginParametersAction(const Containers::IConstNamedAttributes& attributes, int mappedIndex);

    bool Bind(AppEngine::IAppModelConnect& model) override;
    void Unbind() override;

private:
    void OnParameterTouched(int index) override;

    Core::CCharString m_mappingPropertyId;
    std::int32_t m_mappedIndex;
    DataModel::Objects::TICaptureCustomProperty* m_mapping = nullptr;
};

class CLearnPluginParameterActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override { return new CLearnPluginParameterActionFactory(); }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

class CAssignPluginParametersActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override { return new CAssignPluginParametersActionFactory(); }
    // Null, with a message, unless "mapped_parameter_index" is wholly an integer of 0 or more.
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

void RegisterPluginParamLearnActionTypes(AppEngine::CSkinModelFactory& factory);

} // namespace Tessik::Audio::PluginHost
