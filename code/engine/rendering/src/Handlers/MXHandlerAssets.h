// The handlers' asset helpers moved to the module's public headers (the particle pass uses them too).
#pragma once

#include "Rendering/Handlers/MXHandlerAssets.h"
