// The typed lookups by identifier and the deferred connect commands that every element naming another object
// queues, with the small readers the element families share.
#pragma once

#include "core/AppObjectsDictionary.h"
#include "core/CharString.h"
#include "core/Command.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/Collection.h"
#include "datamodel/ParamInfo.h"
#include "serialization/NamedAttributes.h"
#include "skin/parser/SkinModel.h"

#include <functional>

namespace Tessik::AppEngine {

// ---- typed lookups ----------------------------------------------------------------------------------------

// The kind word a failed lookup names, per interface asked for.
template <class T>
struct TLookupKind;

#define TESSIK_LOOKUP_KIND(TYPE, WORD)                                                                                 \
    template <>                                                                                                        \
    struct TLookupKind<TYPE>                                                                                           \
    {                                                                                                                  \
        static constexpr const char* Word = WORD;                                                                      \
    };

TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureSurface, "surface")
TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureCustomProperty, "custom property")
TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureCurve, "curve")
TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureParam, "parameter")
TESSIK_LOOKUP_KIND(DataModel::Objects::TICaptureString, "string")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureSurface, "read only surface")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureCustomProperty, "read only custom property")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureCurve, "read only curve")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureParam, "read only parameter")
TESSIK_LOOKUP_KIND(DataModel::Objects::TIConstCaptureString, "read only string")
TESSIK_LOOKUP_KIND(DataModel::Objects::IConstAction, "action")
TESSIK_LOOKUP_KIND(DataModel::IConstCollection, "read only collection")
TESSIK_LOOKUP_KIND(Runtime::IDynamicObject, "object")
TESSIK_LOOKUP_KIND(Core::IEventProvider, "event")
TESSIK_LOOKUP_KIND(ISkinModel, "model")
TESSIK_LOOKUP_KIND(DataModel::Objects::IConstParamInfo, "parameter info")

#undef TESSIK_LOOKUP_KIND

// The object of the identifier seen as T, or null; with report set, a missing object or one of another kind is
// logged to the dictionary's log (when it has one).
template <class T>
T* LookupObject(const IConstAppObjectsDictionary& dictionary, const char* id, bool report = true)
{
    return Runtime::FindTypedObject<T>(dictionary, id, report ? dictionary.GetMessageLog() : nullptr,
                                       TLookupKind<T>::Word);
}

DataModel::Objects::TICaptureSurface* GetSurface(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                 bool report = true);
DataModel::Objects::TICaptureCustomProperty* GetCustomProperty(const IConstAppObjectsDictionary& dictionary,
                                                               const char* id, bool report = true);
DataModel::Objects::TICaptureCurve* GetCurve(const IConstAppObjectsDictionary& dictionary, const char* id,
                                             bool report = true);
DataModel::Objects::TICaptureParam* GetParam(const IConstAppObjectsDictionary& dictionary, const char* id,
                                             bool report = true);
DataModel::Objects::TICaptureString* GetString(const IConstAppObjectsDictionary& dictionary, const char* id,
                                               bool report = true);
DataModel::Objects::TIConstCaptureSurface* GetConstSurface(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                           bool report = true);
DataModel::Objects::TIConstCaptureCustomProperty* GetConstCustomProperty(const IConstAppObjectsDictionary& dictionary,
                                                                         const char* id, bool report = true);
DataModel::Objects::TIConstCaptureCurve* GetConstCurve(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                       bool report = true);
DataModel::Objects::TIConstCaptureParam* GetConstParam(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                       bool report = true);
DataModel::Objects::TIConstCaptureString* GetConstString(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                         bool report = true);
DataModel::Objects::IConstAction* GetAction(const IConstAppObjectsDictionary& dictionary, const char* id,
                                            bool report = true);
DataModel::IConstCollection* GetConstCollection(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                bool report = true);
Runtime::IDynamicObject* GetDynamicObject(const IConstAppObjectsDictionary& dictionary, const char* id,
                                          bool report = true);
Core::IEventProvider* GetEventProvider(const IConstAppObjectsDictionary& dictionary, const char* id,
                                       bool report = true);
ISkinModel* GetSkinModel(const IConstAppObjectsDictionary& dictionary, const char* id, bool report = true);
DataModel::Objects::IConstParamInfo* GetParamInfo(const IConstAppObjectsDictionary& dictionary, const char* id,
                                                  bool report = true);

// ---- deferred connect commands -----------------------------------------------------------------------------

// What the three connect commands share: the lookup of their source when the build links the objects. The
// commands keep their own copies of the texts; the target is not theirs.
template <class Target, class Source, class Method>
class TBaseConnectCommand : public virtual Core::TIReturnCommand<bool>
{
protected:
    TBaseConnectCommand(const IConstAppObjectsDictionary& dictionary, Target* target, Method method, const char* id)
        : m_dictionary(dictionary), m_target(target), m_method(method), m_id(id), m_hasId(id != nullptr)
    {
    }

    Source* Find(bool report) const
    {
        return LookupObject<Source>(m_dictionary, m_hasId ? m_id.GetCString() : nullptr, report);
    }

    template <class... A>
    void Call(A&&... arguments) const
    {
        std::invoke(m_method, m_target, std::forward<A>(arguments)...);
    }

    const IConstAppObjectsDictionary& m_dictionary;
    Target* m_target;
    Method m_method;
    Core::CCharString m_id;
    bool m_hasId;
};

// Hands a pointer to the source to the target; a missing optional source is silent and harmless.
template <class Target, class Source>
class TConnectCommand : public TBaseConnectCommand<Target, Source, void (Target::*)(Source*)>
{
    using Base = TBaseConnectCommand<Target, Source, void (Target::*)(Source*)>;

public:
    TConnectCommand(const IConstAppObjectsDictionary& dictionary, Target* target, void (Target::*method)(Source*),
                    const char* id, bool required = true)
        : Base(dictionary, target, method, id), m_required(required)
    {
    }

    bool Execute() override
    {
        Source* source = this->Find(m_required);
        if (source != nullptr)
            this->Call(source);
        return source != nullptr || !m_required;
    }

private:
    bool m_required;
};

template <class Target, class Source>
class TConnectByRefCommand : public TBaseConnectCommand<Target, Source, void (Target::*)(Source&)>
{
    using Base = TBaseConnectCommand<Target, Source, void (Target::*)(Source&)>;

public:
    TConnectByRefCommand(const IConstAppObjectsDictionary& dictionary, Target* target, void (Target::*method)(Source&),
                         const char* id)
        : Base(dictionary, target, method, id)
    {
    }

    bool Execute() override
    {
        Source* source = this->Find(true);
        if (source != nullptr)
            this->Call(*source);
        return source != nullptr;
    }
};

// The target learns the source under the alias when one is given (a formula's own spelling), else under the
// identifier looked up.
template <class Target, class Source>
class TConnectByRefWithIdCommand : public TBaseConnectCommand<Target, Source, void (Target::*)(const char*, Source&)>
{
    using Base = TBaseConnectCommand<Target, Source, void (Target::*)(const char*, Source&)>;

public:
    TConnectByRefWithIdCommand(const IConstAppObjectsDictionary& dictionary, Target* target,
                               void (Target::*method)(const char*, Source&), const char* id,
                               const char* alias = nullptr)
        : Base(dictionary, target, method, id), m_alias(alias), m_hasAlias(alias != nullptr)
    {
    }

    bool Execute() override
    {
        Source* source = this->Find(true);
        if (source != nullptr)
            this->Call(m_hasAlias ? m_alias.GetCString() : this->m_id.GetCString(), *source);
        return source != nullptr;
    }

private:
    Core::CCharString m_alias;
    bool m_hasAlias;
};

// ---- free helpers -----------------------------------------------------------------------------------------

// The state-clone flags a collection element asks for: 1 always, 2 unless "import_variables" is false, 8 when
// "import_defines" is true, 4 when "import_templates" is true.
int GetPreprocessorImportFlags(const Containers::IConstNamedAttributes& attributes);

// A literal text argument: two or more characters between single quotes.
bool IsQuotedText(const char* text);

} // namespace Tessik::AppEngine
