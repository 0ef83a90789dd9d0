/*
 * Checks the rules that decide whether an object is saved and restored, given a context attribute
 * and the object's metadata. The first test covers the matching of a context name against a list,
 * and the second runs the policy over a table of metadata sets, where the persistence context and
 * the lock context are such lists. CMetadata supplies the items from two maps, so an item left out
 * of a row is reported as absent.
 */
#include "datamodel/DataModelPersistencyPolicy.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

using Tessik::Containers::CNamedAttributes;
using Tessik::DataModel::CDataModelPersistencyPolicy;

namespace {

struct CMetadata : Tessik::DataModel::IPersistencyMetadata
{
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;

    // An absent name gives false and leaves value untouched, so the caller's own default stands.
    bool GetNumberItem(const char* name, double& value) const override
    {
        auto it = numbers.find(name);
        if (it == numbers.end())
            return false;
        value = it->second;
        return true;
    }
    bool GetTextItem(const char* name, Tessik::Core::CCharString& value) const override
    {
        auto it = texts.find(name);
        if (it == texts.end())
            return false;
        value.Assign(it->second.c_str());
        return true;
    }
};

TEST(DataModelPersistencyPolicyTest, ContextListMatching)
{
    // Names are compared whole and with case, so neither "Presets" nor "Pre" matches "Preset". A
    // leading "+" changes nothing, while "-" turns the list into an exclusion: "-Init;Undo"
    // accepts "Preset" because it names neither. An empty list therefore accepts nothing, and a
    // lone "-" excludes nothing.
    const struct
    {
        const char* context;
        const char* list;
        bool match;
    } cases[] = {
        {"Preset", "Preset", true},
        {"Preset", "Init;Preset;Undo", true},
        {"Preset", "+Init;Preset", true},
        {"Preset", "-Preset", false},
        {"Preset", "-Init;Undo", true},
        {"Preset", "Presets;XPreset", false},
        {"Preset", "Pre", false},
        {"Preset", "", false},
        {"Preset", "-", true},
        {"preset", "Preset", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDataModelPersistencyPolicy::MatchesContextList(c.context, c.list), c.match)
            << c.context << " in " << c.list;
}

// One row per metadata set and context: may the object be saved, may it be restored, may a stored "locked"
// item overwrite the current one.
TEST(DataModelPersistencyPolicyTest, PolicyTable)
{
    const auto& policy = CDataModelPersistencyPolicy::GetInstance();
    struct Row
    {
        const char* what;
        std::optional<std::string> context; // the "ApplicativeContext" attribute, none without a value
        std::map<std::string, double> numbers;
        std::map<std::string, std::string> texts;
        bool persistent, restorable, lockedValueRestorable;
    };
    // An object is restorable if it is persistent and not locked in this context. With "locked" at
    // 1 and no "lock_context", "Preset" is blocked while "Undo" is not; 0.5 does not count as
    // locked. The last column depends on the lock context alone, so it is false for "Preset" even
    // in the first row, where nothing is locked. Without a context attribute neither list
    // restricts anything, as the last row shows for "persistence_context".
    const Row rows[] = {
        {"no metadata items", "Preset", {}, {}, true, true, false},
        {"not persistent", "Preset", {{"persistent", 0}}, {}, false, false, false},
        {"persistent 1", std::nullopt, {{"persistent", 1}}, {}, true, true, true},
        {"locked, default lock context", "Preset", {{"locked", 1}}, {}, true, false, false},
        {"locked, other context", "Undo", {{"locked", 1}}, {}, true, true, true},
        {"locked, no context", std::nullopt, {{"locked", 1}}, {}, true, true, true},
        {"locked 0.5 is not a lock", "Preset", {{"locked", 0.5}}, {}, true, true, false},
        {"lock excludes the context", "Preset", {{"locked", 1}}, {{"lock_context", "-Preset"}}, true, true, true},
        {"lock lists the context", "Preset", {{"locked", 1}}, {{"lock_context", "Init;Preset"}}, true, false, false},
        {"lock names part of a word", "Preset", {{"locked", 1}}, {{"lock_context", "Presets"}}, true, true, true},
        {"persistence context fails", "Undo", {}, {{"persistence_context", "Preset"}}, false, false, true},
        {"persistence context matches", "Preset", {}, {{"persistence_context", "+Preset"}}, true, true, false},
        {"persistence context, no attribute", std::nullopt, {}, {{"persistence_context", "Preset"}}, true, true, true},
    };
    for (const Row& row : rows) {
        CNamedAttributes context;
        // Left unset when the row has no context, which is a different case from an empty text.
        if (row.context)
            context.SetValue("ApplicativeContext", row.context->c_str());
        CMetadata metadata;
        metadata.numbers = row.numbers;
        metadata.texts = row.texts;
        EXPECT_EQ(policy.IsPersistent(&context, &metadata), row.persistent) << row.what;
        EXPECT_EQ(policy.CanRestore(&context, &metadata), row.restorable) << row.what;
        EXPECT_EQ(policy.CanRestoreMetadataValue(&context, &metadata, "locked"), row.lockedValueRestorable) << row.what;
        // Holds in every row, even for the object that is not persistent: the lock context
        // restricts the "locked" item, not this one.
        EXPECT_TRUE(policy.CanRestoreMetadataValue(&context, &metadata, "persistent")) << row.what;
    }
    // Without a description or metadata everything is saved and restored.
    CNamedAttributes preset;
    preset.SetValue("ApplicativeContext", "Preset");
    const Tessik::DataModel::IPersistencyMetadata* none = nullptr;
    EXPECT_TRUE(policy.IsPersistent(&preset, none));
    // The context is null here as well, so neither argument is required.
    EXPECT_TRUE(policy.CanRestore(nullptr, none));
}

} // namespace
