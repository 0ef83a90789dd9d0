// Named-value streams over a script dictionary, so that scripts can save a model object's content into a
// dictionary, edit it, and restore the object from one. Nested objects are nested dictionaries, byte blocks
// Base64 texts, and the entry "[@METADATA]" (a dictionary of strings) gives the context attributes.
#pragma once

#include "serialization/DataStream.h"
#include "serialization/NamedAttributes.h"

#include <memory>
#include <string>

namespace AngelScript {
class asIScriptEngine;
class CScriptDictionary;
} // namespace AngelScript

namespace Tessik::AngelScriptEngine {

extern const char kMetadataEntry[];

// What both streams share: the dictionary, the engine's type ids and the attributes read from the root.
class CASDictionaryDataStreamBase
{
public:
    CASDictionaryDataStreamBase(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary* dictionary,
                                const CASDictionaryDataStreamBase* root);
    CASDictionaryDataStreamBase(const CASDictionaryDataStreamBase&) = delete;
    CASDictionaryDataStreamBase& operator=(const CASDictionaryDataStreamBase&) = delete;
    virtual ~CASDictionaryDataStreamBase() = default;

protected:
    const Containers::IConstNamedAttributes* FindAttributes() const;

    AngelScript::asIScriptEngine* m_engine;
    AngelScript::CScriptDictionary* m_dictionary;
    // Made on the first request; tried again while the dictionary has none.
    mutable std::unique_ptr<Containers::CNamedAttributes> m_attributes;
    const CASDictionaryDataStreamBase* m_root;
    int m_stringTypeId;
    int m_dictionaryTypeId;
};

class CASDictionaryReadDataStream : public CASDictionaryDataStreamBase, public virtual Serialization::IReadDataStream
{
public:
    // The dictionary is borrowed; a null root makes the stream its own root.
    CASDictionaryReadDataStream(AngelScript::asIScriptEngine* engine, const AngelScript::CScriptDictionary* dictionary,
                                const CASDictionaryDataStreamBase* root = nullptr);

    bool IsIncremental() const override { return false; }
    bool ReadObject(const char* name, Serialization::IDeSerialize& object) override;
    bool ReadData(const char* name, char*& data, std::size_t& size) override;
    bool ReadData(const char* name, char*& data, int& size) override;
    bool ReadString(const char* name, char*& text) override;
    bool ReadDouble(const char* name, double* value) override;
    bool ReadFloat(const char* name, float* value) override;
    bool ReadInt64(const char* name, std::int64_t* value) override;
    bool ReadInt(const char* name, std::int32_t* value) override;
    bool ReadBool(const char* name, bool* value) override;
    bool ReadData(const char* name, void* buffer, std::size_t& size) override;
    const Containers::IConstNamedAttributes* GetAttributes() const override { return FindAttributes(); }

private:
    bool GetText(const char* name, std::string& text) const;
};

class CASDictionaryWriteDataStream : public CASDictionaryDataStreamBase, public virtual Serialization::IWriteDataStream
{
public:
    CASDictionaryWriteDataStream(AngelScript::asIScriptEngine* engine, AngelScript::CScriptDictionary* dictionary,
                                 const CASDictionaryDataStreamBase* root = nullptr);

    bool WriteObject(const char* name, const Serialization::ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, double value) override;
    bool WriteFloat(const char* name, float value) override { return WriteDouble(name, value); }
    bool WriteInt64(const char* name, std::int64_t value) override;
    bool WriteInt(const char* name, std::int32_t value) override { return WriteInt64(name, value); }
    bool WriteBool(const char* name, bool value) override;
    const Containers::IConstNamedAttributes* GetAttributes() const override { return FindAttributes(); }
};

} // namespace Tessik::AngelScriptEngine
