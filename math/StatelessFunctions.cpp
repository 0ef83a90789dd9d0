/*
 * Defines the getters that the header declares, by expanding the same function lists again with
 * macros that now carry bodies. One list entry thus yields both the declaration and the
 * definition, and the two cannot drift apart.
 */
#include "math/StatelessFunctions.h"

namespace Tessik::Math {

// The header declares the getters through these macros; here they define them.
#undef TESSIK_UNARY_PROTOTYPE_1
#undef TESSIK_BINARY_PROTOTYPE_1
// The object is made on the first call and never deleted, so the reference stays valid even while
// other static objects are destroyed at exit. The language makes the initialisation of a local
// static thread-safe.
#define TESSIK_UNARY_PROTOTYPE_1(name)                                                                                 \
    const IFunction& Get##name##Function()                                                                             \
    {                                                                                                                  \
        static const auto& prototype = *new TFunction<&FunctionsLibrary::name>;                                        \
        return prototype;                                                                                              \
    }
#define TESSIK_BINARY_PROTOTYPE_1(name)                                                                                \
    const IBinaryFunction& Get##name##Function()                                                                       \
    {                                                                                                                  \
        static const auto& prototype = *new TBinaryFunction<&FunctionsLibrary::name>;                                  \
        return prototype;                                                                                              \
    }
// The header's selector macro is still in force; it looks up the _1 macro only when expanded here,
// and so finds the bodies above.
TESSIK_UNARY_FUNCTIONS(TESSIK_UNARY_PROTOTYPE)
TESSIK_BINARY_FUNCTIONS(TESSIK_BINARY_PROTOTYPE)

} // namespace Tessik::Math
