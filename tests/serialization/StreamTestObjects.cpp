/*
 * Defines the live shape counter and instantiates the factories for circle and square.
 */
#include "StreamTestObjects.h"

int TestObjects::g_liveShapes = 0;

template class Tessik::Runtime::TStaticFactory<TestObjects::CCircle, TestObjects::IShape>;
template class Tessik::Runtime::TStaticFactory<TestObjects::CSquare, TestObjects::IShape>;
