// Four skin actions over the plug-in of a hosted-plug-in property that need no plug-in menu: loading a
// preset file into a hosted plug-in that has a presets manager (the plug-in's own core), listing the hosted
// parameters' names in a string, and converting between a skin parameter that stands for one hosted
// parameter's position and that parameter's own text.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "plugin/PluginHolder.h"
#include "skin/model/CustomAction.h"

#include <memory>

namespace Tessik::AppEngine {
class CSkinModelFactory;
}

namespace Tessik::Audio::PluginHost {

// The plug-in of the property's value; null unless it is a hosted-plug-in value with a plug-in loaded.
Plugin::IAudioPlugin* LoadedPlugin(const DataModel::Objects::TIConstCaptureCustomProperty* property);

class CLoadPluginPresetAction : public AppEngine::CBaseCustomAction
{
public:
    explicit CLoadPluginPresetAction(const Containers::IConstNamedAttributes& attributes);
    CLoadPluginPresetAction(const CLoadPluginPresetAction&) = delete;
    CLoadPluginPresetAction& operator=(const CLoadPluginPresetAction&) = delete;
    ~CLoadPluginPresetAction() override;

    bool Bind(AppEngine::IAppModelConnect& model) override;
    void Unbind() override;
    void Execute() override;

private:
    void OnPluginChanged();
    void OnPresetsChanged();
    void UpdatePresetPath();
    void ReleaseHeldPlugin();
    Plugin::IPresetsManager* HeldPresetsManager() const;

    Core::CCharString m_propertyId;
    Core::CCharString m_pathStringId;
    bool m_syncPath;
    System::IThreadInvoker* m_invoker = nullptr;
    const DataModel::Objects::TIConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::TICaptureString* m_string = nullptr;
    IPluginRef* m_held = nullptr;
    Core::TCommand<CLoadPluginPresetAction> m_onPluginChanged{this, &CLoadPluginPresetAction::OnPluginChanged};
    Core::TCommand<CLoadPluginPresetAction> m_onPresetsChanged{this, &CLoadPluginPresetAction::OnPresetsChanged};
    // What a posted path update reaches: cleared with the action, so that an update still queued when the
    // action goes does nothing.
    std::shared_ptr<CLoadPluginPresetAction*> m_self;
};

class CListPluginParametersAction : public AppEngine::CBaseCustomAction
{
public:
    explicit CListPluginParametersAction(const Containers::IConstNamedAttributes& attributes);
    CListPluginParametersAction(const CListPluginParametersAction&) = delete;
    CListPluginParametersAction& operator=(const CListPluginParametersAction&) = delete;

    bool Bind(AppEngine::IAppModelConnect& model) override;
    void Unbind() override;
    void Execute() override;

private:
    void OnPluginChanged();

    Core::CCharString m_propertyId;
    Core::CCharString m_listStringId;
    bool m_sync;
    const DataModel::Objects::TIConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::TICaptureString* m_string = nullptr;
    Core::TCommand<CListPluginParametersAction> m_onPluginChanged{this, &CListPluginParametersAction::OnPluginChanged};
};

// What the two conversion actions share: the four objects, the rounded index and the text of the hosted
// value at the position parameter's position.
class CPluginParameterTextAction : public AppEngine::CBaseCustomAction
{
public:
    bool Bind(AppEngine::IAppModelConnect& model) override;
    void Unbind() override;

protected:
    explicit CPluginParameterTextAction(const Containers::IConstNamedAttributes& attributes);
    CPluginParameterTextAction(const CPluginParameterTextAction&) = delete;
    CPluginParameterTextAction& operator=(const CPluginParameterTextAction&) = delete;

    // The position parameter, looked up read-only or writable.
    virtual const DataModel::Objects::TIConstCaptureParam* BindPosition(AppEngine::IAppModelConnect& model) = 0;
    virtual void UnbindPosition() = 0;
    // Listens to the objects named; the base has added the property, the index and the string already.
    virtual void Connect() {}
    virtual void Disconnect() {}

    void Refresh();
    bool AllBound() const;
    // The hosted parameter the index parameter names, or null.
    const DataModel::Objects::TICaptureParam* Addressed(Plugin::IAudioPlugin& plugin) const;
    // The hosted parameter's text, a space and its unit, at the position parameter's position; false with
    // no text.
    bool HostedText(const DataModel::Objects::TICaptureParam& hosted, Core::CCharString& text) const;

    Core::CCharString m_propertyId;
    Core::CCharString m_indexParamId;
    Core::CCharString m_positionParamId;
    Core::CCharString m_valueStringId;
    bool m_sync;
    bool m_busy = false;
    const DataModel::Objects::TIConstCaptureCustomProperty* m_property = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_index = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_position = nullptr;
    DataModel::Objects::TICaptureString* m_string = nullptr;
    Core::TCommand<CPluginParameterTextAction> m_refresh{this, &CPluginParameterTextAction::Refresh};
};

class CPluginParameterStringToValueAction : public CPluginParameterTextAction
{
public:
    explicit CPluginParameterStringToValueAction(const Containers::IConstNamedAttributes& attributes)
        : CPluginParameterTextAction(attributes)
    {
    }
    void Execute() override;

private:
    const DataModel::Objects::TIConstCaptureParam* BindPosition(AppEngine::IAppModelConnect& model) override;
    void UnbindPosition() override { m_writablePosition = nullptr; }
    void Connect() override;
    void Disconnect() override;
    void BeginPositionCapture();
    void EndPositionCapture();

    DataModel::Objects::TICaptureParam* m_writablePosition = nullptr;
    Core::TCommand<CPluginParameterStringToValueAction> m_beginCapture{
        this, &CPluginParameterStringToValueAction::BeginPositionCapture};
    Core::TCommand<CPluginParameterStringToValueAction> m_endCapture{
        this, &CPluginParameterStringToValueAction::EndPositionCapture};
};

class CPluginParameterValueToStringAction : public CPluginParameterTextAction
{
public:
    explicit CPluginParameterValueToStringAction(const Containers::IConstNamedAttributes& attributes)
        : CPluginParameterTextAction(attributes)
    {
    }
    void Execute() override;

private:
    const DataModel::Objects::TIConstCaptureParam* BindPosition(AppEngine::IAppModelConnect& model) override;
    void UnbindPosition() override {}
    void Connect() override;
    void Disconnect() override;
};

// One stateless factory per action type.
template <class TAction>
class TPluginActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override { return new TPluginActionFactory(); }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new TAction(attributes);
    }
};

using CLoadPluginPresetActionFactory = TPluginActionFactory<CLoadPluginPresetAction>;
using CListPluginParametersActionFactory = TPluginActionFactory<CListPluginParametersAction>;
using CPluginParameterStringToValueActionFactory = TPluginActionFactory<CPluginParameterStringToValueAction>;
using CPluginParameterValueToStringActionFactory = TPluginActionFactory<CPluginParameterValueToStringAction>;

// Registers the four types under their skin type names as built-in types of the factory.
void RegisterPluginPresetActionTypes(AppEngine::CSkinModelFactory& factory);

} // namespace Tessik::Audio::PluginHost
