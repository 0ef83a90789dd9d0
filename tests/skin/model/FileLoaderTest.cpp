// Loader declarations of custom properties and the whole-file text reader.
#include "skin/model/FileLoader.h"

#include "core/ObjectsFactory.h"
#include "datamodel/DynamicPropertyValueLoader.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/CustomActionTestLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Tessik::AppEngine {
namespace {

using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::IDynamicPropertyValueLoader;

constexpr char kLoaderClass[] = "{0B7E2C1D-5A44-4F0E-9E51-2D6C1F3A9B10}";
// This class is registered as well, but for another interface, so it is a known class that still
// cannot serve as a loader.
constexpr char kOtherClass[] = "{6F1D7A52-3C2B-4B8E-A0E4-7D19C5B2E3F4}";

// The tests check just whether a loader can be created, so Load has nothing to deliver.
class CFakeLoader : public virtual IDynamicPropertyValueLoader
{
public:
    DataModel::Objects::IDynamicPropertyValue* Load(const char*) override { return nullptr; }
};

// Registers the fake loader class for the loader interface, and another class for another interface only.
class CFakeRegistry : public virtual Runtime::IObjectFactory
{
public:
    // Makes an object for a single pair of class and interface; other requests get null.
    void* CreateObject(const char* classId, const char* interfaceId) override
    {
        if (!Core::StrEquals(classId, kLoaderClass) ||
            !Core::StrEquals(interfaceId, Runtime::TypeIdOf<IDynamicPropertyValueLoader>))
            return nullptr;
        // Converts to the interface pointer before it becomes a void*. With virtual inheritance
        // the address of the base can differ from that of the CFakeLoader, and casting the void*
        // back to the interface needs the address of the base.
        IDynamicPropertyValueLoader* loader = new CFakeLoader;
        return loader;
    }
};

CFakeRegistry g_registry;
// Registration runs while the statics are initialized. g_registry has to be defined above, because
// statics of one source file are initialized in the order of their definition. The first test
// asserts the combined result.
const bool g_registered =
    Runtime::RegisterObjectFactory(kLoaderClass, Runtime::TypeIdOf<IDynamicPropertyValueLoader>, &g_registry) &&
    Runtime::RegisterObjectFactory(kOtherClass, "{11111111-2222-3333-4444-555555555555}", &g_registry);

// Whether the metadata makes a loader under that name.
bool HasLoader(const CMTSharedMetadata& metadata, const char* name)
{
    const char* iid = Runtime::TypeIdOf<IDynamicPropertyValueLoader>;
    // Tries to create the object to learn whether the name is registered, and releases it at once
    // under the same interface identifier.
    void* object = metadata.CreateObject(name, iid, 0);
    if (object != nullptr)
        metadata.ReleaseObject(object, iid);
    return object != nullptr;
}

// One parsing run with its own metadata, log and used flag, so several runs in one test do not
// affect each other.
struct CDeclaration
{
    bool Parse(std::initializer_list<std::pair<const char*, const char*>> pairs, const char* prefix = nullptr)
    {
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : pairs)
            attributes.SetValue(name, value);
        return ParseFileLoaders(attributes, prefix, metadata, &log, used);
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : log.entries) {
            // Checks the message type here, so the tests need to compare just the texts.
            EXPECT_EQ(entry.type, Core::IMessageLog::Error);
            texts.push_back(entry.text);
        }
        return texts;
    }

    CMTSharedMetadata metadata;
    Tessik::Testing::CRecordingLog log;
    bool used = false;
};

TEST(FileLoader, EachDeclaredPatternGetsTheLoaderItsAttributeNames)
{
    ASSERT_TRUE(g_registered);
    CDeclaration d;
    // The pattern without its leading "*." forms the start of the attribute name: "*.dll" asks for
    // dll_file_loader and "*.*" for ANY_file_loader. A bare "vst" is accepted too and asks for
    // vst_file_loader.
    EXPECT_TRUE(d.Parse({{"load_file_types", "*.dll;*.*;vst"},
                         {"dll_file_loader", kLoaderClass},
                         {"ANY_file_loader", kLoaderClass},
                         {"vst_file_loader", kLoaderClass}}));
    EXPECT_TRUE(d.used);
    EXPECT_TRUE(d.Messages().empty());
    EXPECT_TRUE(HasLoader(d.metadata, "dll_file_loader"));
    EXPECT_TRUE(HasLoader(d.metadata, "ANY_file_loader"));
    EXPECT_TRUE(HasLoader(d.metadata, "vst_file_loader"));
    EXPECT_FALSE(HasLoader(d.metadata, "DLL_file_loader")) << "names compare exactly";
    // The name is known here, but a request for another interface than the loader's still gives
    // null.
    EXPECT_EQ(d.metadata.CreateObject("dll_file_loader", "{11111111-2222-3333-4444-555555555555}", 0), nullptr);

    CDeclaration prefixed;
    // The prefix applies to the list and to the loader attributes alike. The unprefixed list is
    // ignored: its "*.bad" has no loader attribute and would have made the call fail.
    EXPECT_TRUE(prefixed.Parse(
        {{"x.load_file_types", "*.wav"}, {"x.wav_file_loader", kLoaderClass}, {"load_file_types", "*.bad"}}, "x."));
    EXPECT_TRUE(HasLoader(prefixed.metadata, "x.wav_file_loader"));

    CDeclaration none;
    // An empty list is no error, even with a loader attribute present. Nothing is added, so used
    // stays false.
    EXPECT_TRUE(none.Parse({{"load_file_types", ""}, {"dll_file_loader", kLoaderClass}}));
    EXPECT_FALSE(none.used);
}

TEST(FileLoader, FaultyPatternsAreReportedAndTheOthersStillLoad)
{
    CDeclaration d;
    // The result and the used flag are independent: the faulty patterns make the result false,
    // while the one good pattern, "*.dll", sets used.
    EXPECT_FALSE(d.Parse({{"load_file_types", "*.dll;*.*;*.so;*.txt;"},
                          {"dll_file_loader", kLoaderClass},
                          {"so_file_loader", kOtherClass},
                          {"txt_file_loader", "not a class"}}));
    EXPECT_TRUE(d.used);
    EXPECT_TRUE(HasLoader(d.metadata, "dll_file_loader"));
    EXPECT_FALSE(HasLoader(d.metadata, "so_file_loader"));
    // The messages follow the order of the list. The last one comes from the trailing semicolon,
    // which leaves an empty pattern and so the bare name _file_loader.
    const std::vector<std::string> expected = {
        "missing ANY_file_loader attribute",
        std::string(kOtherClass) + ": invalid file loader type",
        "not a class: invalid file loader type",
        "missing _file_loader attribute",
    };
    EXPECT_EQ(d.Messages(), expected);

    CDeclaration nothingAdded;
    // An empty attribute value gives no loader, and with no other pattern in the list used stays
    // false.
    EXPECT_FALSE(nothingAdded.Parse({{"load_file_types", "*.dll"}, {"dll_file_loader", ""}}));
    EXPECT_FALSE(nothingAdded.used);
}

TEST(FileLoader, LoadTextFileReadsWholeFiles)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "factory-parts-text";
    std::filesystem::create_directories(folder);
    const std::string full = (folder / "full.txt").string();
    const std::string empty = (folder / "empty.txt").string();
    // The length of 15 is passed because the text has a zero character at index 12, where a plain
    // C string would end. Binary mode keeps the line break as the two bytes given here on Windows
    // too.
    std::ofstream(full, std::ios::binary) << std::string("line 1\r\nline\0 2", 15);
    std::ofstream(empty, std::ios::binary);
    Tessik::Testing::CRecordingLog log;

    // The non-null start value shows that the function sets the pointer itself, even when the
    // outcome is null. It is a mere marker and must not be dereferenced or deleted.
    char* text = reinterpret_cast<char*>(1);
    ASSERT_TRUE(LoadTextFile(full.c_str(), text, &log));
    // Takes over the array, so text can be reused below without leaking it.
    std::unique_ptr<char[]> held(text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, 16), std::string("line 1\r\nline\0 2\0", 16)) << "raw bytes and a terminating zero";

    text = reinterpret_cast<char*>(1);
    // An empty file counts as success with a null text, so a caller has to tell failure by the
    // result and not by the pointer.
    EXPECT_TRUE(LoadTextFile(empty.c_str(), text, &log));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(log.entries.empty());

    const std::string missing = (folder / "missing.txt").string();
    text = reinterpret_cast<char*>(1);
    EXPECT_FALSE(LoadTextFile(missing.c_str(), text, &log));
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(LoadTextFile(folder.string().c_str(), text, &log)) << "a folder opens but does not read";
    EXPECT_EQ(text, nullptr);
    // Just the two failures left a message, and their texts tell a file that does not open from
    // one that opens but cannot be read.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].text, "Failed to open file '" + missing + "'");
    EXPECT_EQ(log.entries[1].text, "Failed to load file '" + folder.string() + "'");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Tessik::AppEngine
