// What the mob state files share: registration of a state class and its bound members, the rays every
// state casts with the motion's query filter, and the global numbers the states read. Main thread.
#pragma once

#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsTypes.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#define GH_IMPLEMENT_MOB_STATE(Class) MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXAnimStateCode")

inline constexpr float kMobPi = 3.14159265f;
inline constexpr float kMobDegrees = kMobPi / 180.0f;

template <typename T> void GHDeclareMobStateMembers(MXReflectedTypeDeclaration<T>& declaration)
{
    declaration.template TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // The mob member binds by class name: the mob's class must be known by then.
    GHActorCode_GenericMob::GetStaticType();
    MX_MEMBER(declaration, m_pActorCode).template With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pPosition).template With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pMotion).template With<MXAttribute_XRef>();
}

// Every mob state ray passes the motion's query filter; a non-unit direction is normalised here, and a
// zero direction or length hits nothing.
inline bool GHMobRay(const MXActorComponent_Motion& motion, const MXVector3& from, MXVector3 direction,
                     float length, MXPhysicsRaycastHit& hit)
{
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    const float norm = direction.Length();
    if (!query || !(norm > 0.0f) || !(length > 0.0f))
        return false;
    direction *= 1.0f / norm;
    return query->RaycastNearest(from, direction, length, motion.m_uiQueryGroupMask, &hit);
}

inline const GHProjectData_GlobalConfig* GHMobGlobalConfig()
{
    return GHProjectData_GlobalConfig::GetGlobalConfig();
}

inline float GHMobGravity()
{
    const GHProjectData_GlobalConfig* config = GHMobGlobalConfig();
    return config ? config->m_fGravity : 6500.0f;
}
