// Connecting a custom-property value to its context: each part only when it is given and the value answers
// to its interface, in the fixed order metadata, preferences, sample rate, audio initialisation.
#include "plugin/CustomPropertyConnection.h"

#include "core/CStringUtils.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/proxies/SharedMetadata.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Tessik;
using namespace Tessik::Audio::PluginHost;

// Logs each connection as a letter: m metadata, p preferences, s sample rate, i initialisation.
class CLoggingValue : public virtual Runtime::IDynamicObject,
                      public virtual IMetadataConnect,
                      public virtual IPreferencesConnect,
                      public virtual ISampleRateOption,
                      public virtual IAudioInit
{
public:
    // Each cast goes to the requested interface before the pointer becomes void*. The bases lie at
    // different addresses in the object, so returning plain this would give callers a pointer they
    // would misread.
    void* GetInterface(const char* id) override
    {
        if (Core::StrEquals(id, IMetadataConnect::InterfaceId))
            return static_cast<IMetadataConnect*>(this);
        if (Core::StrEquals(id, IPreferencesConnect::InterfaceId))
            return static_cast<IPreferencesConnect*>(this);
        if (Core::StrEquals(id, ISampleRateOption::InterfaceId))
            return static_cast<ISampleRateOption*>(this);
        if (Core::StrEquals(id, IAudioInit::InterfaceId))
            return static_cast<IAudioInit*>(this);
        return nullptr;
    }
    const void* GetInterface(const char* id) const override
    {
        // Shares the lookup above. Casting const away is harmless here because the lookup changes
        // nothing.
        return const_cast<CLoggingValue*>(this)->GetInterface(id);
    }
    void Connect(const Runtime::IClonableNamedObjectsFactory&) override { log += 'm'; }
    void Connect(const Runtime::INamedObjectsFactory&) override { log += 'p'; }
    void Disconnect() override {}
    void SetSampleRate(double rate) override
    {
        log += 's';
        // Kept so that GetSampleRate reports the new rate afterwards, as a real option would.
        sampleRate = rate;
    }
    double GetSampleRate() const override { return sampleRate; }
    void Init(const AudioInitInfo& info) override
    {
        log += 'i';
        setup = info;
    }

    std::string log;
    // This starting rate decides whether an 's' is logged: a setup at 44100 matches it and causes
    // no call, one at 48000 does.
    double sampleRate = 44100.0;
    AudioInitInfo setup;
};

// Answers to no interface at all, so every part of a connection has to be skipped for it.
class CNothingValue : public virtual Runtime::IDynamicObject
{
public:
    void* GetInterface(const char*) override { return nullptr; }
    const void* GetInterface(const char*) const override { return nullptr; }
};

TEST(CustomPropertyConnectionTest, EachPartOnlyWhenGivenAndInOrder)
{
    // Serves in two roles below: as the metadata inside a description and, through its factory
    // interface, as the preferences.
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddParam("any", DataModel::Objects::CParamInfo(2, 0.0, 1.0, 0.0, "any"));
    const DataModel::CObjectInfo withMetadata("p", nullptr, &metadata);
    const DataModel::CObjectInfo without("p");
    AudioInitInfo other;
    other.sampleRate = 48000.0;
    other.maxBlockSize = 512;
    other.inputChannels = 2;
    AudioInitInfo same;
    same.sampleRate = 44100.0;
    struct Case
    {
        const DataModel::IConstObjectInfo* description;
        const Runtime::INamedObjectsFactory* preferences;
        const AudioInitInfo* setup;
        const char* log;
    };
    // The first row gives everything and the rate changes from 44100 to 48000, hence all four
    // letters. The second has a description without metadata and loses the 'm'. In the last row
    // the rate already matches, so initialisation is the sole call.
    const Case cases[] = {
        {&withMetadata, &metadata, &other, "mpsi"},
        {&without, &metadata, &other, "psi"},
        {nullptr, nullptr, &other, "si"},
        {&withMetadata, nullptr, nullptr, "m"},
        {nullptr, nullptr, &same, "i"},
    };
    for (const Case& c : cases) {
        // A fresh value per row, because both the log and the sample rate would otherwise carry
        // over into the next case.
        CLoggingValue value;
        ConnectPropertyValue(value, c.description, c.preferences, c.setup);
        EXPECT_EQ(value.log, c.log);
        if (c.setup != nullptr) {
            // The whole setup must arrive in Init, not just the rate. Without a setup there is
            // nothing to compare.
            EXPECT_EQ(value.setup, *c.setup) << c.log;
        }
    }
    CNothingValue nothing;
    // Has no expectation: the test passes if the call copes with null from every interface query.
    ConnectPropertyValue(nothing, &withMetadata, &metadata, &other);
}

} // namespace
