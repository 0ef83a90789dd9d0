// The ".persistent_data" object of a persistent sub-skin: its value is the sub-skin's source and model state,
// built when asked for, and setting a value reloads the sub-skin from it (or only applies the state when the
// source is already the loaded one). A saved value is outside input (a preset a user was given): a source it
// names is used only when the skin could have named it itself.
#pragma once

#include "core/EventProvider.h"
#include "datamodel/Connect.h"
#include "datamodel/CustomPropertyInfo.h"
#include "skin/bindings/SubSkinPersistentData.h"
#include "skin/parser/SkinModel.h"

#include <string>
#include <vector>

namespace Tessik::AppEngine {

class CGUISubSkinLightWidget;

class CSubSkinPersistentWrapper : public virtual CCustomPropertyForms::Object, public virtual Core::IDisconnect
{
public:
    // The widget outlives the wrapper until Disconnect. Trusted: the sources the skin itself declared; folders:
    // where a restored file may lie (the skin's folder, the sub-skin's root). Refusals go to the log.
    CSubSkinPersistentWrapper(CGUISubSkinLightWidget& widget, std::vector<std::string> trustedSources,
                              std::vector<std::string> folders, Core::IMessageLog* log);
    CSubSkinPersistentWrapper(const CSubSkinPersistentWrapper&) = delete;
    CSubSkinPersistentWrapper& operator=(const CSubSkinPersistentWrapper&) = delete;
    ~CSubSkinPersistentWrapper() override;

    DataModel::Objects::CCustomPropertyInfo& GetWritableInfo() { return m_info; }

    const DataModel::Objects::IDynamicPropertyValue& GetValue() const override;
    void SetValue(const DataModel::Objects::IDynamicPropertyValue& value) override;
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_capturing; }
    void BeginCapture() override;
    void EndCapture() override;
    const DataModel::Objects::IConstCustomPropertyInfo& GetInfo() const override { return m_info; }
    // The value has no text form.
    char* GetValueAsText() const override;
    bool SetValueAsText(const char*) override { return false; }

    void Disconnect() override;

    // Whether a restored source may be loaded: a source the skin declared or now shows, or a file under one
    // of the folders (after "." and ".." are resolved).
    bool IsAcceptedSource(int kind, const char* source) const;

private:
    void OnSourceChanged() { m_valueChanged.Notify(); }
    void OnModelChanged();

    DataModel::Objects::CCustomPropertyInfo m_info;
    mutable Core::CEventProvider m_valueChanged;
    mutable Core::CEventProvider m_beginCapture;
    mutable Core::CEventProvider m_endCapture;
    bool m_capturing = false;
    CGUISubSkinLightWidget* m_widget;
    Core::TCommand<CSubSkinPersistentWrapper> m_sourceListener{this, &CSubSkinPersistentWrapper::OnSourceChanged};
    Core::TCommand<CSubSkinPersistentWrapper> m_innerListener{this, &CSubSkinPersistentWrapper::OnSourceChanged};
    Core::TCommand<CSubSkinPersistentWrapper> m_modelListener{this, &CSubSkinPersistentWrapper::OnModelChanged};
    mutable CSubSkinPersistentData m_cached;
    mutable bool m_dirty = true;
    bool m_applying = false;
    std::vector<std::string> m_trustedSources;
    std::vector<std::string> m_folders;
    Core::IMessageLog* m_log;
};

} // namespace Tessik::AppEngine
