#include "actorcomponents/MXActorTypeRegistration.h"

#include "actorcodes/MXActorCode_CameraAxisBounds.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_SoundSource.h"
#include "gamestates/MXGameStatePreview.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <cstdio>

namespace
{
struct tRegistrationEntry
{
    const char* m_szPrintedName; // null: nothing printed
    MXTypeInfo** (*m_pfnGetStaticType)();
};

// In the fixed order of the engine's registration list.
constexpr tRegistrationEntry kRegistrationList[] = {
    {nullptr, &MXActorComponent_Object3D::GetStaticType},
    {nullptr, &MXActorComponent_MeshShape::GetStaticType},
    {nullptr, &MXActorCode_CameraAxisBounds::GetStaticType},
    {nullptr, &MXWorldComponent_Camera::GetStaticType},
    {nullptr, &MXGameStatePreview::GetStaticType},
    {nullptr, &MXActorComponent_SoundSource2D::GetStaticType},
    {nullptr, &MXActorComponent_SoundSource3D::GetStaticType},
};

// Every class is known to the type manager by name before main; game-state definitions in data name the
// preview state's reflected type, declared with it.
[[maybe_unused]] const bool s_bRegisteredAtStart =
    (MXActorComponent_Object3D::GetStaticType(), MXActorComponent_MeshShape::GetStaticType(),
     MXActorCode_CameraAxisBounds::GetStaticType(), MXWorldComponent_Camera::GetStaticType(),
     MXWorldComponent_Camera::GetReflectedDataType(), MXGameStatePreview::GetStaticType(),
     MXActorComponent_SoundSource2D::GetStaticType(), MXActorComponent_SoundSource3D::GetStaticType(), true);
} // namespace

void MXRegisterActorAndRenderNodeTypes()
{
    for (const tRegistrationEntry& entry : kRegistrationList)
    {
        if (entry.m_szPrintedName)
        {
            std::fputs(entry.m_szPrintedName, stdout);
            std::fputs("\n", stdout);
        }
        if (entry.m_pfnGetStaticType)
            entry.m_pfnGetStaticType();
    }
}
