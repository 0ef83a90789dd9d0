// The VST 3 value with the real compressor bundle: saved layout, restore, a missing module and its
// relocation, creation by class identifier.
#include "pluginhost/vst/VST3PluginPropertyValue.h"

#include "core/ObjectsFactory.h"
#include "platform/kernel/FileSystem.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Tessik;
using namespace Tessik::Audio::VST3Host;

namespace {

// The fixture skips every test when this directory is absent, including those that never load a
// module.
const std::string kCompBundle = "/usr/lib/vst3/ZamComp.vst3";
// Index into the processor's parameter list, so it holds only while the bundle publishes its
// parameters in this order.
constexpr int kMakeupParam = 5;

// Takes the identifier from the first class the bundle lists, so the tests carry no hard-coded
// one. A bundle that lists no class gives a default-constructed FUID.
Steinberg::FUID CompClass()
{
    CVST3PluginAdapter::CVST3ShellIterator it(kCompBundle.c_str());
    it.GoToFirst();
    return it.IsEnd() ? Steinberg::FUID() : Steinberg::FUID::fromTUID(it.GetClassId());
}

// Copies the text out before freeing it, since ReadString hands over an array the caller must
// release with delete[]. A missing key gives "<missing>", which makes a comparison fail with a
// readable value instead of reading through a null pointer.
std::string Read(Serialization::CMemDataObject& stream, const char* name)
{
    char* text = nullptr;
    if (!stream.ReadString(name, text))
        return "<missing>";
    std::string result = text;
    delete[] text;
    return result;
}

// Gives each test an empty plug-ins folder of its own, so a search for a moved module sees only
// what the test put there.
class VST3PluginPropertyValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Platform::IsDirectory(kCompBundle.c_str()))
            GTEST_SKIP() << "no " << kCompBundle;
        // The process identifier keeps test programs that run at the same time out of each other's
        // folder.
        m_folder = std::filesystem::temp_directory_path() / ("tessik-vst3-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder / "sub");
        // The setting is static and reaches values created anywhere in the process. The path
        // member outlives it, because TearDown clears the setting before the fixture is destroyed.
        CVST3PluginPropertyValue::SetPluginsFolderForTests(m_folder.c_str());
    }
    void TearDown() override
    {
        // Cleared before the folder goes, so that no later test searches a directory that has been
        // removed.
        CVST3PluginPropertyValue::SetPluginsFolderForTests(nullptr);
        std::error_code ignored;
        // GoogleTest runs TearDown after a skipped SetUp too; the path is then empty and there is
        // nothing to remove. The error code keeps a failed clean-up from throwing.
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path m_folder;
};

} // namespace

TEST_F(VST3PluginPropertyValueTest, ClassIdTextIsThirtyTwoHexDigits)
{
    // The four words are written in order, eight digits each with leading zeros kept: 0x01234567
    // gives "01234567" and 0x00112233 gives "00112233".
    const Steinberg::FUID id(0x01234567, 0x89ABCDEF, 0x00112233, 0x44556677);
    EXPECT_STREQ(ClassIdToText(id).GetCString(), "0123456789ABCDEF0011223344556677");
    Steinberg::FUID back;
    EXPECT_TRUE(ClassIdFromText("0123456789ABCDEF0011223344556677", back));
    EXPECT_EQ(back, id);
    // Too short, one digit too long (33), the right length with a character that is not
    // hexadecimal, and empty.
    for (const char* bad : {"0123", "0123456789ABCDEF00112233445566778", "0123456789ABCDEF001122334455667Z", ""})
        EXPECT_FALSE(ClassIdFromText(bad, back)) << bad;
    // A rejected text must leave the output alone: after four failures it still holds the
    // identifier parsed above.
    EXPECT_EQ(back, id);
}

TEST_F(VST3PluginPropertyValueTest, SavedValueRestoresThePluginAndItsState)
{
    CVST3PluginPropertyValue value;
    ASSERT_TRUE(value.Load(kCompBundle.c_str(), CompClass()));
    Audio::PluginHost::AudioInitInfo host;
    host.sampleRate = 48000;
    host.maxBlockSize = 256;
    host.inputChannels = 1;
    host.outputChannels = 1;
    value.Init(host);
    // Moves a parameter before saving, so that the comparison after the restore does not rest on a
    // freshly loaded plug-in alone.
    value.GetPlugin()->GetAudioProcessor()->GetParameters()->Get(kMakeupParam).SetValue(6.0);
    // Outside the plug-ins folder the path stays absolute, without its extension.
    Serialization::CMemDataObject saved;
    ASSERT_TRUE(value.Serialize(saved));
    EXPECT_EQ(Read(saved, "type"), "vst3");
    EXPECT_EQ(Read(saved, "path"), "/usr/lib/vst3/ZamComp");
    EXPECT_EQ(Read(saved, "pluginID"), ClassIdToText(CompClass()).GetCString());
    EXPECT_EQ(Read(saved, "pluginName"), "ZamComp");
    // The plug-in's own state lies under a key made of "plugin" and the 32 digits of its class.
    EXPECT_TRUE(saved.HasValue((std::string("plugin") + ClassIdToText(CompClass()).GetCString()).c_str()));

    CVST3PluginPropertyValue restored;
    // No Init is called on this value: restoring alone has to load the module.
    ASSERT_TRUE(restored.DeSerialize(saved));
    ASSERT_NE(restored.GetPlugin(), nullptr);
    // The record holds the path without ".vst3"; restoring puts the extension back.
    EXPECT_STREQ(restored.GetPath(), kCompBundle.c_str());
    EXPECT_TRUE(restored.Equals(value));
    // The editor's scaling flag counts in the comparison, and changing it must not unload the
    // plug-in.
    restored.SetAutoScaleEditor(true);
    EXPECT_FALSE(restored.Equals(value));
    EXPECT_NE(restored.GetPlugin(), nullptr);

    // Restoring the same path and class loads nothing new.
    Audio::Plugin::IAudioPlugin* before = value.GetPlugin();
    ASSERT_TRUE(value.DeSerialize(saved));
    // The same pointer shows that the instance was kept, so pointers a host holds to it survive
    // such a restore.
    EXPECT_EQ(value.GetPlugin(), before);
}

TEST_F(VST3PluginPropertyValueTest, AMissingModuleKeepsItsStateAndIsFoundWhereItMoved)
{
    Serialization::CMemDataObject saved;
    {
        CVST3PluginPropertyValue value;
        ASSERT_TRUE(value.Load(kCompBundle.c_str(), CompClass()));
        ASSERT_TRUE(value.Serialize(saved));
    }
    // The same record, naming a module below the plug-ins folder that is not there.
    saved.WriteString("path", "Gone/ZamCompXY");
    CVST3PluginPropertyValue missing;
    // A missing module is no failure: the call succeeds without a plug-in and the value holds on
    // to the saved state.
    EXPECT_TRUE(missing.DeSerialize(saved));
    EXPECT_EQ(missing.GetPlugin(), nullptr);
    EXPECT_TRUE(missing.HasSavedState());
    Core::CCharString name;
    // With no module to ask, the name comes from the record.
    EXPECT_STREQ(missing.GetPluginName(name).GetCString(), "ZamComp");
    Serialization::CMemDataObject again;
    ASSERT_TRUE(missing.Serialize(again));
    // Saving again without the module must lose nothing: the unresolved path is written back as it
    // was read, and the flag below marks the state as still waiting.
    EXPECT_EQ(Read(again, "path"), "Gone/ZamCompXY");
    bool state = false;
    EXPECT_TRUE(again.ReadBool("savedState", &state) && state);

    // A close name holding the class is accepted; the exact name wins first.
    std::filesystem::create_directory_symlink(kCompBundle, m_folder / "sub" / "ZamComp2.vst3");
    CVST3PluginPropertyValue moved;
    EXPECT_TRUE(moved.DeSerialize(saved));
    ASSERT_NE(moved.GetPlugin(), nullptr);
    // The search goes into subfolders, and the value takes the path of the link it found, not the
    // bundle the link points to.
    EXPECT_EQ(std::string(moved.GetPath()), (m_folder / "sub" / "ZamComp2.vst3").string());

    // This value was restored before the link existed, so it still has no plug-in. Relocate takes
    // a full path with extension, and the waiting state is given up once the module is loaded.
    EXPECT_TRUE(missing.Relocate(kCompBundle.c_str()));
    EXPECT_NE(missing.GetPlugin(), nullptr);
    EXPECT_FALSE(missing.HasSavedState());
}

TEST_F(VST3PluginPropertyValueTest, TheFileCheckerWantsACloseNameAndTheClass)
{
    std::filesystem::create_directory_symlink(kCompBundle, m_folder / "MyDelayPro2.vst3");
    std::filesystem::create_directory_symlink(kCompBundle, m_folder / "MyDel.vst3");
    CVST3PluginFileChecker checker("/A/MyDelayPro.vst3", CompClass());
    // Both links lead to the same bundle, so the class matches either way and only the file name
    // decides: "MyDelayPro2" is close to "MyDelayPro", "MyDel" is not.
    EXPECT_TRUE(checker.Check(m_folder.c_str(), "MyDelayPro2.vst3"));
    EXPECT_FALSE(checker.Check(m_folder.c_str(), "MyDel.vst3"));
    // The name accepted above with a class the bundle does not hold: a close name alone is not
    // enough.
    CVST3PluginFileChecker otherClass("/A/MyDelayPro.vst3", Steinberg::FUID(1, 2, 3, 4));
    EXPECT_FALSE(otherClass.Check(m_folder.c_str(), "MyDelayPro2.vst3"));
}

TEST_F(VST3PluginPropertyValueTest, TheValueAndTheLoaderAreCreatedByClassIdentifier)
{
    // The cast has to name the same interface as the identifier passed in; change one and the
    // other must follow.
    auto* value = static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
        CVST3PluginPropertyValue::ClassId, Runtime::TTypeId<DataModel::Objects::IDynamicPropertyValue>::Id));
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->GetTypeId(), CVST3PluginPropertyValue::ClassId);
    delete value;
    // The same class identifier also answers for the audio plug-in interface.
    auto* plugin = static_cast<Audio::PluginHost::IAudioPluginPropertyValue*>(Runtime::CreateObject(
        CVST3PluginPropertyValue::ClassId, Audio::PluginHost::IAudioPluginPropertyValue::InterfaceId));
    ASSERT_NE(plugin, nullptr);
    delete plugin;
    auto* loader = static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(Runtime::CreateObject(
        CVST3PluginPropertyLoader::ClassId, Runtime::TTypeId<DataModel::Objects::IDynamicPropertyValueLoader>::Id));
    ASSERT_NE(loader, nullptr);
    // One audio class: no choice to make.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> loaded(loader->Load(kCompBundle.c_str()));
    // The test owns the loaded value, which is destroyed after the loader and so must not depend
    // on it.
    EXPECT_NE(loaded, nullptr);
    delete loader;
}
