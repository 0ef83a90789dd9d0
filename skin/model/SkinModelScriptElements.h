// The persistence, exposure and script elements, and the build stages that hand the model to the scripts.
#pragma once

#include "serialization/NamedAttributes.h"

#include <map>
#include <string>

namespace Tessik::AppEngine {

class CSkinModelAttributeReader;

class CSkinModelScriptElements
{
public:
    using Attributes = Containers::IConstNamedAttributes;

    // The context outlives the family.
    explicit CSkinModelScriptElements(CSkinModelAttributeReader& context) : m_context(context) {}
    CSkinModelScriptElements(const CSkinModelScriptElements&) = delete;
    CSkinModelScriptElements& operator=(const CSkinModelScriptElements&) = delete;

    bool StartPersistentObjects(const Attributes& attributes);
    bool StartExposedObjects(const Attributes& attributes);
    bool StartScript(const Attributes& attributes);
    bool StartScriptObjectClass(const Attributes& attributes);

    // Compiles the script model from the model's objects the scripts may reach; true without an engine.
    bool PreCompileScriptModel();
    // Records the persistent and the script objects in the owner model (else the model), then builds the script
    // model and compiles the scripts.
    bool StoreObjectsInformation();
    // Section numbering starts again.
    void Reset() { m_sectionCounts.clear(); }

private:
    // The file followed by "#" and the next section number of that file (1 the first time in a build).
    std::string NextScriptSectionName(const char* file);

    std::map<std::string, int> m_sectionCounts;

    CSkinModelAttributeReader& m_context;
};

} // namespace Tessik::AppEngine
