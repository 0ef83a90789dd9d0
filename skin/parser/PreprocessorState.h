// What the skin preprocessor knows while a document is read; cloned out of one parser and imported into
// another so that sub-skins and collection items see the definitions, templates and variables around them.
#pragma once

#include "core/CharString.h"
#include "serialization/NamedAttributes.h"
#include "skin/parser/DefineParser.h"
#include "skin/parser/TemplateParser.h"

namespace Tessik::AppEngine {

class CPreprocessorState
{
public:
    // Flags of CSkinParser::ClonePreprocessorState.
    enum : int
    {
        CloneFileAndFolder = 1,
        CloneVariables = 2,
        CloneTemplates = 4,
        CloneDefinitions = 8
    };

    // The definitions and templates report to the log, which may be null.
    explicit CPreprocessorState(Core::IMessageLog* log);
    CPreprocessorState(const CPreprocessorState&) = delete;
    CPreprocessorState& operator=(const CPreprocessorState&) = delete;

    CDefineParser& GetDefinitions() { return m_definitions; }
    const CDefineParser& GetDefinitions() const { return m_definitions; }
    CTemplateParser& GetTemplates() { return m_templates; }
    const CTemplateParser& GetTemplates() const { return m_templates; }
    Containers::CNamedAttributes& GetVariables() { return m_variables; }
    const Containers::CNamedAttributes& GetVariables() const { return m_variables; }

    const char* GetCurrentFolder() const { return m_currentFolder.GetCString(); }
    void SetCurrentFolder(const char* folder) { m_currentFolder = folder; }
    const char* GetCurrentFile() const { return m_currentFile.GetCString(); }
    void SetCurrentFile(const char* file) { m_currentFile = file; }

private:
    CDefineParser m_definitions;
    CTemplateParser m_templates;
    Containers::CNamedAttributes m_variables;
    Core::CCharString m_currentFolder;
    Core::CCharString m_currentFile;
};

} // namespace Tessik::AppEngine
