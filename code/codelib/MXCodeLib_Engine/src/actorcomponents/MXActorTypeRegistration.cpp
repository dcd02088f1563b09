#include "actorcomponents/MXActorTypeRegistration.h"

#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "gamestates/MXGameStatePreview.h"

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
    {nullptr, &MXActorComponent_Physics::GetStaticType},
    {nullptr, &MXActorComponent_Trigger::GetStaticType},
    {nullptr, &MXActorComponent_TriggerShape::GetStaticType},
    {nullptr, &MXActorTrigger_TriggerShapeContact::GetStaticType},
    {nullptr, &MXGameStatePreview::GetStaticType},
};

// Every class is known to the type manager by name before main; game-state definitions in data name the
// preview state's reflected type, declared with it.
[[maybe_unused]] const bool s_bRegisteredAtStart =
    (MXActorComponent_Object3D::GetStaticType(), MXActorComponent_Physics::GetStaticType(),
     MXActorComponent_Trigger::GetStaticType(), MXActorComponent_TriggerShape::GetStaticType(),
     MXActorTrigger_TriggerShapeContact::GetStaticType(), MXGameStatePreview::GetStaticType(), true);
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
