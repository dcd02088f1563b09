/*
 * Keeps a box registered with the light exclusion service for as long as the actor code lives.
 * Init_PreComponents builds the box from the entry's editor shape and stores the returned id,
 * which the destructor uses to remove the volume again.
 */
#include "actorcodes/MXActorCode_LightExclusionVolume.h"

#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXLightExclusion.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"

MX_IMPLEMENT_ACTOR_CODE(MXActorCode_LightExclusionVolume)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorCode_LightExclusionVolume, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

MXActorCode_LightExclusionVolume::~MXActorCode_LightExclusionVolume()
{
    // kNoVolume means that nothing was registered, so there is nothing to take back.
    if (m_ulVolumeId == kNoVolume)
        return;
    if (MXLightExclusionInterface* service = MXLightExclusionInterface::GetInstance())
        service->RemoveVolume(m_ulVolumeId);
}

void MXActorCode_LightExclusionVolume::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entryData,
                                                          MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    m_uiCodeFlags &= ~kUpdateFlag;
    MXLightExclusionInterface* service = MXLightExclusionInterface::GetInstance();
    // An id that is already set blocks a second registration, which would overwrite the first id
    // and leave its volume without an owner.
    if (!entryData || !entryData->m_pDefaultEditorShape || !service || m_ulVolumeId != kNoVolume)
        return;
    const MXAABB& local = entryData->m_pDefaultEditorShape->GetBounds();
    const MXMatrix4x4 identity;
    const MXMatrix4x4& placement = transform ? transform->m_WorldTransform->m_mScaled : identity;
    // The axis-aligned box around the placed (possibly rotated) shape box.
    MXAABB box;
    // The three low bits of the index pick max or min per axis: corner 5 (binary 101) is max x,
    // min y, max z. Under rotation any corner can become an extreme, so all eight are added.
    for (uint32_t corner = 0; corner < 8; ++corner)
        box.AddPoint(placement.TransformPoint({corner & 1 ? local.m_vMax.x : local.m_vMin.x,
                                               corner & 2 ? local.m_vMax.y : local.m_vMin.y,
                                               corner & 4 ? local.m_vMax.z : local.m_vMin.z}));
    m_ulVolumeId = service->AddVolume(box);
}
