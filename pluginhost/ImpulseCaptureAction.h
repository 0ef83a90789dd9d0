// Records the impulse response of the plug-in a hosted-plug-in property holds, without touching the live
// plug-in: a copy of the value loads a second instance with the same state, which is rendered into the next
// IRCapture file of the documents folder and goes with the copy. The plug-in menu action embeds one.
#pragma once

#include "core/CharString.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/NamedObjectsFactory.h"
#include "skin/model/CustomAction.h"

#include <string>

namespace Tessik::Audio::PluginHost {

class CCapturePluginAsImpulseAction : public AppEngine::CBaseCustomAction
{
public:
    CCapturePluginAsImpulseAction() = default;
    CCapturePluginAsImpulseAction(const CCapturePluginAsImpulseAction&) = delete;
    CCapturePluginAsImpulseAction& operator=(const CCapturePluginAsImpulseAction&) = delete;

    // Set by the owning action before each bind.
    void SetIdentifiers(const char* propertyId, const char* sampleRateId, const char* blockSizeId);

    bool Bind(AppEngine::IAppModelConnect& model) override;
    void Unbind() override;
    // One capture; nothing is reported.
    void Execute() override;
    // The file the last capture wrote, empty when it wrote none.
    const std::string& GetLastCapture() const { return m_lastCapture; }

private:
    Core::CCharString m_propertyId;
    Core::CCharString m_sampleRateId{"dsp.sample_rate"};
    Core::CCharString m_blockSizeId{"dsp.max_block_size"};
    System::IThreadInvoker* m_invoker = nullptr;
    const DataModel::Objects::TIConstCaptureCustomProperty* m_property = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_sampleRate = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_blockSize = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_inputs = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_outputs = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_inputBusses = nullptr;
    const DataModel::Objects::TIConstCaptureParam* m_outputBusses = nullptr;
    Runtime::INamedObjectsFactory* m_global = nullptr;
    std::string m_lastCapture;
};

} // namespace Tessik::Audio::PluginHost
