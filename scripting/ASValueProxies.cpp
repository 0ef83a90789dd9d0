// The value kinds (parameters, strings, curves, surfaces) and custom properties.
#include "scripting/ASProxies.h"

#include "math/GenericPropertyValueWrapper.h"
#include "scripting/ASDictionaryDataStream.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/ValueSerializer.h"

#include <angelscript.h>
#include <angelscript/scriptdictionary.h>

namespace Tessik::AppEngineAngelScript {

using namespace AngelScript;
using namespace DataModel::Objects;

// ---- parameters --------------------------------------------------------------------------------------------

CASConstCaptureParamProxy::CASConstCaptureParamProxy(CASProxySet& set, const TIConstCaptureParam* param,
                                                     EScriptObjectKind kind)
    : CASProxyBase(set, kind), m_const(param)
{
}

// A parameter that fails the Usable check reads as 0, so a script formula still gets a number.
double CASConstCaptureParamProxy::Value() const
{
    return Usable(m_const) ? m_const->GetValue() : 0;
}

// The same parameter is kept twice: the base holds it for reading and m_writable holds it for
// writing. Both have to be dropped together.
CASCaptureParamProxy::CASCaptureParamProxy(CASProxySet& set, TICaptureParam* param)
    : CASConstCaptureParamProxy(set, param, kParamKind), m_writable(param)
{
}

void CASCaptureParamProxy::Disconnect()
{
    // The base class knows nothing of m_writable, so it is cleared here as well. Left set, it
    // would give Assign a pointer that had survived the disconnect.
    CASConstCaptureParamProxy::Disconnect();
    m_writable = nullptr;
}

// A plain value change: no gesture begins or ends, and the parameter applies its own rules.
CASCaptureParamProxy& CASCaptureParamProxy::Assign(double x)
{
    if (Usable(m_writable))
        m_writable->SetValue(x);
    // The proxy itself is returned even when nothing was written, so chained assignments in a
    // script keep a valid reference.
    return *this;
}

// ---- strings -----------------------------------------------------------------------------------------------

CASConstCaptureStringProxy::CASConstCaptureStringProxy(CASProxySet& set, const TIConstCaptureString* text,
                                                       EScriptObjectKind kind)
    : CASProxyBase(set, kind), m_const(text)
{
}

std::string CASConstCaptureStringProxy::Value() const
{
    if (!Usable(m_const))
        return std::string();
    // The text may be null, and building a std::string from null is undefined, so null is turned
    // into empty text. The result is a copy that no longer depends on the captured string.
    const char* text = m_const->GetValue();
    return text != nullptr ? text : "";
}

std::string CASConstCaptureStringProxy::AddProxy(const CASConstCaptureStringProxy& other) const
{
    // Reading the left side into a local first fixes the order of the two reads. An unusable side
    // adds nothing: "ab" plus an unusable proxy gives "ab".
    std::string text = Value();
    return text + other.Value();
}

std::string CASConstCaptureStringProxy::AddText(const std::string& text) const
{
    return Value() + text;
}

CASCaptureStringProxy::CASCaptureStringProxy(CASProxySet& set, TICaptureString* text)
    : CASConstCaptureStringProxy(set, text, kStringKind), m_writable(text)
{
}

void CASCaptureStringProxy::Disconnect()
{
    CASConstCaptureStringProxy::Disconnect();
    m_writable = nullptr;
}

CASCaptureStringProxy& CASCaptureStringProxy::AssignText(const std::string& text)
{
    // Only a C string is passed on, without a length, so text behind an embedded null character
    // does not reach the captured string.
    if (Usable(m_writable))
        m_writable->SetValue(text.c_str());
    return *this;
}

// The source first: a dead source reads as the empty text and the write still happens.
CASCaptureStringProxy& CASCaptureStringProxy::AddAssignProxy(const CASConstCaptureStringProxy& other)
{
    // Both texts are copies taken before the write, so appending a proxy to itself works: "ab"
    // becomes "abab".
    const std::string tail = other.Value();
    return AssignText(Value() + tail);
}

CASCaptureStringProxy& CASCaptureStringProxy::AddAssignText(const std::string& text)
{
    // Usable is checked twice, once for the read and again in AssignText. If this string is
    // unusable, the read gives empty text and the write is skipped.
    return AssignText(Value() + text);
}

// ---- curves and surfaces -----------------------------------------------------------------------------------

CASConstCaptureCurveProxy::CASConstCaptureCurveProxy(CASProxySet& set, const TIConstCaptureCurve* curve,
                                                     EScriptObjectKind kind)
    : CASProxyBase(set, kind), m_const(curve)
{
}

double CASConstCaptureCurveProxy::Call(double x) const
{
    // The function is fetched anew on each call and nothing is cached, so a script sees the curve
    // as it is at that moment.
    return Usable(m_const) ? m_const->GetValue()(x) : 0;
}

CASConstCaptureSurfaceProxy::CASConstCaptureSurfaceProxy(CASProxySet& set, const TIConstCaptureSurface* surface,
                                                         EScriptObjectKind kind)
    : CASProxyBase(set, kind), m_const(surface)
{
}

double CASConstCaptureSurfaceProxy::Call(double x, double y) const
{
    // Works like the curve proxy with two arguments; an unusable surface gives 0.
    return Usable(m_const) ? m_const->GetValue()(x, y) : 0;
}

// ---- custom properties -------------------------------------------------------------------------------------

// An object value without a name goes straight into the dictionary: its values become the dictionary's own
// entries. The running script's engine gives the dictionary's types.
bool SaveObjectValueTo(const Runtime::IDynamicObject& object, CScriptDictionary& dictionary)
{
    // The object must offer the serializing interface and a script must be running on this thread,
    // because the engine comes from its context. Both are checked before any stream exists, so on
    // these failures the dictionary is left untouched.
    const auto* serializer = Runtime::GetInterfaceOf<Serialization::IValueSerialize>(object);
    asIScriptContext* context = asGetActiveContext();
    if (serializer == nullptr || context == nullptr)
        return false;
    // The stream and its holder live on the stack and are valid only until Serialize returns.
    AngelScriptEngine::CASDictionaryWriteDataStream stream(context->GetEngine(), &dictionary);
    Serialization::CWriteDataStreamAttribute holder(&stream, "");
    return serializer->Serialize(holder);
}

bool LoadObjectValueFrom(Runtime::IDynamicObject& object, const CScriptDictionary& dictionary)
{
    // The mirror of SaveObjectValueTo: without the interface or an active context, the object
    // keeps its present value.
    auto* deserializer = Runtime::GetInterfaceOf<Serialization::IValueDeSerialize>(object);
    asIScriptContext* context = asGetActiveContext();
    if (deserializer == nullptr || context == nullptr)
        return false;
    AngelScriptEngine::CASDictionaryReadDataStream stream(context->GetEngine(), &dictionary);
    Serialization::CReadDataStreamAttribute holder(&stream, "");
    return deserializer->DeSerialize(holder);
}

CASConstCaptureCustomPropertyProxy::CASConstCaptureCustomPropertyProxy(CASProxySet& set,
                                                                       Runtime::IDynamicObject* object,
                                                                       EScriptObjectKind kind)
    : CASProxyBase(set, kind), m_const(object)
{
}

bool CASConstCaptureCustomPropertyProxy::SaveTo(CScriptDictionary& dictionary) const
{
    // The order of the two operands matters: the pointer is dereferenced only after Usable has
    // accepted it.
    return Usable(m_const) && SaveObjectValueTo(*m_const, dictionary);
}

CASCaptureCustomPropertyProxy::CASCaptureCustomPropertyProxy(CASProxySet& set, Runtime::IDynamicObject* object)
    : CASConstCaptureCustomPropertyProxy(set, object, kPropertyKind), m_writable(object)
{
}

void CASCaptureCustomPropertyProxy::Disconnect()
{
    CASConstCaptureCustomPropertyProxy::Disconnect();
    m_writable = nullptr;
}

bool CASCaptureCustomPropertyProxy::LoadFrom(const CScriptDictionary& dictionary)
{
    return Usable(m_writable) && LoadObjectValueFrom(*m_writable, dictionary);
}

CASCaptureCustomPropertyProxy&
CASCaptureCustomPropertyProxy::AssignProperty(const CASConstCaptureCustomPropertyProxy& other)
{
    // The thread is checked before either proxy's pointer is looked at. On a wrong thread nothing
    // is written.
    if (!OnOwnerThread())
        return *this;
    // Usable is not called here. A disconnected proxy and an object lacking the needed interface
    // both end up as null, on either side, and are reported together below.
    auto* target = m_writable != nullptr ? Runtime::GetInterfaceOf<TICaptureCustomProperty>(*m_writable) : nullptr;
    const auto* source = other.GetConst() != nullptr
                             ? Runtime::GetInterfaceOf<TIConstCaptureCustomProperty>(
                                   static_cast<const Runtime::IDynamicObject&>(*other.GetConst()))
                             : nullptr;
    // Both sides must be present before anything is written, so the target keeps its old value
    // when the exception is raised.
    if (target == nullptr || source == nullptr)
        RaiseScriptException(kDeadObjectAccess);
    else
        target->SetValue(source->GetValue());
    return *this;
}

// The property keeps its own copy of the curve's current function, held by a curve property value.
CASCaptureCustomPropertyProxy& CASCaptureCustomPropertyProxy::AssignCurve(const CASConstCaptureCurveProxy& curve)
{
    if (!OnOwnerThread())
        return *this;
    auto* target = m_writable != nullptr ? Runtime::GetInterfaceOf<TICaptureCustomProperty>(*m_writable) : nullptr;
    // The curve's pointer has to be tested before its function is fetched below, since that step
    // dereferences it.
    if (target == nullptr || curve.GetConst() == nullptr) {
        RaiseScriptException(kDeadObjectAccess);
        return *this;
    }
    // The wrapper is a local built from the address of the curve's function, so only the copy that
    // the property makes outlives this call.
    const GenericPropertyValueWrapper<Math::IFunction> value(&curve.GetConst()->GetValue());
    target->SetValue(value);
    return *this;
}

} // namespace Tessik::AppEngineAngelScript
