// A curve that stands for another one shared between threads: copies share one immutable function.
#pragma once

#include "math/Functions.h"
#include "math/SharedFunction.h"

namespace Tessik::Math {

class CFunctionMTRefCountProxy : public virtual IFunction
{
public:
    static constexpr char ClassId[] = "{3E3CADA2-B8CD-4360-AF31-5DD582AC4DF4}";

    // Takes the function over; null gives an empty proxy.
    explicit CFunctionMTRefCountProxy(IFunction* function = nullptr);
    CFunctionMTRefCountProxy(const CFunctionMTRefCountProxy& other);
    CFunctionMTRefCountProxy& operator=(const CFunctionMTRefCountProxy&) = delete;
    ~CFunctionMTRefCountProxy() override;

    double operator()(double x) const override { return m_item ? m_item->GetItem()(x) : 0.0; }
    void Evaluate(const double* x, double* y, int count) const override;
    void EvaluatePeaks(const double* x, const double* edges, double* y, int count) const override;
    IFunction* Clone() const override { return new CFunctionMTRefCountProxy(*this); }
    const char* GetTypeId() const override { return ClassId; }
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    // True while a copy shares the function. Once false, no other thread reads it through a copy: the
    // owner of a proxy that nobody else can reach may then refill the function for its next use.
    bool IsShared() const
    {
        if (m_item == nullptr || m_item->GetRefCount() > 1)
            return m_item != nullptr;
        // The count's reading is relaxed: a reference taken and given back acquires what the last copy's
        // release published, so that its reads are over before the owner writes.
        m_item->AddRef();
        m_item->Release();
        return false;
    }

private:
    Detail::TFunctionItem<IFunction>* m_item = nullptr;
};

} // namespace Tessik::Math
