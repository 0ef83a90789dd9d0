// The model factory fixture with the lookups the tests of the collection and group elements need.
#pragma once

#include "SkinModelFactoryFixture.h"
#include "skin/parser/SkinCollection.h"

#include <memory>
#include <string>

namespace Tessik::Testing {

class CCollectionFixture : public CSkinModelFactoryFixture
{
protected:
    Runtime::IDynamicObject* Find(const char* id) const { return model.GetExposedObjects().GetObject(id); }

    // The skin collection published under the identifier, or null.
    AppEngine::CSkinCollectionBase* Collection(const char* id) const
    {
        Runtime::IDynamicObject* object = Find(id);
        if (object == nullptr)
            return nullptr;
        return dynamic_cast<AppEngine::CSkinCollectionBase*>(
            Runtime::GetInterfaceOf<DataModel::IConstCollection>(*object));
    }

    DataModel::Objects::TICaptureParam* Param(const char* id) const
    {
        return AppEngine::GetParam(model.GetExposedObjects(), id, false);
    }

    static std::string Text(const DataModel::Objects::TIConstCaptureParam& param)
    {
        const std::unique_ptr<char[]> text(param.GetValueAsText());
        return text != nullptr ? text.get() : "";
    }
};

} // namespace Tessik::Testing
