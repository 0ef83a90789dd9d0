// The parameters of a hosted VST 3 plug-in's edit controller as data-model parameters. A parameter's value
// is the controller's plain value; positions 0..1 are its normalised values. The collection lists the
// writable parameters as the plug-in's inputs and the read-only ones as its outputs, and keeps the normalised
// values that the processor sends to the audio component, and the id lookups the component handler needs.
#pragma once

#include "core/CharString.h"
#include "core/EventProvider.h"
#include "core/MTEventProvider.h"
#include "datamodel/CaptureParam.h"
#include "plugin/AudioPlugin.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace Tessik::Audio::VST3Host {

class CVST3HostParamsAdapter;

class CVST3HostParamAdapter : public virtual DataModel::Objects::TICaptureParam
{
public:
    class CVST3PositionMapper : public virtual DataModel::Objects::IParamPositionMapper
    {
    public:
        explicit CVST3PositionMapper(const CVST3HostParamAdapter& param) : m_param(param) {}
        double ValueToPosition(double value) const override;
        double PositionToValue(double position) const override;
        IParamPositionMapper* Clone() const override { return new CVST3PositionMapper(m_param); }

    private:
        const CVST3HostParamAdapter& m_param;
    };

    class CVST3ParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                                  public virtual DataModel::Objects::IParamValueToText
    {
    public:
        explicit CVST3ParamInfoAdapter(const CVST3HostParamAdapter& param);
        const char* GetName() const override { return m_name.GetCString(); }
        const char* GetComment() const override { return m_comment.GetCString(); }
        const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return nullptr; }
        Core::IEventProvider& GetInfoChangedEvent() const override { return m_infoChanged; }
        int GetType() const override;
        const char* GetUnit() const override { return m_unit.GetCString(); }
        IParamValueToText* GetValueToText() const override { return const_cast<CVST3ParamInfoAdapter*>(this); }
        DataModel::Objects::IParamPositionMapper* GetPositionMapper() const override
        {
            return const_cast<CVST3PositionMapper*>(&m_mapper);
        }
        double GetMin() const override;
        double GetDefault() const override;
        double GetMax() const override;
        char* ValueToText(double value, char*& text) const override;
        bool TextToValue(const char* text, double* value) const override;
        IParamValueToText* Clone() const override { return new CVST3ParamInfoAdapter(m_param); }

        void SetTexts(Steinberg::Vst::ParameterInfo& info);

    private:
        const CVST3HostParamAdapter& m_param;
        Core::CCharString m_unit;
        Core::CCharString m_name;
        Core::CCharString m_comment;
        mutable Core::CEventProvider m_infoChanged;
        CVST3PositionMapper m_mapper;
    };

    CVST3HostParamAdapter(Steinberg::Vst::IEditController* controller, int index);
    CVST3HostParamAdapter(const CVST3HostParamAdapter&) = delete;
    CVST3HostParamAdapter& operator=(const CVST3HostParamAdapter&) = delete;

    double GetValue() const override;
    void SetValue(double plainValue) override;
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_captured.load() == 1; }
    void BeginCapture() override;
    void EndCapture() override;
    const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    char* GetValueAsText() const override;
    bool SetValueAsText(const char* text) override;

    // The processor's SetParameter: the value reaches the controller and the cache, without an event.
    void SetParameterDirect(double plainValue);
    // The plug-in's own output (a meter, a figure it reports): every write to it is refused.
    bool IsReadOnly() const;

    Steinberg::Vst::ParamID GetId() const { return m_record.id; }
    const Steinberg::Vst::ParameterInfo& GetRecord() const { return m_record; }

private:
    friend class CVST3HostParamsAdapter;

    // Fires the value-changed event unless this object is itself pushing a value into the controller.
    void NotifyUnlessSetting();
    void Detach();
    double ToPlain(double normalised) const;
    double ToNormalised(double plain) const;

    int m_index;
    Steinberg::Vst::ParameterInfo m_record{};
    Steinberg::Vst::IEditController* m_controller;
    mutable System::CMTEventProvider m_valueChanged;
    mutable System::CMTEventProvider m_beginCapture;
    mutable System::CMTEventProvider m_endCapture;
    std::atomic<int> m_captured{0};
    std::atomic<int> m_setting{0};
    CVST3ParamInfoAdapter m_info;
    std::atomic<double>* m_valueSlot;
};

class CVST3HostParamsAdapter : public virtual Plugin::IAudioProcessorParams
{
public:
    // A plug-in that reports more parameters than this is taken to have this many.
    static constexpr int kMaxParameters = 1 << 16;

    explicit CVST3HostParamsAdapter(Steinberg::Vst::IEditController* controller);
    ~CVST3HostParamsAdapter() override;
    CVST3HostParamsAdapter(const CVST3HostParamsAdapter&) = delete;
    CVST3HostParamsAdapter& operator=(const CVST3HostParamsAdapter&) = delete;

    // The inputs: the parameters up to the last automatable one, less the read-only ones and the
    // program-change parameter (programs are chosen through the presets).
    int GetCount() const override { return static_cast<int>(m_inputs.size()); }
    const DataModel::Objects::TICaptureParam& Get(int index) const override { return *m_elements[m_inputs[index]]; }
    DataModel::Objects::TICaptureParam& Get(int index) override { return GetInput(index); }
    CVST3HostParamAdapter& GetInput(int index) { return *m_elements[m_inputs[index]]; }
    // The outputs: every read-only parameter, in the controller's order.
    int GetOutputCount() const { return static_cast<int>(m_outputs.size()); }
    const DataModel::Objects::TICaptureParam& GetOutput(int index) const { return *m_elements[m_outputs[index]]; }

    // Every controller parameter, visible or not.
    int GetElementCount() const { return static_cast<int>(m_elements.size()); }
    CVST3HostParamAdapter& GetElement(int index) { return *m_elements[index]; }
    // Automatable parameters only; -1 for any other id.
    int IndexOfParamId(Steinberg::Vst::ParamID id) const;
    // Any parameter whose description was read; -1 otherwise.
    int IndexOfAnyParamId(Steinberg::Vst::ParamID id) const;
    Steinberg::Vst::ParamID GetParamId(int index) const;
    // The plug-in changed a parameter (its performEdit).
    void SetNormalizedFromPlugin(Steinberg::Vst::ParamID id, double normalizedValue);
    // The value the processor is to send for an element; read lock-free by the audio thread.
    double GetNormalized(int index) const { return m_normalised[index].load(std::memory_order_relaxed); }
    void ReleaseController();

private:
    std::unique_ptr<std::atomic<double>[]> m_normalised;
    std::vector<Steinberg::Vst::ParamID> m_ids;
    Steinberg::Vst::IEditController* m_controller = nullptr;
    std::map<Steinberg::Vst::ParamID, int> m_automatable;
    std::map<Steinberg::Vst::ParamID, int> m_all;
    // Element indexes of the inputs and of the outputs.
    std::vector<int> m_inputs;
    std::vector<int> m_outputs;
    std::vector<std::unique_ptr<CVST3HostParamAdapter>> m_elements;
};

} // namespace Tessik::Audio::VST3Host
