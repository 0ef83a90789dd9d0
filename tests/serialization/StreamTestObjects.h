// Small stream objects shared by the serialization tests: a plain record, two registered shape classes
// behind one interface, and a command that counts the objects it prepares.
#pragma once

#include "core/Command.h"
#include "core/ObjectsFactory.h"
#include "serialization/DataStream.h"

#include <string>

namespace TestObjects {
using namespace Tessik::Serialization;

// Two values; a missing one fails the read unless the stream is incremental.
struct CRecord : public virtual ISerializable
{
    int count = 0;
    double gain = 0.0;

    bool Serialize(IWriteDataStream& stream) const override
    {
        const bool a = stream.WriteInt("count", count);
        const bool b = stream.WriteDouble("gain", gain);
        return a && b;
    }
    bool DeSerialize(IReadDataStream& stream) override
    {
        const bool a = stream.ReadInt("count", &count);
        const bool b = stream.ReadDouble("gain", &gain);
        return (a && b) || stream.IsIncremental();
    }
};

struct IShape : public virtual ITypeSerializable
{
    virtual double Size() const = 0;
    virtual void SetSize(double size) = 0;
};

// Counts live shapes, so that tests see which objects were deleted.
extern int g_liveShapes;

template <int Kind>
struct TShape : public IShape
{
    TShape() { ++g_liveShapes; }
    TShape(const TShape&) = delete;
    ~TShape() override { --g_liveShapes; }
    const char* GetTypeId() const override;
    double Size() const override { return size; }
    void SetSize(double value) override { size = value; }
    bool Serialize(IWriteDataStream& stream) const override { return stream.WriteDouble("size", size); }
    bool DeSerialize(IReadDataStream& stream) override
    {
        return stream.ReadDouble("size", &size) || stream.IsIncremental();
    }
    double size = 0.0;
};
using CCircle = TShape<0>;
using CSquare = TShape<1>;
// Never registered: stands for a class from a newer version.
using CUnknownShape = TShape<2>;

// Run on each object a reader creates.
struct CCountingInit : public Tessik::Core::TIArgCommand<IShape*>
{
    void Execute(IShape* shape) override
    {
        ++calls;
        shape->SetSize(-1.0);
    }
    int calls = 0;
};
} // namespace TestObjects

template <>
struct Tessik::Runtime::TTypeId<TestObjects::IShape>
{
    static constexpr char Id[] = "{5B0D0F7A-39C4-4a5e-9E51-3B8D2B1F0C11}";
};
template <>
struct Tessik::Runtime::TTypeId<TestObjects::CCircle>
{
    static constexpr char Id[] = "{0C6B2D51-8E2F-4b6a-A4C2-6F3E5A9B1D21}";
};
template <>
struct Tessik::Runtime::TTypeId<TestObjects::CSquare>
{
    static constexpr char Id[] = "{7A1E9C33-52D0-4f18-B7E4-0D9C2A6F8E31}";
};
template <>
struct Tessik::Runtime::TTypeId<TestObjects::CUnknownShape>
{
    static constexpr char Id[] = "{9E4F7B12-6C3A-4d20-8B15-E2A7C0D94F41}";
};

template <int Kind>
const char* TestObjects::TShape<Kind>::GetTypeId() const
{
    return Tessik::Runtime::TTypeId<TShape<Kind>>::Id;
}

#include <functional>

namespace TestObjects {
// An object whose writing and reading a test spells out on the spot.
struct CScripted : public virtual ISerializable
{
    std::function<bool(IWriteDataStream&)> write = [](IWriteDataStream&) { return true; };
    std::function<bool(IReadDataStream&)> read = [](IReadDataStream&) { return true; };

    bool Serialize(IWriteDataStream& stream) const override { return write(stream); }
    bool DeSerialize(IReadDataStream& stream) override { return read(stream); }
};
} // namespace TestObjects

#include "serialization/XmlDataObject.h"

namespace TestObjects {
// An XML stream over a parsed text, incremental or not.
struct CParsedXml
{
    explicit CParsedXml(const char* text, bool incremental = false, int mode = 0)
        : stream(document.Parse(text) == tinyxml2::XML_SUCCESS ? document.RootElement() : nullptr, mode, nullptr,
                 incremental)
    {
    }
    tinyxml2::XMLDocument document;
    CXmlBaseDataObject stream;
};

// A text followed by a decimal number ("d0", "p12").
inline std::string Numbered(const char* prefix, long number)
{
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

// The whole document, compact.
inline std::string Print(const CXmlDataObject& xml)
{
    char* text = nullptr;
    xml.ToString(text);
    const std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

inline std::string PrintElement(const tinyxml2::XMLNode& node)
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    node.Accept(&printer);
    return printer.CStr();
}
} // namespace TestObjects
