// The host window of the control tests now serves the viewer tests too.
#pragma once

#include "widgets/ControlsFixture.h"
