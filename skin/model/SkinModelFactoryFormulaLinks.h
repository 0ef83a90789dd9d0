// The deferred links of objects whose sources are looked up by identifier when the build links the objects,
// and the links of a formula's variables to the objects of the same names.
#pragma once

#include "math/ParametrizedFunction.h"
#include "skin/model/SkinModelBuildContext.h"
#include "skin/model/SkinModelLookups.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessik::AppEngine::FormulaLinks {

// A deferred link whose target takes the source through a callable: the setters of these targets take a
// pointer to a read-only source, or a variable name with it. A missing or wrongly typed source is reported
// and fails the link.
template <class Source, class F>
class TLinkCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    TLinkCommand(const IConstAppObjectsDictionary& dictionary, const char* id, F connect)
        : m_dictionary(dictionary), m_id(id != nullptr ? id : ""), m_connect(std::move(connect))
    {
    }

    bool Execute() override
    {
        Source* source = LookupObject<Source>(m_dictionary, m_id.c_str(), true);
        if (source != nullptr)
            m_connect(*source);
        return source != nullptr;
    }

private:
    const IConstAppObjectsDictionary& m_dictionary;
    std::string m_id;
    F m_connect;
};

template <class Source, class F>
void QueueLink(CSkinModelBuildContext& context, const char* id, F connect)
{
    context.AddLinkCommand(new TLinkCommand<Source, F>(context.GetLookupDictionary(), id, std::move(connect)));
}

// The names of one variable kind, in the formula's order.
inline std::vector<std::string> TakeNames(Containers::IConstValueIterator<const char*>* iterator)
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(iterator);
    std::vector<std::string> result;
    if (names == nullptr)
        return result;
    for (names->GoToFirst(); !names->IsEnd(); names->GoToNext())
        result.emplace_back(names->GetValue());
    return result;
}

// The source of each variable is the object of the same name; parameters first, then curves, then surfaces.
template <class Object, class TFunction>
void QueueFormulaLinks(CSkinModelBuildContext& context, Object* object,
                       Math::TIParametrizedFunction<TFunction>& formula)
{
    for (const std::string& name : TakeNames(formula.GetConstantParameterNames()))
        QueueLink<DataModel::Objects::TIConstCaptureParam>(
            context, name.c_str(), [object, name](DataModel::Objects::TIConstCaptureParam& source) {
                object->BindParamVariable(name.c_str(), &source);
            });
    for (const std::string& name : TakeNames(formula.GetFunctionParameterNames()))
        QueueLink<DataModel::Objects::TIConstCaptureCurve>(
            context, name.c_str(), [object, name](DataModel::Objects::TIConstCaptureCurve& source) {
                object->BindCurveVariable(name.c_str(), &source);
            });
    for (const std::string& name : TakeNames(formula.GetBinaryFunctionParameterNames()))
        QueueLink<DataModel::Objects::TIConstCaptureSurface>(
            context, name.c_str(), [object, name](DataModel::Objects::TIConstCaptureSurface& source) {
                object->BindSurfaceVariable(name.c_str(), &source);
            });
}

} // namespace Tessik::AppEngine::FormulaLinks
