// The WORKER_MODEL element: a sub-model filled from its own file and run on a thread of its own.
#pragma once

#include "serialization/NamedAttributes.h"

namespace Tessik::AppEngine {

class CSkinModelFactory;

class CSkinModelWorkerElement
{
public:
    using Attributes = Containers::IConstNamedAttributes;

    explicit CSkinModelWorkerElement(CSkinModelFactory& factory) : m_factory(factory) {}
    CSkinModelWorkerElement(const CSkinModelWorkerElement&) = delete;
    CSkinModelWorkerElement& operator=(const CSkinModelWorkerElement&) = delete;

    bool StartWorkerModel(const Attributes& attributes);

private:
    CSkinModelFactory& m_factory;
};

} // namespace Tessik::AppEngine
