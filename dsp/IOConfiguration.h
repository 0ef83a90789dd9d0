// A filter's audio connections: channel descriptions, buses, one input/output configuration, and the
// process description (the default configuration with its alternatives). All are copied as values.
#pragma once

#include "core/Collections.h"
#include "datamodel/ObjectInfo.h"

namespace Tessik::Audio::DSP {

// The role of a channel description; nothing beyond the object description.
class IInputInfo : public virtual DataModel::IConstObjectInfo
{};

class IOutputInfo : public virtual DataModel::IConstObjectInfo
{};

class IBusInfo : public virtual DataModel::IConstObjectInfo
{
public:
    virtual int GetFirstChannel() const = 0;
    virtual int GetChannelCount() const = 0;
};

class IIOConfiguration : public virtual DataModel::IConstObjectInfo
{
public:
    virtual const Containers::IConstVector<IInputInfo>& GetInputs() const = 0;
    virtual const Containers::IConstVector<IOutputInfo>& GetOutputs() const = 0;
    virtual const Containers::IConstVector<IBusInfo>& GetInputBuses() const = 0;
    virtual const Containers::IConstVector<IBusInfo>& GetOutputBuses() const = 0;
};

class IProcessInfo : public virtual IIOConfiguration
{
public:
    // The alternatives; the process description itself is the default configuration.
    virtual const Containers::IConstVector<IIOConfiguration>& GetIOConfigurations() const = 0;
    virtual int GetPreferredIndex() const = 0;
};

class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo
{
public:
    explicit CInputInfo(const char* name = "In") : CObjectInfo(name) {}
};

class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
    explicit COutputInfo(const char* name = "Out") : CObjectInfo(name) {}
};

class CBusInfo : public DataModel::CObjectInfo, public virtual IBusInfo
{
public:
    explicit CBusInfo(int channelCount = 0, const char* name = "", int firstChannel = 0)
        : CObjectInfo(name), m_firstChannel(firstChannel), m_channelCount(channelCount)
    {
    }
    CBusInfo(const CBusInfo& other) = default;
    CBusInfo& operator=(const CBusInfo& other)
    {
        CopyFrom(other);
        return *this;
    }

    int GetFirstChannel() const override { return m_firstChannel; }
    int GetChannelCount() const override { return m_channelCount; }

    void SetFirstChannel(int firstChannel) { m_firstChannel = firstChannel; }
    void SetChannelCount(int channelCount) { m_channelCount = channelCount; }

    using CObjectInfo::CopyFrom;
    void CopyFrom(const IBusInfo& other);

private:
    int m_firstChannel;
    int m_channelCount;
};

using CInputInfos = CoreUtilities::TDynamicCollection<CInputInfo, IInputInfo, Containers::IConstVector<IInputInfo>>;
using COutputInfos = CoreUtilities::TDynamicCollection<COutputInfo, IOutputInfo, Containers::IConstVector<IOutputInfo>>;
using CBusInfos = CoreUtilities::TDynamicCollection<CBusInfo, IBusInfo, Containers::IConstVector<IBusInfo>>;

class CIOConfiguration : public DataModel::CObjectInfo, public virtual IIOConfiguration
{
public:
    // A bus "Input" (and "Output") covers all channels when there are any. Null descriptions leave the
    // default channel names.
    CIOConfiguration(int inputCount = 0, int outputCount = 0, const char* name = nullptr,
                     const CInputInfo* inputs = nullptr, const COutputInfo* outputs = nullptr);
    CIOConfiguration(const CIOConfiguration& other) = default;
    CIOConfiguration& operator=(const CIOConfiguration& other) = default;

    const Containers::IConstVector<IInputInfo>& GetInputs() const override { return m_inputs; }
    const Containers::IConstVector<IOutputInfo>& GetOutputs() const override { return m_outputs; }
    const Containers::IConstVector<IBusInfo>& GetInputBuses() const override { return m_inputBuses; }
    const Containers::IConstVector<IBusInfo>& GetOutputBuses() const override { return m_outputBuses; }

    CInputInfos& GetInputsCollection() { return m_inputs; }
    COutputInfos& GetOutputsCollection() { return m_outputs; }
    CBusInfos& GetInputBusesCollection() { return m_inputBuses; }
    CBusInfos& GetOutputBusesCollection() { return m_outputBuses; }

private:
    CInputInfos m_inputs;
    COutputInfos m_outputs;
    CBusInfos m_inputBuses;
    CBusInfos m_outputBuses;
};

using CIOConfigurations =
    CoreUtilities::TDynamicCollection<CIOConfiguration, IIOConfiguration, Containers::IConstVector<IIOConfiguration>>;

class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo
{
public:
    CProcessInfo();
    // The default configuration is named "Main".
    CProcessInfo(int inputCount, int outputCount, const CInputInfo* inputs = nullptr,
                 const COutputInfo* outputs = nullptr);
    CProcessInfo(const CProcessInfo& other) = default;
    CProcessInfo& operator=(const CProcessInfo& other) = default;

    const Containers::IConstVector<IIOConfiguration>& GetIOConfigurations() const override { return m_configurations; }
    int GetPreferredIndex() const override { return m_preferredIndex; }

    CIOConfigurations& GetIOConfigurationsCollection() { return m_configurations; }
    void SetPreferredIndex(int index) { m_preferredIndex = index; }

    // The default configuration takes as many inputs and outputs as the widest alternative.
    void SizeChannelsFromConfigurations();
    // The default configuration takes the input buses of the alternative with the most input buses (then
    // the most inputs), and the output buses likewise.
    void SelectBusesFromConfigurations();

private:
    CIOConfigurations m_configurations;
    int m_preferredIndex = -1;
};

} // namespace Tessik::Audio::DSP
