// A skin parser that writes every element no handler takes back out as XML text: recorded content becomes a
// plain XML document after the preprocessor has run over it (inline SVG pictures).
#pragma once

#include "skin/parser/SkinParser.h"

namespace Tessik::AppEngine {

class CSkinParserToXmlString : public CSkinParser
{
public:
    explicit CSkinParserToXmlString(Core::IMessageLog& log) : CSkinParser(log) {}

    bool CallElementHandler(const char* tag, Containers::INamedAttributes& attributes, bool& handled) override;
    bool CallElementEndHandler(const char* tag, bool& handled) override;

    const char* GetXmlText() const { return m_xmlText.GetCString(); }
    // Hands the text over (delete[]) and starts a new one.
    char* DetachXmlText() { return m_xmlText.Detach(); }

private:
    Core::CCharString m_xmlText;
};

} // namespace Tessik::AppEngine
