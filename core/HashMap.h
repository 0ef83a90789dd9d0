// Hash maps keyed by zero-terminated texts: the registry, dynamic objects, dictionaries and attribute sets
// all look texts up the same way, so the hash and the key handling live here once.
#pragma once

#include "core/CStringUtils.h"

#include <boost/unordered_map.hpp>

#include <cstdint>

namespace Tessik::CoreUtilities {

// 64-bit FNV-1a over the bytes of the text, the terminating zero excluded.
struct CCharHash
{
    std::size_t operator()(const char* text) const noexcept
    {
        std::uint64_t h = 0xcbf29ce484222325ull;
        if (text != nullptr)
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
                h = (h ^ *p) * 0x100000001b3ull;
        return static_cast<std::size_t>(h);
    }
};

// Exact byte comparison of two texts; a null text equals only a null text.
struct CCharEquals
{
    bool operator()(const char* a, const char* b) const noexcept { return Core::StrEquals(a, b); }
};

} // namespace Tessik::CoreUtilities

namespace Tessik::Containers {

// The text's FNV-1a with its bits mixed, for tables whose bucket index takes only the low bits.
inline std::uint64_t HashStringKey(const char* text) noexcept
{
    std::uint64_t h = CoreUtilities::CCharHash()(text);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// A map from owned key texts (heap copies made with StrDuplicate) to values.
template <class V>
using THashMap = boost::unordered_map<const char*, V, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>;

// A map with the bucket count and load factor that the framework's tables start with.
template <class V>
void PrepareHashMap(THashMap<V>& map, std::size_t buckets)
{
    map.max_load_factor(1.0f);
    map.rehash(buckets);
}

// The walk behind the iterators that tables hand out (Base is the iterator interface); it follows the table's
// own order, and adding or removing entries invalidates it.
template <class Base, class Map>
class THashMapWalk : public virtual Base
{
public:
    explicit THashMapWalk(const Map& map) : m_map(map), m_current(map.end()) {}

    bool IsEnd() const override { return m_current == m_map.end(); }
    void GoToEnd() override { m_current = m_map.end(); }
    void GoToFirst() override { m_current = m_map.begin(); }
    void GoToNext() override
    {
        if (m_current != m_map.end())
            ++m_current;
    }

protected:
    const Map& m_map;
    typename Map::const_iterator m_current;
};

} // namespace Tessik::Containers

namespace Tessik::CoreUtilities {

// Removes one entry and frees its key text; the value goes as the map destroys it. Returns the next entry.
template <class V>
typename Containers::THashMap<V>::iterator EraseWithKey(Containers::THashMap<V>& map,
                                                        typename Containers::THashMap<V>::const_iterator it)
{
    const char* key = it->first;
    auto next = map.erase(it);
    delete[] key;
    return next;
}

// Frees every key text and empties the map; values are left to the caller.
template <class V>
void DeleteKeysAndClear(Containers::THashMap<V>& map)
{
    for (auto& entry : map)
        delete[] entry.first;
    map.clear();
}

} // namespace Tessik::CoreUtilities
