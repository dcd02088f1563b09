/*
 * Walks a constant table of engine types, writing record names to standard output and calling type
 * getters for their side effects. A row may carry a name, a getter or both, and its place in the
 * table decides when it is handled. A second list, the initialiser of a constant, calls many of
 * the same getters during static initialisation, adds reflected data types and installs the
 * lighting sources. The two lists overlap but are not equal: the render node handlers stand only
 * in the table, the network dispatchers only in the initialiser. A new type therefore has to be
 * considered for each list.
 */
#include "actorcomponents/MXActorTypeRegistration.h"

#include "Rendering/Handlers/MXRenderNodeHandler_DrawDebug.h"
#include "Rendering/Handlers/MXRenderNodeHandler_DrawInterface.h"
#include "Rendering/Handlers/MXRenderNodeHandler_Trails.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_FullscreenQuad.h"
#include "Rendering/MXRenderNodeHandler_PresentSwapChain.h"
#include "actorcodes/MXActorCode_CameraAxisBounds.h"
#include "actorcodes/MXActorCode_Effect.h"
#include "actorcodes/MXActorCode_LightExclusionVolume.h"
#include "actorcodes/MXActorCode_LightingPreset.h"
#include "actorcodes/MXActorCode_Terrain.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_AttachmentSlots.h"
#include "actorcomponents/MXActorComponent_ControllerVibration.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_LightShape.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "actorcomponents/MXActorComponent_SimpleSkeletalAnimation.h"
#include "actorcomponents/MXActorComponent_SoundSource.h"
#include "actorcomponents/MXActorComponent_TextShape.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "gamestates/MXGameStatePreview.h"
#include "gamestates/MXGameStateTransitionToState.h"
#include "worldcomponents/MXWorldCode_NetworkEffectDispatcher.h"
#include "worldcomponents/MXWorldComponent_Camera.h"
#include "worldcomponents/MXWorldComponent_ForceFeedback.h"
#include "worldcomponents/MXWorldComponent_LightExclusionManager.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"
#include "worldcomponents/MXWorldComponent_TrailManager.h"

#include <cstdio>

namespace
{
// Prints its name (if any), then calls its getter (if any).
struct tRegistrationEntry
{
    // Null when the row prints nothing. The text need not be the class behind the getter: the row
    // that prints MXRenderNodeHandler_Fade_Input calls the getter of MXRenderNodeHandler_Fade, so
    // the printed name is the input record's and not the handler's. The rows point at string
    // literals, which live as long as the program, so nothing is copied or freed. Since the text
    // is written out as it stands, changing a literal changes the output directly, and the
    // compiler does not check it against a type.
    const char* m_szPrintedName;
    // Null when the row only prints. The table stores the function's address and not its result,
    // because an address is a constant expression while the call does its work at run time. That
    // lets the table be constexpr and ready before any dynamic initialiser runs, and it delays
    // each call until the loop reaches the row. A getter fits here only if it is a static member
    // or free function without parameters that returns MXTypeInfo**.
    MXTypeInfo** (*m_pfnGetStaticType)();
};

// In the fixed order of the engine's registration list. Types whose subsystems are not built yet keep
// only their printed names.
constexpr tRegistrationEntry kRegistrationList[] = {
    {nullptr, &MXGameStateTransitionToState::GetStaticType},
    {nullptr, &MXActorComponent_Object3D::GetStaticType},
    {nullptr, &MXActorComponent_Physics::GetStaticType},
    {nullptr, &MXActorComponent_Trigger::GetStaticType},
    {nullptr, &MXActorComponent_TriggerShape::GetStaticType},
    {nullptr, &MXActorTrigger_TriggerShapeContact::GetStaticType},
    {"MXActorComponent_ControllerVibration::VibrationEffect", nullptr},
    {"MXActorTrigger_TriggerShapeContact_Payload", nullptr},
    {"MXActorTrigger_WorldGeomContact_Payload", nullptr},
    {nullptr, &MXGameStatePreview::GetStaticType},
    {"MXRenderNodeHandler_AA_Input", nullptr},
    {"MXRenderNodeHandler_CopyRenderTarget_Input", &MXRenderNodeHandler_CopyRenderTarget::GetStaticType},
    {"MXRenderNodeHandler_Fade_Input", &MXRenderNodeHandler_Fade::GetStaticType},
    {"MXRenderNodeHandler_Letterbox_Input", &MXRenderNodeHandler_Letterbox::GetStaticType},
    {"MXRenderNodeHandler_LPP_LightExclusionVolumes_Input", nullptr},
    {"MXRenderNodeHandler_SSAO_Blur_Input", nullptr},
    {"MXRenderNodeHandler_UpdateShadowmask_Input", nullptr},
    {"MXRenderNodeHandler_CalculateShadowCameras_Input", nullptr},
    {"MXRenderNodeHandler_CalculateShadowCameras_Output", nullptr},
    {"MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns_Input", nullptr},
    {"MXRenderNodeHandler_LPP_Ambient_Input", nullptr},
    {"MXRenderNodeHandler_BindLightingConstants_Input", nullptr},
    {"MXRenderNodeHandler_CalculateVisiblePawns_Input", nullptr},
    {"MXRenderNodeHandler_CalculateVisiblePawns_Output", nullptr},
    {"MXRenderNodeHandler_CubeSky_Input", nullptr},
    {"MXRenderNodeHandler_DepthOfField_Input", nullptr},
    {"MXRenderNodeHandler_DrawDebug_Input", &MXRenderNodeHandler_DrawDebug::GetStaticType},
    {"MXRenderNodeHandler_DrawInterface_Input", &MXRenderNodeHandler_DrawInterface::GetStaticType},
    {"MXRenderNodeHandler_Draw_LightShape_EditorPawns_Input", nullptr},
    {"MXRenderNodeHandler_Draw_MeshShape_EditorPawns_Input", nullptr},
    {"MXRenderNodeHandler_DrawFullscreenQuad_Input", &MXRenderNodeHandler_DrawFullscreenQuad::GetStaticType},
    {"MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input",
     &MXRenderNodeHandler_DrawFullscreenQuad_4Sampler::GetStaticType},
    {"MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input",
     &MXRenderNodeHandler_DrawFullscreenQuad_8Sampler::GetStaticType},
    {"MXRenderNodeHandler_Draw_ParticleShape_EditorPawns_Input", nullptr},
    {"MXRenderNodeHandler_LPP_DirectionalLight_Input", nullptr},
    {"MXRenderNodeHandler_LPP_Materials_Input", nullptr},
    {"MXRenderNodeHandler_PresentSwapChain_Input", &MXRenderNodeHandler_PresentSwapChain::GetStaticType},
    {"MXRenderNodeHandler_SSAO_Input", nullptr},
    {"MXRenderNodeHandler_Trails_Input", &MXRenderNodeHandler_Trails::GetStaticType},
    {"MXProjectData_ContactTag", nullptr},
    {"MXProjectData_ContactTagRef", nullptr},
    {"MXProjectData_ContactTagTopLevel", nullptr},
    {"MXRenderNodeHandler_DrawFullscreenSplashScreen_Input",
     &MXRenderNodeHandler_DrawFullscreenSplashScreen::GetStaticType},
    {"MXWorldComponent_CameraTriggerDatagram_S2P_TriggerEvent", nullptr},
    {"MXNetwork_EffectEvent", nullptr},
    {"MXNetwork_EffectEvents_P2P", nullptr},
    {"MXNetwork_EffectStatus", nullptr},
    {"MXNetwork_EffectKeyFrame_Entry", nullptr},
    {"MXNetwork_EffectKeyFrame_P2P", nullptr},
    {"MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent", nullptr},
    {"MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch", nullptr},
    // Engine types that print no record name of their own.
    {nullptr, &MXActorComponent_MeshShape::GetStaticType},
    {nullptr, &MXActorCode_CameraAxisBounds::GetStaticType},
    {nullptr, &MXWorldComponent_Camera::GetStaticType},
    {nullptr, &MXActorComponent_SoundSource2D::GetStaticType},
    {nullptr, &MXActorComponent_SoundSource3D::GetStaticType},
    {nullptr, &MXActorComponent_Motion::GetStaticType},
    {nullptr, &MXActorTrigger_WorldGeomContact::GetStaticType},
    {nullptr, &MXActorComponent_Ragdoll::GetStaticType},
    {nullptr, &MXActorComponent_LightShape::GetStaticType},
    {nullptr, &MXActorCode_LightingPreset::GetStaticType},
    {nullptr, &MXActorCode_LayeredGradient::GetStaticType},
    {nullptr, &MXActorCode_LightExclusionVolume::GetStaticType},
    {nullptr, &MXWorldComponent_LightExclusionManager::GetStaticType},
    {nullptr, &MXActorComponent_AnimationGraph::GetStaticType},
    {nullptr, &MXActorComponent_ParticleShape::GetStaticType},
    {nullptr, &MXWorldComponent_ForceFeedback::GetStaticType},
    {nullptr, &MXActorComponent_ControllerVibration::GetStaticType},
    {nullptr, &MXActorCode_Terrain::GetStaticType},
    {nullptr, &MXActorComponent_SimpleSkeletalAnimation::GetStaticType},
    {nullptr, &MXActorComponent_AttachmentSlots::GetStaticType},
    {nullptr, &MXWorldComponent_TrailManager::GetStaticType},
    {nullptr, &MXActorComponent_TextShape::GetStaticType},
    {nullptr, &MXActorCode_Effect::GetStaticType},
    {nullptr, &MXActorComponent_Effects::GetStaticType},
};

// Every class is known to the type manager by name before main; game-state definitions in data name the
// preview state's reflected type, declared with it.
[[maybe_unused]] const bool s_bActorTypesRegisteredAtStart =
    (MXGameStateTransitionToState::GetStaticType(), MXGameStateTransitionToState::GetReflectedDataType(),
     MXActorComponent_Object3D::GetStaticType(), MXActorComponent_MeshShape::GetStaticType(),
     MXActorCode_CameraAxisBounds::GetStaticType(), MXWorldComponent_Camera::GetStaticType(),
     MXWorldComponent_Camera::GetReflectedDataType(), MXGameStatePreview::GetStaticType(),
     MXActorComponent_SoundSource2D::GetStaticType(), MXActorComponent_SoundSource3D::GetStaticType(),
     MXActorComponent_Physics::GetStaticType(), MXActorComponent_Trigger::GetStaticType(),
     MXActorComponent_TriggerShape::GetStaticType(), MXActorTrigger_TriggerShapeContact::GetStaticType(),
     MXActorComponent_Motion::GetStaticType(), MXActorTrigger_WorldGeomContact::GetStaticType(),
     MXActorComponent_Ragdoll::GetStaticType(), MXActorComponent_LightShape::GetStaticType(),
     MXActorCode_LightingPreset::GetStaticType(), MXActorCode_LayeredGradient::GetStaticType(),
     MXActorCode_LightExclusionVolume::GetStaticType(),
     MXWorldComponent_LightExclusionManager::GetStaticType(),
     MXWorldComponent_LightExclusionManager::GetReflectedDataType(),
     MXLightingSources::Install(&MXCodeLibLightingSources::Get()),
     MXActorComponent_ParticleShape::GetStaticType(), MXWorldComponent_ForceFeedback::GetStaticType(),
     MXWorldComponent_ForceFeedback::GetReflectedDataType(),
     MXActorComponent_ControllerVibration::GetStaticType(), MXActorCode_Terrain::GetStaticType(),
     MXActorComponent_SimpleSkeletalAnimation::GetStaticType(),
     MXActorComponent_AttachmentSlots::GetStaticType(), MXWorldComponent_TrailManager::GetStaticType(),
     MXWorldComponent_TrailManager::GetReflectedDataType(), MXActorComponent_TextShape::GetStaticType(),
     MXActorCode_Effect::GetStaticType(), MXActorComponent_Effects::GetStaticType(),
     MXWorldComponent_NetworkTriggerDispatcher::GetStaticType(),
     MXWorldComponent_NetworkTriggerDispatcher::GetReflectedDataType(),
     MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType(),
     MXWorldComponent_CameraTriggerDatagram_S2P_TriggerEvent::GetReflectedDataType(),
     MXGameSession_Datagram_S2P_LightExclusionVolumes::GetReflectedDataType(),
     MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType(),
     MXWorldCode_NetworkEffectDispatcher::GetStaticType(),
     MXWorldCode_NetworkEffectDispatcher::GetReflectedDataType(),
     MXNetwork_EffectEvents_P2P::GetReflectedDataType(), MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType(),
     true);
} // namespace

// Keeps no record of having run, so a second call would print all the names again and call all the
// getters again. Many of these getters have already been called by the static initialiser above,
// MXActorComponent_Object3D's among them, so a getter listed here must accept repeated calls.
// MXRegisterEngineTypeList calls this as its last step, which puts these names after whatever the
// earlier registrations do. Nothing is returned or reported to the caller.
void MXRegisterActorAndRenderNodeTypes()
{
    // Goes strictly from first row to last, so inserting or moving a row shifts the output and the
    // order of the getter calls. For example, the first six rows have no name and only call
    // getters; the seventh, MXActorComponent_ControllerVibration::VibrationEffect, gives the first
    // printed line and calls nothing. The getter of MXActorComponent_ControllerVibration itself
    // comes much later, in the part of the table without names.
    for (const tRegistrationEntry& entry : kRegistrationList)
    {
        // The two tests are independent, not alternatives. The
        // MXRenderNodeHandler_CopyRenderTarget_Input row passes both, so its name is written
        // before the getter runs, and anything the getter itself might print would follow that
        // name.
        if (entry.m_szPrintedName)
        {
            // fputs takes the text literally, so a percent sign in a name would not be read as a
            // format. It also needs a real string, as passing null is undefined, which is why the
            // test above must stay.
            std::fputs(entry.m_szPrintedName, stdout);
            // Unlike puts, fputs adds no line end, so it is written separately to keep one name
            // per line. The results of both writes are ignored: a closed or full output does not
            // stop the registration.
            std::fputs("\n", stdout);
        }
        // Rows for types that have only a name hold null here, and calling through a null function
        // pointer is undefined. The returned pointer is dropped because the call matters only for
        // what the getter does. Giving such a row a getter later needs no change to this loop.
        if (entry.m_pfnGetStaticType)
            entry.m_pfnGetStaticType();
    }
}
