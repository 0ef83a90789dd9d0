/*
 * Forwards a curve's calls to one reference-counted function that copies of the proxy share, and
 * answers zeros while it holds none. Copying takes another reference and destruction gives it
 * back. Reading from a stream exchanges the held item, so the other copies keep the function they
 * had.
 */
#include "math/FunctionMTRefCountProxy.h"

namespace Tessik::Math {

CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(IFunction* function)
    : m_item(function ? Detail::MakeFunctionItem<IFunction>(function) : nullptr)
{
}

CFunctionMTRefCountProxy::CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& other) : m_item(other.m_item)
{
    // The pointer is already copied, so this reference must be counted before the destructor can
    // give it back.
    if (m_item)
        m_item->AddRef();
}

CFunctionMTRefCountProxy::~CFunctionMTRefCountProxy()
{
    if (m_item)
        m_item->Release();
    m_item = nullptr;
}

void CFunctionMTRefCountProxy::EvaluatePeaks(const double* x, const double* edges, double* y, int count) const
{
    if (m_item) {
        m_item->GetItem().EvaluatePeaks(x, edges, y, count);
        return;
    }
    Evaluate(x, y, count);
}

void CFunctionMTRefCountProxy::Evaluate(const double* x, double* y, int count) const
{
    if (m_item) {
        m_item->GetItem().Evaluate(x, y, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        y[i] = 0.0;
}

bool CFunctionMTRefCountProxy::Serialize(Serialization::IWriteDataStream& stream) const
{
    const Serialization::CTypeSerializer writer(m_item ? &m_item->GetItem() : nullptr);
    return stream.WriteObject("value", writer);
}

bool CFunctionMTRefCountProxy::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool incremental = stream.IsIncremental();
    Detail::TSharedRead<IFunction> read =
        Detail::ReadSharedFunction<IFunction>(stream, "value", m_item ? &m_item->GetItem() : nullptr);
    // A failed full read still replaces the item, whereas a failed incremental read keeps the
    // present one and reports success.
    const bool install = read.ok || !incremental;
    // A private copy that was not completely read is never installed.
    if (install)
        Detail::ReplaceFunctionItem<IFunction>(m_item, Detail::ReleaseTarget(read));
    return read.ok || incremental;
}

} // namespace Tessik::Math
