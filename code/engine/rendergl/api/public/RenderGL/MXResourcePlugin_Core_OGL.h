// The resource plug-in of the render API "ogl": the cooked data types of the GL back end and the cookers
// that write them. Start-up creates it by the plug-in type name the resource system keeps for its render
// API, calls Initialize once on the main thread and lets it go; what it registered stays.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "ResourceSystem/MXResourcePlugin.h"
#include "TypeManager/MXObjectFactory.h"

class MXRenderApiInfo;

class MXResourcePlugin_Core_OGL final : public MXTypedObject, public MXResourcePlugin
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_OGL)

    // Fatal when the context lacks its registration or cooking view.
    void Initialize(const tInitContext& context) override;

    // The one render API the GL cookers write for: exactly "ogl".
    static bool IsOwnRenderApi(const MXRenderApiInfo* renderApi);
};
