// Reading and writing a chunk whose one element holds many values, or many child elements (a model's
// objects), as a plug-in with many parameters stores its state: ten times the values must take about ten
// times as long (the reference holds a tenth of them). A chunk whose child names were crafted against an
// unkeyed name hash must read about as fast as one of ordinary names.
#include "serialization/XmlDataObject.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tessik::Serialization;

namespace {
constexpr int kValues = 80000;

std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::string("p").append(std::to_string(i)));
    return names;
}

// The name hash the child index used before it was keyed: FNV-1a, mixed.
std::uint32_t UnkeyedHash(const std::string& name)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35u;
    return hash ^ (hash >> 16);
}

// Names that a chunk aimed at an index with that hash would hold: every one starts its probe in the first 64
// slots of any table up to 2^18 slots, so that the children pile up in one run.
const std::vector<std::string>& CraftedNames(int count)
{
    static std::vector<std::string> names;
    for (std::uint64_t i = 0; static_cast<int>(names.size()) < count; ++i) {
        std::string name = "p";
        for (std::uint64_t v = i; v != 0 || name.size() == 1; v /= 36)
            name += "abcdefghijklmnopqrstuvwxyz0123456789"[v % 36];
        if ((UnkeyedHash(name) & 0x3FFFFu) < 64)
            names.push_back(name);
    }
    return names;
}

class CValues : public ISerialize, public IDeSerialize
{
public:
    explicit CValues(std::vector<std::string> names) : m_names(std::move(names)) {}
    bool Serialize(IWriteDataStream& stream) const override
    {
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (!stream.WriteInt(m_names[i].c_str(), static_cast<int>(i)))
                return false;
        return true;
    }
    bool DeSerialize(IReadDataStream& stream) override
    {
        sum = 0;
        for (const std::string& name : m_names) {
            int value = 0;
            if (!stream.ReadInt(name.c_str(), &value))
                return false;
            sum += value;
        }
        return true;
    }
    long long sum = 0;

private:
    std::vector<std::string> m_names;
};

// Each value an object of its own: one child element per value.
class CObjects : public ISerialize, public IDeSerialize
{
public:
    explicit CObjects(std::vector<std::string> names) : m_names(std::move(names)) {}
    bool Serialize(IWriteDataStream& stream) const override
    {
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (!stream.WriteObject(m_names[i].c_str(), CValue(static_cast<int>(i))))
                return false;
        return true;
    }
    bool DeSerialize(IReadDataStream& stream) override
    {
        sum = 0;
        for (const std::string& name : m_names) {
            CValue value(0);
            if (!stream.ReadObject(name.c_str(), value))
                return false;
            sum += value.value;
        }
        return true;
    }
    long long sum = 0;

private:
    struct CValue : ISerialize, IDeSerialize
    {
        explicit CValue(int v) : value(v) {}
        bool Serialize(IWriteDataStream& stream) const override { return stream.WriteInt("value", value); }
        bool DeSerialize(IReadDataStream& stream) override { return stream.ReadInt("value", &value); }
        int value;
    };
    std::vector<std::string> m_names;
};

template <class TValues>
std::string Chunk(const std::vector<std::string>& names)
{
    CXmlDataObject document("Preset", CXmlBaseDataObject::kAttributeMode);
    document.WriteObject("inputParams", TValues(names));
    char* text = nullptr;
    document.ToString(text);
    const std::unique_ptr<char[]> held(text);
    return std::string(text);
}

// Parsing the chunk and reading every value by its name.
template <class TValues>
void ReadValues(benchmark::State& state, const std::vector<std::string>& names)
{
    const int count = static_cast<int>(names.size());
    const std::string chunk = Chunk<TValues>(names);
    TValues values(names);
    for (auto _ : state) {
        CXmlDataObject document("Preset", CXmlBaseDataObject::kAttributeMode);
        if (!document.Parse(chunk.c_str()) || !document.ReadObject("inputParams", values))
            state.SkipWithError(document.GetErrorText());
        benchmark::DoNotOptimize(values.sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Writing every value and printing the chunk.
template <class TValues>
void WriteValues(benchmark::State& state, int count)
{
    const TValues values(Names(count));
    for (auto _ : state) {
        CXmlDataObject document("Preset", CXmlBaseDataObject::kAttributeMode);
        document.WriteObject("inputParams", values);
        char* text = nullptr;
        document.ToString(text);
        const std::unique_ptr<char[]> held(text);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_XmlReadValues(benchmark::State& state)
{
    ReadValues<CValues>(state, Names(kValues));
}
void BM_XmlReadValues_Reference(benchmark::State& state)
{
    ReadValues<CValues>(state, Names(kValues / 10));
}
void BM_XmlWriteValues(benchmark::State& state)
{
    WriteValues<CValues>(state, kValues);
}
void BM_XmlWriteValues_Reference(benchmark::State& state)
{
    WriteValues<CValues>(state, kValues / 10);
}
void BM_XmlReadChildren(benchmark::State& state)
{
    ReadValues<CObjects>(state, Names(kValues));
}
void BM_XmlReadChildren_Reference(benchmark::State& state)
{
    ReadValues<CObjects>(state, Names(kValues / 10));
}
void BM_XmlWriteChildren(benchmark::State& state)
{
    WriteValues<CObjects>(state, kValues);
}
void BM_XmlWriteChildren_Reference(benchmark::State& state)
{
    WriteValues<CObjects>(state, kValues / 10);
}
void BM_XmlReadCraftedChildren(benchmark::State& state)
{
    ReadValues<CObjects>(state, CraftedNames(kValues));
}
void BM_XmlReadCraftedChildren_Reference(benchmark::State& state)
{
    ReadValues<CObjects>(state, Names(kValues));
}
BENCHMARK(BM_XmlReadValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadValues_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteValues_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadChildren_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteChildren_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadCraftedChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadCraftedChildren_Reference)->Unit(benchmark::kMillisecond);
} // namespace
