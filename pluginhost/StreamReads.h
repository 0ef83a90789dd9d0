// Texts and blocks read from a stream into holders that free them: the stream hands each one out as a new[]
// buffer of the caller's.
#pragma once

#include "serialization/DataStream.h"

#include <cstddef>
#include <memory>

namespace Tessik::Audio::PluginHost {

// What one read under a name gave; data is null when the stream handed nothing out.
template <class TSize>
struct TStreamBlock
{
    bool read = false;
    std::unique_ptr<char[]> data;
    TSize size = 0;
};

// TSize chooses the stream's reader: std::size_t or int.
template <class TSize = std::size_t>
TStreamBlock<TSize> ReadBlock(Serialization::IReadDataStream& stream, const char* name)
{
    TStreamBlock<TSize> block;
    char* data = nullptr;
    block.read = stream.ReadData(name, data, block.size);
    block.data.reset(data);
    return block;
}

struct CStreamText
{
    bool read = false;
    std::unique_ptr<char[]> text;
    // The text, or "" when the stream handed none out.
    const char* Get() const { return text != nullptr ? text.get() : ""; }
};

inline CStreamText ReadText(Serialization::IReadDataStream& stream, const char* name)
{
    CStreamText result;
    char* text = nullptr;
    result.read = stream.ReadString(name, text);
    result.text.reset(text);
    return result;
}

} // namespace Tessik::Audio::PluginHost
