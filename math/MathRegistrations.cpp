// Load-time registration of every function kind and function-valued property value.
#include "core/ObjectsFactory.h"
#include "math/EmptyDynamicPropertyValue.h"
#include "math/EnvelopeTransformFunction.h"
#include "math/FunctionMTRefCountProxy.h"
#include "math/FunctionProxy.h"
#include "math/FunctionsCombination.h"
#include "math/FunctionsComposition.h"
#include "math/GenericPropertyValueWrapper.h"
#include "math/IfFunction.h"
#include "math/StatelessFunctions.h"

using namespace Tessik::Math;
using Tessik::DataModel::Objects::CEmptyDynamicPropertyValue;
using Tessik::DataModel::Objects::GenericPropertyValueWrapper;
using Tessik::DataModel::Objects::IDynamicPropertyValue;

// An explicit instantiation defines the factory's members here, static data members and their
// initialisers included, though nothing below refers to them. The language allows one such
// definition per class and interface pair in the whole program, so a pair must not be listed
// twice. The semicolon is part of the macro, and C must not hold a bare comma, which would split
// it into two arguments.
#define TESSIK_REGISTER(C, I) template struct Tessik::Runtime::TStaticFactory<C, I>;
// Only name is used; id and proto just match the shape of the list entries. The function's address
// is the template argument, so different library functions become different classes, each with its
// own factory.
#define TESSIK_REGISTER_UNARY(name, id, proto) TESSIK_REGISTER(TFunction<&FunctionsLibrary::name>, IFunction)
#define TESSIK_REGISTER_BINARY(name, id, proto)                                                                        \
    TESSIK_REGISTER(TBinaryFunction<&FunctionsLibrary::name>, IBinaryFunction)

// The second argument picks the interface whose factory is instantiated, so function, binary
// function and constant variants need separate lines.
TESSIK_REGISTER(CConstantFunction, IFunction)
TESSIK_REGISTER(CFunctionsIf, IFunction)
TESSIK_UNARY_FUNCTIONS(TESSIK_REGISTER_UNARY)
TESSIK_REGISTER(CFunctionsCombination, IFunction)
TESSIK_REGISTER(CFunctionsComposition, IFunction)
TESSIK_REGISTER(CFunctionProxy, IFunction)
TESSIK_REGISTER(Tessik::Audio::DSP::Functions::CEnvelopeTransformFunction, IFunction)
TESSIK_REGISTER(CFunctionMTRefCountProxy, IFunction)

TESSIK_REGISTER(CConstantBinaryFunction, IBinaryFunction)
TESSIK_REGISTER(CBinaryFunctionsIf, IBinaryFunction)
TESSIK_BINARY_FUNCTIONS(TESSIK_REGISTER_BINARY)
TESSIK_REGISTER(CBinaryFunctionsCombination, IBinaryFunction)
TESSIK_REGISTER(CBinaryFunctionComposition, IBinaryFunction)
TESSIK_REGISTER(CBinaryFunctionProxy, IBinaryFunction)

TESSIK_REGISTER(CConstantsIf, IConstant)
TESSIK_REGISTER(CConstant, IConstant)
TESSIK_REGISTER(CConstantsCombination, IConstant)
TESSIK_REGISTER(CConstantComposition, IConstant)

TESSIK_REGISTER(CEmptyDynamicPropertyValue, IDynamicPropertyValue)
TESSIK_REGISTER(GenericPropertyValueWrapper<IBinaryFunction>, IDynamicPropertyValue)
TESSIK_REGISTER(GenericPropertyValueWrapper<IFunction>, IDynamicPropertyValue)
