// A skin model without a thread of its own for the model tests, with a log that keeps its texts, the sorted
// identifiers of a dictionary and model objects that count their destruction.
#pragma once

#include "core/MessageLog.h"
#include "datamodel/CaptureObjectIds.h"
#include "skin/parser/SkinModel.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessik::Tests {

class CTextLog : public virtual Core::IMessageLog
{
public:
    void LogMessage(int type, const char* text, int) override { messages.emplace_back(type, text); }
    std::vector<std::pair<int, std::string>> messages;
};

inline std::vector<std::string> IdsOf(const Runtime::IConstDynamicObjectsDictionary& dictionary)
{
    std::vector<std::string> ids;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> it{dictionary.CreateIdsIterator()};
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        ids.emplace_back(it->GetValue());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Model objects that count how many of their kind were destroyed.
template <class Base>
class TCounted : public Base
{
public:
    using Base::Base;
    ~TCounted() override { ++destroyed; }
    static inline int destroyed = 0;
};

class CSkinModelFixture
{
public:
    CSkinModelFixture() : model(nullptr, nullptr, nullptr, &log) {}

    Runtime::IDynamicObject* Find(const char* id) const { return model.GetExposedObjects().GetObject(id); }

    template <class T>
    T* FindAs(const char* id) const
    {
        Runtime::IDynamicObject* object = Find(id);
        return object != nullptr ? Runtime::GetInterfaceOf<T>(*object) : nullptr;
    }

    std::vector<std::string> Ids() const { return IdsOf(model.GetExposedObjects()); }

    CTextLog log;
    AppEngine::CSkinModel model;
};

} // namespace Tessik::Tests
