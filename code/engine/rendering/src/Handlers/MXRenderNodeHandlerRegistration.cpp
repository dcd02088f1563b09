#include "Rendering/MXRenderNodeHandlerRegistration.h"

#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"

void MXDeclareRenderNodeHandlerTypes()
{
    // Handler input records, so pipeline data can name them before any handler exists.
    MXDeclareRenderNodeRecordTypes();
}
