// The names of a list of descriptions, for comparing whole lists in one expectation.
#pragma once

#include <string>
#include <vector>

template <typename V>
std::vector<std::string> Names(const V& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.emplace_back(list.Get(i).GetName());
    return names;
}
