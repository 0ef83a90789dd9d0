// Escaping of texts written into XML attribute values.
#pragma once

namespace Tessik::Serialization {

// A new array (array delete), or null for a null or empty text. Control bytes become "&#xHH;", quotes and
// angle brackets their entities; an existing "&#x" + hexadecimal digits + ";" reference is kept, and every
// other "&" becomes "&amp;", so no text can break out of the attribute it is written into.
char* EscapeXmlText(const char* text);

} // namespace Tessik::Serialization
