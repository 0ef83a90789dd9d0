// Load-time registration of the four curve operations: the registry creates them empty and not owning,
// and a reader fills them.
#include "datamodel/FunctionsOperation.h"

#include "core/ObjectsFactory.h"

template class Tessik::Runtime::TStaticFactory<Tessik::Math::CFunctionsSum, Tessik::Math::IFunction>;
template class Tessik::Runtime::TStaticFactory<Tessik::Math::CFunctionsDifference, Tessik::Math::IFunction>;
template class Tessik::Runtime::TStaticFactory<Tessik::Math::CFunctionsProduct, Tessik::Math::IFunction>;
template class Tessik::Runtime::TStaticFactory<Tessik::Math::CFunctionsDivision, Tessik::Math::IFunction>;
