// The WORKER_MODEL element: a sub-model filled from its own file and run on a thread of its own.
#pragma once

#include "serialization/NamedAttributes.h"

namespace Tessik::AppEngine {

class CSkinModelAttributeReader;

class CSkinModelWorkerElement
{
public:
    using Attributes = Containers::IConstNamedAttributes;

    // The context outlives the family.
    explicit CSkinModelWorkerElement(CSkinModelAttributeReader& context) : m_context(context) {}
    CSkinModelWorkerElement(const CSkinModelWorkerElement&) = delete;
    CSkinModelWorkerElement& operator=(const CSkinModelWorkerElement&) = delete;

    bool StartWorkerModel(const Attributes& attributes);

private:
    CSkinModelAttributeReader& m_context;
};

} // namespace Tessik::AppEngine
