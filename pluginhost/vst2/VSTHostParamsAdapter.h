// A hosted VST 2 plug-in's parameters as the data model's capture parameters: values are the plug-in's own
// normalised values, descriptions and texts come from the plug-in, and every change notification comes
// back through the host callback, whichever side started the change.
#pragma once

#include "core/CharString.h"
#include "core/Containers.h"
#include "core/MTEventProvider.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/LinearPositionMapper.h"
#include "platform/vst2/AEffect.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Tessik::Audio::VSTHost {

class CVSTHostParamAdapter : public virtual DataModel::Objects::TICaptureParam
{
public:
    // Description and converter of one parameter, from the plug-in's own texts.
    class CVSTParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                                 public virtual DataModel::Objects::IParamValueToText
    {
    public:
        explicit CVSTParamInfoAdapter(const CVSTHostParamAdapter* parameter) : m_parameter(parameter) {}
        CVSTParamInfoAdapter(const CVSTParamInfoAdapter& other);

        const char* GetName() const override { return m_name.GetCString(); }
        const char* GetComment() const override { return ""; }
        const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return nullptr; }
        Core::IEventProvider& GetInfoChangedEvent() const override { return m_infoChanged; }

        int GetType() const override { return 2; }
        const char* GetUnit() const override { return m_unit.GetCString(); }
        IParamValueToText* GetValueToText() const override { return const_cast<CVSTParamInfoAdapter*>(this); }
        DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override { return &m_mapper; }
        double GetMin() const override { return 0.0; }
        double GetDefault() const override { return 0.0; }
        double GetMax() const override { return 1.0; }

        char* ValueToText(double value, char*& text) const override;
        bool TextToValue(const char* text, double* value) const override;
        IParamValueToText* Clone() const override { return new CVSTParamInfoAdapter(*this); }

        void RefreshDescription();
        bool GetExtensions() const { return m_extensions; }
        void SetExtensions(bool on) { m_extensions = on; }
        bool IsPercentMode() const { return m_percentMode; }

    private:
        bool m_extensions = false;
        const CVSTHostParamAdapter* m_parameter;
        Core::CCharString m_unit;
        Core::CCharString m_name;
        mutable Core::CEventProvider m_infoChanged;
        mutable DataModel::Objects::CLinearPositionMapper m_mapper{2, 0.0, 1.0};
        bool m_percentMode = true;
    };

    CVSTHostParamAdapter() : m_info(this) {}
    CVSTHostParamAdapter(const CVSTHostParamAdapter&) = delete;
    CVSTHostParamAdapter& operator=(const CVSTHostParamAdapter&) = delete;

    void InitParameter(VST2::AEffect* effect, VST2::audioMasterCallback hostCallback, int index);

    double GetValue() const override;
    void SetValue(double value) override;
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_captured.load(std::memory_order_relaxed); }
    void BeginCapture() override;
    void EndCapture() override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    char* GetValueAsText() const override;
    bool SetValueAsText(const char* text) override;

    // Called by the host callback for the plug-in's automate, begin-edit and end-edit.
    void NotifyValueChanged() { m_valueChanged.Notify(); }
    void NotifyBeginCapture();
    void NotifyEndCapture();
    void SetCockosExtensions(bool on);
    // Audio thread: no comparison, no notification.
    void SetParameterDirect(double value);

    VST2::AEffect* GetEffect() const { return m_effect; }
    int GetIndex() const { return m_index; }
    const char* GetLabel() const { return m_label.GetCString(); }

private:
    int m_index = 0;
    VST2::AEffect* m_effect = nullptr;
    mutable System::CMTEventProvider m_valueChanged;
    mutable System::CMTEventProvider m_beginCapture;
    mutable System::CMTEventProvider m_endCapture;
    // Written from the plug-in's threads and the host's: relaxed is enough, it orders nothing.
    std::atomic<bool> m_captured{false};
    VST2::audioMasterCallback m_hostCallback = nullptr;
    CVSTParamInfoAdapter m_info;
    Core::CCharString m_label;
};

// All parameters of one plug-in; the count is the plug-in's at construction.
class CVSTHostParamsAdapter : public virtual Containers::IVector<DataModel::Objects::TICaptureParam>
{
public:
    CVSTHostParamsAdapter(VST2::AEffect* effect, VST2::audioMasterCallback hostCallback);

    int GetCount() const override { return static_cast<int>(m_params.size()); }
    const DataModel::Objects::TICaptureParam& Get(int index) const override { return *m_params[index]; }
    DataModel::Objects::TICaptureParam& Get(int index) override { return *m_params[index]; }
    // Null for an index out of range.
    CVSTHostParamAdapter* GetAdapter(int index) const
    {
        return index >= 0 && index < GetCount() ? m_params[static_cast<std::size_t>(index)].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<CVSTHostParamAdapter>> m_params;
};

} // namespace Tessik::Audio::VSTHost
