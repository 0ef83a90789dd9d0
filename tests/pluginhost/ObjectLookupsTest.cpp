// The typed lookups of the host actions: the object, or one of the two messages when it is missing or of
// another kind; a null log stays silent.
#include "pluginhost/ObjectLookups.h"

#include "core/CStringUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace Tessik;
using Audio::PluginHost::FindConstParamObject;
using Audio::PluginHost::FindParamObject;

// Answers one interface identifier with a marker.
class CMarkedObject : public virtual Runtime::IDynamicObject
{
public:
    // Keeps the pointer and not a copy, so the identifier string must outlive the object.
    explicit CMarkedObject(const char* id) : m_id(id) {}
    // Hands out its own address untyped. The object does not implement the interface it claims, so
    // a lookup result may be compared by address but never called through.
    void* GetInterface(const char* id) override { return Core::StrEquals(id, m_id) ? this : nullptr; }
    const void* GetInterface(const char* id) const override { return Core::StrEquals(id, m_id) ? this : nullptr; }

private:
    const char* m_id;
};

class CLog : public virtual Core::IMessageLog
{
public:
    // Joins the type number and the text, so type 0 with "x" is stored as "0x" and one string
    // comparison checks both.
    void LogMessage(int type, const char* text, int) override { messages.push_back(std::to_string(type) + text); }
    std::vector<std::string> messages;
};

class CModel : public virtual AppEngine::IAppModelConnect
{
public:
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        // A std::string must not be built from a null pointer, so a null identifier is looked up
        // as an empty one.
        const auto it = objects.find(id != nullptr ? id : "");
        return it != objects.end() ? it->second : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    // The pointers are not owned: registered objects must outlive the model's use of them.
    std::map<std::string, Runtime::IDynamicObject*> objects;
};

TEST(ObjectLookupsTest, FindsTheInterfaceOrLogsWhichWayTheLookupFailed)
{
    // Answers only the read-only interface, so one object serves both the successful lookup and
    // the one that fails on the wrong kind.
    CMarkedObject readOnly(Runtime::TTypeId<DataModel::Objects::TIConstCaptureParam>::Id);
    CModel model;
    model.objects["dsp.sample_rate"] = &readOnly;
    CLog log;

    // The lookup returns a typed pointer, so both sides are compared as plain addresses. The two
    // messages expected below also show that this success logs nothing.
    EXPECT_EQ(static_cast<void*>(FindConstParamObject(model, "dsp.sample_rate", &log, "object")),
              static_cast<void*>(&readOnly));
    EXPECT_EQ(FindParamObject(model, "dsp.sample_rate", &log, "object"), nullptr);
    EXPECT_EQ(FindParamObject(model, "", &log, "object"), nullptr);
    // Both errors (type 0).
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{"0dsp.sample_rate: Unknown object identifier (wrong object type).",
                                        "0: Unknown identifier (object does not exist)."}));

    // Repeats both kinds of failure, wrong type and missing object, with no log to write to. The
    // result must still be null.
    EXPECT_EQ(FindParamObject(model, "dsp.sample_rate", nullptr, "object"), nullptr);
    EXPECT_EQ(FindParamObject(model, "missing", nullptr, "object"), nullptr);
}

} // namespace
