// Loading a model object from a file and saving it to one: skin actions find these on the objects' dynamic
// objects.
#pragma once

#include "core/TypeInfo.h"

namespace Tessik::DataModel {

class IFileLoader
{
public:
    virtual bool Load(const char* path) = 0;
    virtual ~IFileLoader() = default;
};

class IFileSaver
{
public:
    virtual bool Save(const char* path) const = 0;
    virtual ~IFileSaver() = default;
};

} // namespace Tessik::DataModel

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::IFileLoader>
{
    static constexpr char Id[] = "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}";
    static constexpr char Name[] = "IFileLoader";
};

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::IFileSaver>
{
    static constexpr char Id[] = "{E706244D-E092-4670-BF22-3556D6B36683}";
    static constexpr char Name[] = "IFileSaver";
};
