#include "Rendering/MXRenderNodeHandlerRegistration.h"

#include "Rendering/MXRenderNodeHandler_PresentSwapChain.h"

void MXDeclareRenderNodeHandlerTypes()
{
    // Handler input records, so pipeline data can name them before any handler exists.
    MXRenderNodeHandler_PresentSwapChain_Input::GetReflectedDataType();
}
