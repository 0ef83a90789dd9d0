// The plug-in's own data models as the plug-in core sees them: a private model per plug-in instance (saved
// with the plug-in state), a model shared by every instance of the process and a global model whose values
// persist between sessions. The skin side reads them (plugin-ui/AudioPluginModel.h); without it the plug-in
// has none.
#pragma once

#include "core/Enable.h"
#include "core/MTEventProvider.h"
#include "serialization/DataStream.h"

namespace Tessik::AppEngine {
class ISkinModel;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::Plugin {

class IPluginGUIConnections;

class IAudioPluginModel
{
public:
    // Null when there is no such model.
    virtual const AppEngine::ISkinModel* GetModel() const = 0;
    virtual AppEngine::ISkinModel* GetModel() = 0;
    virtual const AppEngine::ISkinModel* GetSharedModel() const = 0;
    virtual AppEngine::ISkinModel* GetSharedModel() = 0;
    virtual const AppEngine::ISkinModel* GetGlobalModel() const = 0;
    virtual AppEngine::ISkinModel* GetGlobalModel() = 0;
    // Raised on the thread on which a connected model reported its change (its second notification).
    virtual Core::IEventProvider& GetModelChangedEvent() = 0;
    virtual Core::IEventProvider& GetSecondaryEvent() = 0;
    virtual ~IAudioPluginModel() = default;
};

// What the plug-in internals own of their models. The skin side implements it (CAudioPluginModel); the
// deliverable hands its factory over in CAudioPluginFactoryInfo, so the plug-in core reads no skin itself.
class IAudioPluginModels : public virtual IAudioPluginModel,
                           public virtual Core::IEnable,
                           public virtual Serialization::ISerializable
{
public:
    // With connections: loads the global, the shared and the instance model, in this order; with null
    // unloads them in the reverse order.
    virtual void Connect(IPluginGUIConnections* connections) = 0;
    virtual void UnloadInstanceAndSharedModels() = 0;
};

// A plug-in without model files: no models, always enabled, nothing in the state.
class CNoAudioPluginModels : public virtual IAudioPluginModels
{
public:
    const AppEngine::ISkinModel* GetModel() const override { return nullptr; }
    AppEngine::ISkinModel* GetModel() override { return nullptr; }
    const AppEngine::ISkinModel* GetSharedModel() const override { return nullptr; }
    AppEngine::ISkinModel* GetSharedModel() override { return nullptr; }
    const AppEngine::ISkinModel* GetGlobalModel() const override { return nullptr; }
    AppEngine::ISkinModel* GetGlobalModel() override { return nullptr; }
    Core::IEventProvider& GetModelChangedEvent() override { return m_modelChangedEvent; }
    Core::IEventProvider& GetSecondaryEvent() override { return m_secondaryEvent; }
    bool IsEnabled() const override { return true; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enabledChangedEvent; }
    void Enable(bool) override {}
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    void Connect(IPluginGUIConnections*) override {}
    void UnloadInstanceAndSharedModels() override {}

private:
    System::CMTEventProvider m_modelChangedEvent;
    System::CMTEventProvider m_secondaryEvent;
    System::CMTEventProvider m_enabledChangedEvent;
};

} // namespace Tessik::Audio::Plugin
