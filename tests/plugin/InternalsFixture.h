// Plug-in internals over a small test filter (two parameters from 0 to 10, a string, a curve and a custom
// property), with host parameters of our own and preset folders in a temporary tree.
#pragma once

#include "../core/TempTree.h"
#include "../datamodel/FakePropertyValue.h"
#include "../dsp/TestFilter.h"
#include "math/Constants.h"
#include "plugin/AudioPluginInternals.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace StateTesting {

namespace Plugin = Tessik::Audio::Plugin;
using Tessik::DataModel::Objects::CMTCaptureParam;
using Tessik::DataModel::Objects::CParamInfo;
using Tessik::DataModel::Objects::TICaptureParam;
using Tessik::Tests::CFakePropertyValue;

// Only the two preset folders are known.
class CTestPaths : public Plugin::IAudioPluginDataPath
{
public:
    // The strings are kept as members because the getters return pointers into them. Such a
    // pointer holds good only while this object lives and the string is unchanged.
    CTestPaths(std::string factory, std::string user) : m_factory(std::move(factory)), m_user(std::move(user)) {}
    const char* GetModelFilePath() const override { return model.c_str(); }
    const char* GetSharedModelFilePath() const override { return ""; }
    const char* GetGlobalModelFilePath() const override { return ""; }
    const char* GetManualFilePath() const override { return ""; }
    const char* GetAboutFilePath() const override { return ""; }
    const char* GetDefaultSkinFilePath() const override { return ""; }
    const char* GetDataFolder() const override { return ""; }
    const char* GetFactoryPresetsFolder() const override { return m_factory.c_str(); }
    const char* GetSkinsFolder() const override { return ""; }
    const char* GetLegalFolder() const override { return ""; }
    const char* GetGlobalSettingsFilePath() const override { return ""; }
    const char* GetSettingsFolder() const override { return ""; }
    const char* GetUserDataFolder() const override { return ""; }
    const char* GetUserPresetsFolder() const override { return m_user.c_str(); }
    const char* GetUserSkinsFolder() const override { return ""; }
    const char* GetPackageKey() const override { return ""; }

    // Empty: no instance model.
    std::string model;

private:
    std::string m_factory;
    std::string m_user;
};

class CTestStaticSettings : public Plugin::IStaticSettings
{
public:
    // m_settings is built with the address of m_paths, so m_paths has to stay declared, and thus
    // constructed, first.
    CTestStaticSettings(const std::string& factory, const std::string& user)
        : m_paths(factory, user), m_settings(&m_paths)
    {
    }
    void InitializeOnce(const Plugin::IConstParamsInfoVector& inputs,
                        const Plugin::IConstParamsInfoVector& outputs) override
    {
        m_settings.SetParameterDescriptions(inputs, outputs);
    }
    Plugin::IAudioPluginDefaultSettings& GetDefaultSettings() override { return m_settings; }
    const Plugin::IAudioPluginDataPath& GetDataPaths() override { return m_paths; }
    // Gives tests write access to the paths, for example to set the model path before an instance
    // is built.
    CTestPaths& Paths() { return m_paths; }

private:
    CTestPaths m_paths;
    Plugin::CAudioPluginDefaultSettings m_settings;
};

using CHostParams = Tessik::CoreUtilities::TDynamicCollection<CMTCaptureParam, TICaptureParam, Plugin::IHostParams,
                                                              Tessik::Core::TNCDynamicVector<CMTCaptureParam>>;

// One plug-in instance: internals and host parameters. Several can share the folders.
class CInstance
{
public:
    // Builds a ready instance in a fixed order: fill the filter, create the internals from it,
    // make the host parameters from the descriptions, connect them, then load the default preset.
    // Loading comes last so that the host parameters are already connected when the preset is
    // applied.
    explicit CInstance(Plugin::IStaticSettings& settings, int defaultPresetRule = 2,
                       Plugin::ModelsFactory createModels = nullptr)
    {
        auto* filter = new TestDSP::CTestFilter({}, 1, 1);
        // The list is sized before its elements are filled. Gain starts at 1 and Range at 2, so
        // the two can be told apart by their defaults.
        filter->GetInputParams().Resize(2);
        filter->GetInputParams().GetElement(0).AssignParam(CParamInfo(2, 0.0, 10.0, 1.0, "Gain"));
        filter->GetInputParams().GetElement(1).AssignParam(CParamInfo(2, 0.0, 10.0, 2.0, "Range"));
        filter->GetInputStrings().GetElement(0).SetDefault("default text");
        filter->GetInputCustomProperties().Resize(1);
        Plugin::CAudioPluginFactoryInfo info;
        info.filter = filter;
        info.options.defaultPresetRule = defaultPresetRule;
        info.createModels = createModels;
        internals = std::make_unique<Plugin::CAudioPluginInternalsBase>(info, &settings, "VST");
        const auto& descriptions = internals->GetDescription().GetInputParamsInfo();
        // The count comes from the description the internals publish and not from the filter, so
        // that the host side matches the internals index by index.
        params = std::make_unique<CHostParams>(descriptions.GetCount());
        for (int k = 0; k < descriptions.GetCount(); ++k) {
            // The description goes in before the value, so that the default is set on a parameter
            // that already has its range.
            params->GetElement(k).GetWritableInfo().CopyFrom(descriptions.Get(k));
            params->GetElement(k).SetValue(descriptions.Get(k).GetDefault());
        }
        internals->ConnectHostAdapter(params.get(), nullptr, nullptr, nullptr);
        internals->GetPresets().LoadDefaultPreset();
    }
    // Shutdown runs while params, which the internals were given as a raw pointer, still exists.
    // The members are destroyed afterwards, params before internals.
    ~CInstance() { internals->Shutdown(); }

    double Param(int k) const { return params->GetElement(k).GetValue(); }
    void SetParam(int k, double value) { params->GetElement(k).SetValue(value); }
    std::string Text() const
    {
        // CreateValue hands over a new array; the owner frees it once the returned string has been
        // copied from it.
        std::unique_ptr<char[]> value(internals->GetHandOver().GetStrings().GetFactory(0).CreateValue());
        return value.get();
    }
    int Property() const
    {
        std::unique_ptr<Tessik::DataModel::Objects::IDynamicPropertyValue> value(
            internals->GetHandOver().GetCustomProperties().GetFactory(0).CreateValue());
        // The value is owned through its base type and cast only for a look at the number. The
        // result is -1 both for no value and for a value of another type.
        auto* fake = dynamic_cast<CFakePropertyValue*>(value.get());
        return fake != nullptr ? fake->number : -1;
    }
    double Curve() const
    {
        // The curve is reduced to one number, its value at 0, which is easy to compare; -1 means
        // that there is no curve.
        std::unique_ptr<Tessik::Math::IFunction> value(
            internals->GetHandOver().GetCurves().GetFactory(0).CreateValue());
        return value != nullptr ? (*value)(0.0) : -1.0;
    }
    // The temporary owner lives until the returned string has been built from the array, and then
    // frees it.
    std::string Name() const { return std::unique_ptr<char[]>(internals->GetPresets().GetCurrentPresetName()).get(); }
    std::string Path() const
    {
        return std::unique_ptr<char[]>(internals->GetPresets().GetCurrentPresetFilePath()).get();
    }

    // The chunk a host stores: the "Preset" document as text (context attributes of the caller's choice).
    std::string Save(const char* context = nullptr) const
    {
        // Declared before the document so that it is destroyed after it, since the document is
        // given its address.
        Tessik::Containers::CNamedAttributes attributes;
        Tessik::Serialization::CXmlDataObject document("Preset", 0);
        if (context != nullptr) {
            attributes.SetValue("ApplicativeContext", context);
            document.SetAttributes(&attributes);
        }
        // The ASSERT macros need a function that returns void, so a failure here is recorded and
        // the code goes on.
        EXPECT_TRUE(internals->Serialize(document));
        char* text = nullptr;
        // The array that ToString hands over is copied into the result and then has to be deleted
        // here.
        EXPECT_TRUE(document.ToString(text));
        std::string result(text);
        delete[] text;
        return result;
    }
    // Returns false both for text that does not parse and for a document that the internals
    // refuse. In the first case the internals are not touched at all.
    bool Restore(const std::string& chunk, const char* context = nullptr, bool hostLocked = false)
    {
        Tessik::Containers::CNamedAttributes attributes;
        Tessik::Serialization::CXmlDataObject document("Preset", 0);
        if (context != nullptr)
            attributes.SetValue("ApplicativeContext", context);
        if (hostLocked)
            attributes.SetValue("host_controller_locked", "true");
        // Unlike Save, this attaches the attributes even when none has been set.
        document.SetAttributes(&attributes);
        if (!document.Parse(chunk.c_str(), static_cast<int>(chunk.size())))
            return false;
        return internals->DeSerialize(document);
    }

    std::unique_ptr<Plugin::CAudioPluginInternalsBase> internals;
    std::unique_ptr<CHostParams> params;
};

// A temporary factory folder and user folder.
class CPresetFolders
{
public:
    // Relies on the order of the members below: tree comes first, made then creates the two
    // folders, and only after that is settings built with their paths.
    CPresetFolders() : settings(Factory(), User()) {}
    std::string Factory() const { return tree.Path("factory/"); }
    std::string User() const { return tree.Path("user/"); }
    void Folder(const std::string& relative) const { tree.Folder(relative); }
    // A preset file with the given gain.
    void Preset(const std::string& relative, double gain = 5.0) const
    {
        // The stream creates no folders, so the one in the path must exist. As a temporary it is
        // closed at the end of the statement, which leaves a complete file on return. The gain
        // goes in as p1 of three values: 5.0 is written as p1="5", and the other two values are
        // left out.
        std::ofstream(tree.Path(relative))
            << "<Preset version=\"4\"><inputParams count=\"3\" p1=\"" << gain << "\"/></Preset>";
    }

    // Three factory presets; the user folder holds A/x, B/y and z directly: banks 1, 2 and 3.
    void MakeBanks() const
    {
        for (const char* name : {"One", "Three", "Two"})
            Preset(std::string("factory/") + name + ".preset");
        // The folders have to be there before their presets are written. Gains 1, 2 and 3 tell the
        // user presets apart, while the factory ones share the default of 5.
        Folder("user/A");
        Folder("user/B");
        Preset("user/A/x.preset", 1.0);
        Preset("user/B/y.preset", 2.0);
        Preset("user/z.preset", 3.0);
    }

    TempTree tree;
    // Serves only to run Make between the construction of tree and that of settings; moving this
    // member would break that order.
    bool made = Make();
    CTestStaticSettings settings;

private:
    // Returns a value just so that it can initialize a member.
    bool Make() const
    {
        tree.Folder("factory");
        tree.Folder("user");
        return true;
    }
};

} // namespace StateTesting
