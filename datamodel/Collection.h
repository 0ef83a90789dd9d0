// Model objects that hold a number of items: a saved model state stores their counts and sets them back
// before the items' own values are restored, so that the restored items find their objects.
#pragma once

#include "core/Containers.h"
#include "core/TypeInfo.h"
#include "datamodel/Connect.h"

namespace Tessik::DataModel {

class IConstCollection : public virtual Core::IDisconnect, public virtual Containers::IConstCount
{};

class ICollection : public virtual IConstCollection, public virtual Containers::ICount
{};

} // namespace Tessik::DataModel

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::IConstCollection>
{
    static constexpr char Id[] = "{678763D0-382C-4946-A1B9-5F13ACD72127}";
    static constexpr char Name[] = "IConstCollection";
};

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::ICollection>
{
    static constexpr char Id[] = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";
    static constexpr char Name[] = "ICollection";
};
