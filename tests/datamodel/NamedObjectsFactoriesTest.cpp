/*
 * Tests how objects are looked up and built by name: an iterator that joins several others end to
 * end, an aggregate that asks its factories in turn, and a factory that builds one registered
 * class under one name. The fake factories answer with the address of a local integer and share
 * one counter, so a test can tell by pointer which factory replied and by count whether one was
 * asked. The last test uses the real class registry, which the explicit instantiation before it
 * has to fill first.
 */
#include "core/ObjectsFactory.h"
#include "core/ValueIteratorStdMux.h"
#include "datamodel/NamedObjectsFactoryAggregate.h"
#include "datamodel/RuntimeObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using DataModel::Objects::CNamedObjectsFactoryAggregate;

namespace {

// Starts at its end, so GoToFirst has to come before the first GetValue. It keeps only the
// pointers, so the strings must outlive it; the tests pass literals.
class CListIterator : public Containers::IConstValueIterator<const char*>
{
public:
    // The size is read from m_values and not from the moved-from parameter. This works because
    // m_values is declared first and is therefore initialised first.
    explicit CListIterator(std::vector<const char*> values) : m_values(std::move(values)), m_position(m_values.size())
    {
    }
    bool IsEnd() const override { return m_position >= m_values.size(); }
    void GoToEnd() override { m_position = m_values.size(); }
    void GoToFirst() override { m_position = 0; }
    void GoToNext() override { ++m_position; }
    const char* GetValue() const override { return m_values[m_position]; }

private:
    std::vector<const char*> m_values;
    std::size_t m_position;
};

// Rewinds before reading, so one iterator can be collected repeatedly. The values become
// std::string so that results compare by text and not by address.
std::vector<std::string> Collect(Containers::IConstValueIterator<const char*>& iterator)
{
    std::vector<std::string> values;
    for (iterator.GoToFirst(); !iterator.IsEnd(); iterator.GoToNext())
        values.emplace_back(iterator.GetValue());
    return values;
}

// Answers its own names with its tag; counts how often it was asked.
class CFakeFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    // Both pointers stay with the test: the integers they point to must outlive the factory and
    // its clones.
    CFakeFactory(std::vector<const char*> names, int* tag, int* asked)
        : m_names(std::move(names)), m_tag(tag), m_asked(asked)
    {
    }

    // The interface id and the last argument are ignored; the name alone decides.
    void* CreateObject(const char* name, const char*, int) const override
    {
        ++*m_asked;
        for (const char* own : m_names)
            if (std::string(own) == name)
                return m_tag;
        return nullptr;
    }
    bool ReleaseObject(void* object, const char*) const override
    {
        ++*m_asked;
        // Only the address is compared and nothing is freed, since the tag points to a local
        // variable of the test.
        return object == m_tag;
    }
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        // With no names the result is null instead of an empty iterator, so the aggregate must
        // cope with a member that has nothing to list.
        return m_names.empty() ? nullptr : new CListIterator(m_names);
    }
    // The copy shares the tag and counter pointers, so a clone answers with the same address as
    // its original.
    IClonableNamedObjectsFactory* Clone() const override { return new CFakeFactory(*this); }

private:
    std::vector<const char*> m_names;
    int* m_tag;
    int* m_asked;
};

} // namespace

TEST(ValueIteratorStdMux, SkipsEmptyIteratorsWhereverTheyStand)
{
    struct Case
    {
        std::vector<std::vector<const char*>> parts;
        std::vector<std::string> expected;
    };
    // The empty parts stand in the middle, at the front and at the tail; then there are only empty
    // parts, and finally no parts at all.
    const Case cases[] = {
        {{{"a", "b"}, {}, {"c"}}, {"a", "b", "c"}},
        {{{}, {"b"}, {"c", "d"}}, {"b", "c", "d"}},
        {{{"a"}, {}, {}}, {"a"}},
        {{{}, {}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Containers::TConstValueIteratorStdMux<const char*> mux;
        for (const auto& part : c.parts)
            mux.Add(new CListIterator(part));
        EXPECT_TRUE(mux.IsEnd()) << "a new iterator stands at its end";
        EXPECT_EQ(Collect(mux), c.expected);
        EXPECT_EQ(Collect(mux), c.expected) << "a second walk starts over";
        mux.GoToFirst();
        mux.GoToEnd();
        EXPECT_TRUE(mux.IsEnd());
    }
}

TEST(NamedObjectsFactoryAggregate, AsksInOrderAndListsNamesInOrder)
{
    int first = 1, second = 2, asked = 0;
    CNamedObjectsFactoryAggregate aggregate;
    aggregate.Append(new CFakeFactory({"wav", "both"}, &first, &asked));
    // Has the same tag as the third factory but no names, so it never answers a create call and
    // adds nothing to the list of names.
    aggregate.Append(new CFakeFactory({}, &second, &asked));
    aggregate.Append(new CFakeFactory({"both", "aiff"}, &second, &asked));

    // Both the first and the third factory know this name; the one appended first wins.
    EXPECT_EQ(aggregate.CreateObject("both", "{id}", 0), &first);
    EXPECT_EQ(aggregate.CreateObject("aiff", "{id}", 0), &second);
    EXPECT_EQ(aggregate.CreateObject("none", "{id}", 0), nullptr);
    // The first factory refuses this address, so the call must go on to a later one that
    // recognises it.
    EXPECT_TRUE(aggregate.ReleaseObject(&second, "{id}"));
    EXPECT_FALSE(aggregate.ReleaseObject(&asked, "{id}"));

    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(aggregate.CreateNamesIterator());
    // Names are joined without removing duplicates, so "both" appears once for each factory that
    // offers it.
    EXPECT_EQ(Collect(*names), (std::vector<std::string>{"wav", "both", "both", "aiff"}));

    // Null arguments are refused before any factory is asked.
    asked = 0;
    EXPECT_EQ(aggregate.CreateObject(nullptr, "{id}", 0), nullptr);
    EXPECT_EQ(aggregate.CreateObject("wav", nullptr, 0), nullptr);
    EXPECT_FALSE(aggregate.ReleaseObject(&first, nullptr));
    EXPECT_EQ(asked, 0);

    std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(aggregate.Clone());
    EXPECT_EQ(clone->CreateObject("aiff", "{id}", 0), &second);
}

namespace {

class ILoaderForTest
{
public:
    virtual int Kind() const = 0;
    virtual ~ILoaderForTest() = default;
};

class CLoaderForTest : public ILoaderForTest
{
public:
    int Kind() const override { return 7; }
};

} // namespace

// An explicit specialization has to be declared before the first use that would instantiate the
// template for this type, so it stands ahead of the factory instantiation and the test.
template <>
struct Tessik::Runtime::TTypeId<ILoaderForTest>
{
    static constexpr char Id[] = "{6A1F0C8E-0D7B-4E59-9F0A-3C7D2B1E5A90}";
};
template <>
struct Tessik::Runtime::TTypeId<CLoaderForTest>
{
    static constexpr char Id[] = "{0B4E9D2C-7A61-4C3F-8E15-9D2A6F7B3C41}";
};
// Explicit instantiation also instantiates the static data members, including the registered flag
// that the test asserts first.
template class Tessik::Runtime::TStaticFactory<CLoaderForTest, ILoaderForTest>;

TEST(RuntimeObjectFactory, CreatesOnlyForItsExactNameAndInterface)
{
    using Factory = DataModel::Objects::TRuntimeObjectFactory<ILoaderForTest>;
    ASSERT_TRUE((Runtime::TStaticFactory<CLoaderForTest, ILoaderForTest>::registered));
    const char* const loaderId = Runtime::TypeIdOf<ILoaderForTest>;
    const Factory factory("wav_file_loader", Runtime::TypeIdOf<CLoaderForTest>);

    void* object = factory.CreateObject("wav_file_loader", loaderId, 0);
    ASSERT_NE(object, nullptr);
    // The cast back from void* is valid only if the factory stored the address of the interface
    // and not that of the concrete class.
    EXPECT_EQ(static_cast<ILoaderForTest*>(object)->Kind(), 7);
    EXPECT_TRUE(factory.ReleaseObject(object, loaderId));
    EXPECT_TRUE(factory.ReleaseObject(nullptr, loaderId));

    EXPECT_EQ(factory.CreateObject("WAV_file_loader", loaderId, 0), nullptr);
    EXPECT_EQ(factory.CreateObject(nullptr, loaderId, 0), nullptr);
    EXPECT_EQ(factory.CreateObject("wav_file_loader", "{other}", 0), nullptr);
    EXPECT_EQ(factory.CreateObject("wav_file_loader", nullptr, 0), nullptr);
    // Null is accepted above with the right interface id and refused here, so the id is checked
    // even when there is nothing to release.
    EXPECT_FALSE(factory.ReleaseObject(nullptr, "{other}"));
    EXPECT_FALSE(factory.ReleaseObject(nullptr, nullptr));
    EXPECT_EQ(factory.CreateNamesIterator(), nullptr);

    // Name and interface both match, but no class is registered under this id, so creation yields
    // null.
    const Factory unregistered("wav_file_loader", "{not-registered}");
    EXPECT_EQ(unregistered.CreateObject("wav_file_loader", loaderId, 0), nullptr);

    std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(factory.Clone());
    void* again = clone->CreateObject("wav_file_loader", loaderId, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(clone->ReleaseObject(again, loaderId));
}
