// The look of a trail link: a textured strip the trail component draws between two points.
#pragma once

#include "codelib/GHReflection.h"

#include <string>

class MXProjectData_Core_Raw_Texture;
class MXCompiledShaderPass_Ref;

class GHProjectData_TrailInfo : public MXXRefObject<GHProjectData_TrailInfo>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_TrailInfo)
    GHProjectData_TrailInfo() = default;
    GHProjectData_TrailInfo(const GHProjectData_TrailInfo&) = delete;
    GHProjectData_TrailInfo& operator=(const GHProjectData_TrailInfo&) = delete;
    virtual ~GHProjectData_TrailInfo() = default;

    std::string m_strName;
    MXProjectData_Core_Raw_Texture* m_pLinkTexture = nullptr; // not owned
    MXCompiledShaderPass_Ref* m_pLinkShader = nullptr;        // not owned
    float m_fTrailSpacing = 0.0f;                             // strip length per texture repeat
    float m_fTrailWidth = 0.0f;                               // each edge's distance from the segment

    // The strip is drawn only with both its texture and its shader.
    bool CanDraw() const { return m_pLinkTexture && m_pLinkShader; }
};
