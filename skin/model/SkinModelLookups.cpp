// Typed lookups by identifier and the small readers the element families share.
#include "skin/model/SkinModelLookups.h"

#include <string>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;

// The named lookups, one per interface.
#define TESSIK_TYPED_LOOKUP(NAME, TYPE)                                                                                \
    TYPE* NAME(const IConstAppObjectsDictionary& dictionary, const char* id, bool report)                              \
    {                                                                                                                  \
        return LookupObject<TYPE>(dictionary, id, report);                                                             \
    }

// Each of these lookups forwards to LookupObject for one interface, so they differ only in the
// type asked for and in the kind word that gets logged.
TESSIK_TYPED_LOOKUP(GetSurface, TICaptureSurface)
TESSIK_TYPED_LOOKUP(GetCustomProperty, TICaptureCustomProperty)
TESSIK_TYPED_LOOKUP(GetCurve, TICaptureCurve)
TESSIK_TYPED_LOOKUP(GetParam, TICaptureParam)
TESSIK_TYPED_LOOKUP(GetString, TICaptureString)
TESSIK_TYPED_LOOKUP(GetConstSurface, TIConstCaptureSurface)
TESSIK_TYPED_LOOKUP(GetConstCustomProperty, TIConstCaptureCustomProperty)
TESSIK_TYPED_LOOKUP(GetConstCurve, TIConstCaptureCurve)
TESSIK_TYPED_LOOKUP(GetConstParam, TIConstCaptureParam)
TESSIK_TYPED_LOOKUP(GetConstString, TIConstCaptureString)
TESSIK_TYPED_LOOKUP(GetAction, IConstAction)
TESSIK_TYPED_LOOKUP(GetConstCollection, DataModel::IConstCollection)
TESSIK_TYPED_LOOKUP(GetDynamicObject, Runtime::IDynamicObject)
TESSIK_TYPED_LOOKUP(GetEventProvider, Core::IEventProvider)
TESSIK_TYPED_LOOKUP(GetSkinModel, ISkinModel)
TESSIK_TYPED_LOOKUP(GetParamInfo, IConstParamInfo)

#undef TESSIK_TYPED_LOOKUP

int GetPreprocessorImportFlags(const Containers::IConstNamedAttributes& attributes)
{
    // The values are separate bits added to a base of 1. With no attributes the result is 1 + 2 =
    // 3; import_variables false with import_defines true gives 1 + 8 = 9; all three true give 15.
    int flags = 1;
    if (!attributes.IsFalse("import_variables"))
        flags |= 2;
    if (attributes.IsTrue("import_defines"))
        flags |= 8;
    if (attributes.IsTrue("import_templates"))
        flags |= 4;
    return flags;
}

bool IsQuotedText(const char* text)
{
    // Must come first, since measuring the length of a null pointer is undefined.
    if (text == nullptr)
        return false;
    const std::size_t length = std::char_traits<char>::length(text);
    // The length counts the quotes themselves. An empty text stops at the length test before
    // text[length - 1] could be reached, and a lone quote is refused although it is both first and
    // last character; '' passes as a quoted empty text.
    return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

} // namespace Tessik::AppEngine
