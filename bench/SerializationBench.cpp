// Reading and writing a chunk whose one element holds many values, or many child elements (a model's
// objects), as a plug-in with many parameters stores its state: ten times the values must take about ten
// times as long (the reference holds a tenth of them).
#include "serialization/XmlDataObject.h"

#include <benchmark/benchmark.h>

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

class CValues : public ISerialize, public IDeSerialize
{
public:
    explicit CValues(int count) : m_names(Names(count)) {}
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
    explicit CObjects(int count) : m_names(Names(count)) {}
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
std::string Chunk(int count)
{
    CXmlDataObject document("Preset", CXmlBaseDataObject::kAttributeMode);
    document.WriteObject("inputParams", TValues(count));
    char* text = nullptr;
    document.ToString(text);
    const std::string chunk(text);
    delete[] text;
    return chunk;
}

// Parsing the chunk and reading every value by its name.
template <class TValues>
void ReadValues(benchmark::State& state, int count)
{
    const std::string chunk = Chunk<TValues>(count);
    TValues values(count);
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
    const TValues values(count);
    for (auto _ : state) {
        CXmlDataObject document("Preset", CXmlBaseDataObject::kAttributeMode);
        document.WriteObject("inputParams", values);
        char* text = nullptr;
        document.ToString(text);
        benchmark::DoNotOptimize(text);
        delete[] text;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_XmlReadValues(benchmark::State& state)
{
    ReadValues<CValues>(state, kValues);
}
void BM_XmlReadValues_Reference(benchmark::State& state)
{
    ReadValues<CValues>(state, kValues / 10);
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
    ReadValues<CObjects>(state, kValues);
}
void BM_XmlReadChildren_Reference(benchmark::State& state)
{
    ReadValues<CObjects>(state, kValues / 10);
}
void BM_XmlWriteChildren(benchmark::State& state)
{
    WriteValues<CObjects>(state, kValues);
}
void BM_XmlWriteChildren_Reference(benchmark::State& state)
{
    WriteValues<CObjects>(state, kValues / 10);
}
BENCHMARK(BM_XmlReadValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadValues_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteValues_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadChildren_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteChildren_Reference)->Unit(benchmark::kMillisecond);
} // namespace
