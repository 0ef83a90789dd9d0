// The skin's elements hand the objects they create to the model's registry alone: adopted objects live until the
// registry destroys what it owns, in the order of adoption, and a null adoption is harmless. The registry here is a
// small one of its own, with no settings, exposure or model behind it.
#include "skin/ui/WrapperFactories.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::AppEngine;

namespace {

// Keeps what is handed to it as owned and destroys it in the order it came; every other operation of the role is
// a fault here.
class COwningRegistry : public ISkinModelRegistry
{
public:
    ~COwningRegistry() { DestroyOwned(); }

    void DestroyOwned()
    {
        for (auto& object : m_owned)
            object.reset();
        m_owned.clear();
    }
    size_t OwnedCount() const { return m_owned.size(); }

    void AddOwned(Core::IDestroy* object) override { m_owned.emplace_back(object); }

    void AddPausable(DataModel::IDisconnectAndPause*, int) override { Unexpected("AddPausable"); }
    void AddDisconnectable(Core::IDisconnect*, int) override { Unexpected("AddDisconnectable"); }
    void RemoveDisconnectable(Core::IDisconnect*) override { Unexpected("RemoveDisconnectable"); }
    ISkinModelExposure& GetUsedIdentifiers() override { Unexpected("GetUsedIdentifiers"); }
    ISkinModelExposure& GetExposedIdentifiers() override { Unexpected("GetExposedIdentifiers"); }
    void SetProxyUpdatesEnabled(bool) override { Unexpected("SetProxyUpdatesEnabled"); }
    bool RegisterPersistentObject(const char*, Runtime::IDynamicObject*, bool) override
    {
        Unexpected("RegisterPersistentObject");
    }
    bool AddSecondaryObject(const char*, Runtime::IDynamicObject*) override { Unexpected("AddSecondaryObject"); }
    IConstAppObjectsDictionary& GetSecondaryObjects() override { Unexpected("GetSecondaryObjects"); }
    const IConstAppObjectsDictionary& GetSecondaryObjects() const override { Unexpected("GetSecondaryObjects"); }
    IConstAppObjectsDictionary& GetPersistentObjects() override { Unexpected("GetPersistentObjects"); }
    const IConstAppObjectsDictionary& GetPersistentObjects() const override { Unexpected("GetPersistentObjects"); }
    IConstAppObjectsDictionary& GetExposedObjects() override { Unexpected("GetExposedObjects"); }
    const IConstAppObjectsDictionary& GetExposedObjects() const override { Unexpected("GetExposedObjects"); }
    void RemoveObject(const char*) override { Unexpected("RemoveObject"); }
    Core::IEventProvider& GetStateChangedEvent() override { Unexpected("GetStateChangedEvent"); }
    Core::IEventProvider& GetTrackedStateChangedEvent() override { Unexpected("GetTrackedStateChangedEvent"); }

private:
    // The test fails with the operation's name (GoogleTest reports the exception).
    [[noreturn]] static void Unexpected(const char* operation)
    {
        throw std::logic_error(std::string("the registry was asked for ") + operation);
    }

    std::vector<std::unique_ptr<Core::IDestroy>> m_owned;
};

// Writes its name into a shared log when it goes.
struct CLogged
{
    CLogged(std::vector<std::string>& into, std::string what) : log(into), name(std::move(what)) {}
    ~CLogged() { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
};

} // namespace

TEST(SkinModelRegistryRole, AdoptedObjectsLiveUntilTheRegistryDestroysThemInTheOrderOfAdoption)
{
    std::vector<std::string> log;
    COwningRegistry registry;
    Wrappers::Adopt(registry, new CLogged(log, "picture"));
    Wrappers::Adopt(registry, static_cast<CLogged*>(nullptr));
    Wrappers::Adopt(registry, new CLogged(log, "geometry"));

    EXPECT_EQ(3u, registry.OwnedCount());
    EXPECT_TRUE(log.empty()) << "an adopted object went before its registry let it go";

    registry.DestroyOwned();
    EXPECT_EQ((std::vector<std::string>{"picture", "geometry"}), log);
}
