// The gobot: a walking enemy that is a generic mob with more. Beside the actor's generic mob code it
// fires a secondary weapon from above whenever that weapon's pattern allows, chooses the attacks of its
// own anim states (it stops 500 from its target), and keeps the foot it stands on, which the walk toggles
// after every step. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <string>

class MXActorComponent_Effects;
class MXProjectData_Core_Raw_Effect;
class GHActorCode_GenericMob;
class GHMobComponent_Weapon;

enum eGHGobotEffects : int32_t
{
    GOBOT_EFFECT_FOOTSTEP_START = 0,
    GOBOT_EFFECT_FOOTSTEP_END = 1,
    GOBOT_EFFECT_COUNT = 2,
};
template <> struct MXEnumDeclaration<eGHGobotEffects>
{
    static constexpr int32_t kCount = GOBOT_EFFECT_COUNT + 1;
    static void Declare(MXEnumConverterBase& table);
};

// The effect resource named like the value, or null when the data has none.
MXProjectData_Core_Raw_Effect* GHGetGobotEffect(eGHGobotEffects effect);

class GHActorCode_Gobot final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_Gobot)

    static constexpr float kArrivalRadius = 500.0f;
    static constexpr float kSecondaryShotHeight = 500.0f;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Init_PostComponents(int32_t) override {}
    // Keeps the mob engaged on its target, its arrival radius at 500, and fires the secondary weapon.
    void Update(float dt) override;
    // The anim state to switch to for an attack (the gobot's ranged attack, or its idle while the pattern
    // cools down); null for none.
    MXReflectedDataType* ChooseAttackState();

    // The actor's generic mob code; null for a gobot actor without one (a data error: nothing happens).
    GHActorCode_GenericMob* Mob() const;

    MXActorComponent_Effects* m_pEffectComponent = nullptr;
    GHMobComponent_Weapon* m_pSecondaryWeapon = nullptr; // not owned; only its pattern is used

    // Run time.
    bool m_bFootFlag = true;            // the foot it steps with; toggled after every step
    std::string m_strSecondaryShotBone; // nothing sets it: the secondary shot leaves from above the gobot
};

void GHDeclareGobotTypes();
