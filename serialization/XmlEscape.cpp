/*
 * Turns a text into a form that can stand inside an XML attribute value, in one pass from left to
 * right that builds the result in a string and copies it into a new array.
 */
#include "serialization/XmlEscape.h"

#include <cstdio>
#include <string>

namespace Tessik::Serialization {

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of a well-formed hexadecimal character reference starting at text, or 0.
std::size_t HexReferenceLength(const char* text)
{
    // "&#x0A;" gives 6 and "&#x;" gives 0 for want of a digit. Each test stops at the terminating
    // zero, so nothing past it is read.
    if (text[0] != '&' || text[1] != '#' || text[2] != 'x')
        return 0;
    std::size_t i = 3;
    while (IsHexDigit(text[i]))
        ++i;
    return i > 3 && text[i] == ';' ? i + 1 : 0;
}

} // namespace

char* EscapeXmlText(const char* text)
{
    if (text == nullptr || *text == 0)
        return nullptr;
    std::string out;
    for (const char* p = text; *p != 0;) {
        // Unsigned, because a byte such as 0xC3 would be negative as a signed char and pass for a
        // control byte below.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20) {
            char reference[8];
            std::snprintf(reference, sizeof(reference), "&#x%02X;", c);
            out += reference;
        } else if (c == '"')
            out += "&quot;";
        else if (c == '\'')
            out += "&apos;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&') {
            if (const std::size_t length = HexReferenceLength(p)) {
                out.append(p, length);
                p += length;
                continue;
            }
            out += "&amp;";
        } else
            out += static_cast<char>(c);
        ++p;
    }
    char* result = new char[out.size() + 1];
    out.copy(result, out.size());
    result[out.size()] = 0;
    return result;
}

} // namespace Tessik::Serialization
