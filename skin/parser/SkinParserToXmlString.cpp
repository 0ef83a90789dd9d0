/*
 * Turns parse events back into XML text, appended to one string in the order the events arrive.
 * Each event goes to the base parser first; only what stays unhandled there is written out and
 * then marked as handled, so the text holds just the elements the base left over.
 */
#include "skin/parser/SkinParserToXmlString.h"

#include "serialization/XmlEscape.h"

#include <memory>

namespace Tessik::AppEngine {

bool CSkinParserToXmlString::CallElementHandler(const char* tag, Containers::INamedAttributes& attributes,
                                                bool& handled)
{
    const bool result = CSkinParser::CallElementHandler(tag, attributes, handled);
    if (handled)
        return result;
    m_xmlText.Append("<");
    m_xmlText.Append(tag);
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
    // Names and values come from two separate iterators, which must advance in step so that each
    // name is paired with its own value.
    for (names->GoToFirst(), values->GoToFirst(); !names->IsEnd() && !values->IsEnd();
         names->GoToNext(), values->GoToNext()) {
        m_xmlText.Append(" ");
        m_xmlText.Append(names->GetValue());
        m_xmlText.Append("=\"");
        // The escaped copy is an array owned here. A null copy leaves the value empty, but the
        // quotes are still closed.
        std::unique_ptr<char[]> escaped(Serialization::EscapeXmlText(values->GetValue()));
        if (escaped)
            m_xmlText.Append(escaped.get());
        m_xmlText.Append("\"");
    }
    m_xmlText.Append(">\n");
    handled = true;
    return result;
}

bool CSkinParserToXmlString::CallElementEndHandler(const char* tag, bool& handled)
{
    const bool result = CSkinParser::CallElementEndHandler(tag, handled);
    if (handled)
        return result;
    m_xmlText.Append("</");
    m_xmlText.Append(tag);
    m_xmlText.Append(">\n");
    handled = true;
    return true;
}

} // namespace Tessik::AppEngine
