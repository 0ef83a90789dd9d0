/*
 * Checks loading and saving a property's value by file path, through the dynamic objects that the
 * serializer factory makes for the property. The extension of the path, in lower case, forms the
 * name of a loader or saver requested from the property's metadata, with an "ANY" name as the
 * second try. CLoaderMetadata stands in for that metadata and records the names asked for and the
 * loaders made and given back, so the tests can check the search order and the release as well as
 * the resulting value.
 */
#include "datamodel/CustomPropertyFileLoader.h"

#include "datamodel/CaptureObjectIds.h"
#include "datamodel/DynamicPropertyValueLoader.h"
#include "datamodel/ModelFixture.h"
#include "datamodel/ModelValueSerializerFactory.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/MemDataObject.h"
#include "serialization/ValueSerializer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;

namespace {

class CNumberLoader : public virtual IDynamicPropertyValueLoader
{
public:
    explicit CNumberLoader(int number) : m_number(number) {}
    IDynamicPropertyValue* Load(const char* path) override
    {
        lastPath = path;
        // A negative number makes a loader that is found but fails to load, which is a different
        // case from having no loader at all.
        return m_number >= 0 ? new Tests::CFakePropertyValue(m_number) : nullptr;
    }
    std::string lastPath;

private:
    int m_number;
};

class CRecordingSaver : public virtual IDynamicPropertyValueSaver
{
public:
    bool Save(const IDynamicPropertyValue& value, const char* path) override
    {
        // The value must be a CFakePropertyValue, because its number is read straight through the
        // pointer looked up by class id.
        saved = static_cast<const Tests::CFakePropertyValue*>(value.GetInterface(Tests::CFakePropertyValue::ClassId))
                    ->number;
        lastPath = path;
        return true;
    }
    // Stays -1 until the first save, a number that no test here stores.
    int saved = -1;
    std::string lastPath;
};

// Metadata providing loaders and savers by item name; it records every name asked for.
class CLoaderMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    void* CreateObject(const char* name, const char* interfaceId, int) const override
    {
        // Recorded before the lookup, so names that lead to nothing show up too; the tests read
        // the fallback order from this list.
        asked.emplace_back(name);
        if (Core::StrEquals(interfaceId, Runtime::TypeIdOf<IDynamicPropertyValueLoader>)) {
            const auto found = loaders.find(name);
            if (found == loaders.end())
                return nullptr;
            ++created;
            // Converted to the interface before it becomes void*, because ReleaseObject casts back
            // to that same interface. With virtual inheritance the two addresses can differ.
            return static_cast<IDynamicPropertyValueLoader*>(new CNumberLoader(found->second));
        }
        if (Core::StrEquals(interfaceId, Runtime::TypeIdOf<IDynamicPropertyValueSaver>) && saverName == name)
            return static_cast<IDynamicPropertyValueSaver*>(&saver);
        return nullptr;
    }
    bool ReleaseObject(void* object, const char* interfaceId) const override
    {
        // Counts savers as well as loaders, but only loaders are deleted: the saver is a member of
        // this object and was never allocated on its own.
        ++released;
        if (Core::StrEquals(interfaceId, Runtime::TypeIdOf<IDynamicPropertyValueLoader>))
            delete static_cast<IDynamicPropertyValueLoader*>(object);
        return true;
    }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return nullptr; }

    std::map<std::string, int> loaders;
    std::string saverName;
    // Mutable because CreateObject is const yet hands out a pointer through which the saver is
    // written.
    mutable CRecordingSaver saver;
    mutable std::vector<std::string> asked;
    mutable int created = 0;
    mutable int released = 0;
};

DataModel::IFileLoader& LoaderOf(Runtime::IDynamicObject& object)
{
    return *Runtime::GetInterfaceOf<DataModel::IFileLoader>(object);
}

} // namespace

TEST(CustomPropertyFileLoaderTest, FindsTheLoaderByLowerCasedExtensionThenAny)
{
    struct Row
    {
        const char* path;
        std::map<std::string, int> loaders;
        bool result;
        int number;
        std::vector<std::string> asked;
    };
    // "Take.WAV" asks for "wav_file_loader", finds it and stops, so the "ANY" loader with 4 is not
    // used. "take.aiff" has no loader of its own and goes on to "ANY". With an empty or absent
    // extension nothing is asked for, even though "ANY" is there. In the last row the loader is
    // found but returns null: the load fails, and "ANY" is not tried after it.
    const Row rows[] = {
        {"/tmp/Take.WAV", {{"wav_file_loader", 3}, {"ANY_file_loader", 4}}, true, 3, {"wav_file_loader"}},
        {"/tmp/take.aiff", {{"ANY_file_loader", 4}}, true, 4, {"aiff_file_loader", "ANY_file_loader"}},
        {"/tmp/take.ogg", {}, false, 0, {"ogg_file_loader", "ANY_file_loader"}},
        {"/tmp/take.", {{"ANY_file_loader", 4}}, false, 0, {}},
        {"/tmp/take", {{"ANY_file_loader", 4}}, false, 0, {}},
        {"/tmp/take.bad", {{"bad_file_loader", -1}}, false, 0, {"bad_file_loader"}},
    };
    const Serialization::CModelValueSerializerFactory factory;
    for (const Row& row : rows) {
        CLoaderMetadata metadata;
        metadata.loaders = row.loaders;
        CCaptureCustomProperty property;
        // A failed load must leave this 0 in place, which is what the failing rows expect.
        property.SetValue(Tests::CFakePropertyValue(0));
        property.GetWritableInfo().AdoptMetadata(&metadata, false);
        const std::unique_ptr<Runtime::IDynamicObject> object(factory.CreateCustomPropertySerializer(&property, false));

        EXPECT_EQ(LoaderOf(*object).Load(row.path), row.result) << row.path;
        EXPECT_EQ(Tests::PropertyNumber(property), row.number) << row.path;
        EXPECT_EQ(metadata.asked, row.asked) << row.path;
        // Each loader made goes back to the metadata, also when its load failed.
        EXPECT_EQ(metadata.released, metadata.created) << row.path;
    }
}

TEST(CustomPropertyFileLoaderTest, FailsWithoutMetadataAndRunsTheInitialiserOnTheLoadedValue)
{
    Tests::CCountingInitFactory inits;
    const Serialization::CModelValueSerializerFactory factory(nullptr, &inits);
    CCaptureCustomProperty property;
    std::unique_ptr<Runtime::IDynamicObject> object(factory.CreateCustomPropertySerializer(&property, false));
    // The property has no metadata yet, so there is nowhere to look for a loader and the
    // initialiser is not run.
    EXPECT_FALSE(LoaderOf(*object).Load("/tmp/a.wav"));
    EXPECT_EQ(inits.executed, 0);

    CLoaderMetadata metadata;
    metadata.loaders = {{"wav_file_loader", 8}};
    // Set after the dynamic object was made, and the same object then loads, so the metadata is
    // looked up at load time rather than at creation.
    property.GetWritableInfo().AdoptMetadata(&metadata, false);
    EXPECT_TRUE(LoaderOf(*object).Load("/tmp/a.wav"));
    EXPECT_EQ(inits.connected, 1);
    EXPECT_EQ(inits.executed, 1);
    EXPECT_EQ(Tests::PropertyNumber(property), 8);
}

TEST(CustomPropertyFileLoaderTest, SavesThroughTheSaverOfTheExtension)
{
    CLoaderMetadata metadata;
    metadata.saverName = "txt_file_saver";
    CCaptureCustomProperty property;
    property.SetValue(Tests::CFakePropertyValue(6));
    property.GetWritableInfo().AdoptMetadata(&metadata, false);
    const Serialization::CModelValueSerializerFactory factory;
    // The saver is reached through the factory's const variant, which needs only read access to
    // the property.
    const std::unique_ptr<Runtime::IDynamicObject> object(
        factory.CreateConstCustomPropertySerializer(&property, false));
    const auto* saver = Runtime::GetInterfaceOf<DataModel::IFileSaver>(*object);
    ASSERT_NE(saver, nullptr);

    EXPECT_TRUE(saver->Save("/tmp/notes.TXT"));
    EXPECT_EQ(metadata.saver.saved, 6);
    // Only the looked-up name is in lower case; the saver gets the path as it was given, with
    // "TXT" intact.
    EXPECT_EQ(metadata.saver.lastPath, "/tmp/notes.TXT");
    // Neither "doc_file_saver" nor "ANY_file_saver" matches the one saver name, so both are asked
    // for and the save fails.
    EXPECT_FALSE(saver->Save("/tmp/notes.doc"));
    EXPECT_EQ(metadata.asked, (std::vector<std::string>{"txt_file_saver", "doc_file_saver", "ANY_file_saver"}));
}
