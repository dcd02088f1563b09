// The run's flow around the missions: the boss introduction and the bosses killed, the tutorial's unlocks
// during play, summons of the heroes, a client's cooldown skill that the host spawns, and the mob deaths of
// the mission. Main thread only.
#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXError.h"
#include "Framework/MXTime.h"
#include "Geometry/MXTransformSpace.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/abilities/GHActorCode_SpawnAbility.h"
#include "actorcode/interactable/GHActorCode_HandSquid.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <cmath>

namespace
{
constexpr float kGHRunFlowTutorialThreshold = 5.0f;
constexpr float kGHRunFlowBossIntroSeconds = 3.0f;
// The same value marks an empty slot in the player code, so the two must stay equal.
constexpr uint16_t kGHRunFlowNoNetworkId = 0xFFFF;
// A client's saw starts this far above its hero, as the overdrive places it.
constexpr float kGHBuzzsawHeight = 151.0f;
// How far from there the host still takes it: the hero's replica here trails its peer by a few frames.
constexpr float kGHBuzzsawReach = 1000.0f;

MXGameLogicInterface* GHRunFlowLogic()
{
    return MXGameLogicInterface::GetInstance();
}

// Null while there is no game logic, so callers test the result before they use the stack.
MXGameStateManager* GHRunFlowStates()
{
    MXGameLogicInterface* logic = GHRunFlowLogic();
    return logic ? logic->GetGameStateManager() : nullptr;
}

// One NaN or infinite component is enough to refuse the vector.
bool GHRunFlowFinite(const MXVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// A name that matches no interface starts nothing and gives no warning.
void GHGameSession::StartBossCutscene(const std::string& name)
{
    if (MXProjectData_Core_Raw_Interface* movie = MXProjectData_Core_Raw_Interface::FindByName(name.c_str()))
        PushBossIntro(movie, kGHRunFlowBossIntroSeconds, true);
}

void GHGameSession::PushBossIntro(MXProjectData_Core_Raw_Interface* movie, float duration, bool keepBelow)
{
    const MXProjectData_Core_GameState* definition =
        MXProjectData_Core_GameState::FindByName("gamestate_bossintro");
    MXGameStateManager* states = GHRunFlowStates();
    if (!definition || !states)
        return;
    // The definition found by name is shared data, so the movie and the duration are written to a
    // clone of it.
    MXGameState* state = MXCloneGameState(*definition);
    // The name alone does not prove the type; without the cast the two fields below could be
    // written to another kind of state.
    auto* intro = dynamic_cast<GHGameStateInterface_BossIntro*>(state);
    if (!intro)
    {
        MXWarning("The game state '%s' is no boss introduction", definition->m_strName.c_str());
        // Unreferenced until pushed: the holder frees it.
        const MXRefPtr<MXGameState> unused(state);
        return;
    }
    // Both fields are filled before the push, so the state has them from the moment the stack
    // takes it.
    intro->m_pInterfaceTemplate = movie;
    intro->m_fDuration = duration;
    states->AddStateToStack(intro, keepBelow);
}

// Kills are kept per hero class and then per boss name, and either record is made on its first
// use. Killing the same boss again with the same class finds the existing entry and adds none.
void GHGameSession::OnBossKilled(uint32_t category)
{
    GHPlayerData* data = GetPlayerData();
    if (!data || !data->m_pBossData)
        return;
    // The enum's name is the key the kill is stored under, so renaming a category would detach the
    // kills already recorded for it.
    const std::string boss = MXEnumConverter<eKillCategory>::Get().GetString(category);
    if (boss.empty())
    {
        MXWarning("Boss name could not be found given the passed kill category");
        return;
    }
    // The modulo keeps the index inside the run table whatever the local index holds.
    const GHPlayerRunData* run = data->m_ppRunData[m_ulLocalPlayerIndex % kPlayerSlots];
    const GHProjectData_HeroClass* heroClass = run ? run->m_pClass : nullptr;
    if (!heroClass)
    {
        MXWarning("The boss '%s' was killed without a class for the local run: not recorded", boss.c_str());
        return;
    }
    GHPlayerBossData_Character* character = nullptr;
    for (GHPlayerBossData_Character* record : data->m_pBossData->m_apCharactersBossData)
        if (record && record->m_strHeroClassName == heroClass->m_strName)
            character = record;
    if (!character)
    {
        character = new GHPlayerBossData_Character;
        character->m_strHeroClassName = heroClass->m_strName;
        data->m_pBossData->m_apCharactersBossData.push_back(character);
    }
    for (GHPlayerBossData_BossStat* stat : character->m_apBossesData)
    {
        if (stat && stat->m_strBossName == boss)
        {
            stat->m_bKilled = true;
            return;
        }
    }
    // Reached only when the class has no entry for this boss, since a match returns from the loop.
    auto* stat = new GHPlayerBossData_BossStat;
    stat->m_strBossName = boss;
    stat->m_bKilled = true;
    character->m_apBossesData.push_back(stat);
}

// At most one step is asked for per call, chosen from the index already reached. Past the
// threshold, an index of 2 asks for step 3; an index of 3 then waits for a weapon or a perk point,
// however long the timer has run.
void GHGameSession::UpdateTutorialUnlocks(float simDelta)
{
    GHPlayerData* data = GetPlayerData();
    MXWorld* world = GHGetActiveWorld();
    MXGameStateManager* states = GHRunFlowStates();
    MXGameState* top = states ? states->GetTopState() : nullptr;
    // The null tests stand before the calls that need them. Returning here also stops the timer,
    // so loading screens and fades do not count towards the threshold.
    if (!data || !IsOfflineSinglePlayer() || !world || !world->IsWorldStateReady() || !top ||
        top->GetType()->IsDerivedFrom(*GHGameState_LoadingScreen::GetStaticType()) ||
        top->GetType()->IsDerivedFrom(*GHGameStateGame_WaitForFade::GetStaticType()))
        return;
    m_fTutorialTimer += simDelta;
    if (m_fTutorialTimer < kGHRunFlowTutorialThreshold)
        return;
    const uint32_t reached = data->m_uiTutorialIndex;
    const bool timeUp = m_fTutorialTimer > kGHRunFlowTutorialThreshold;
    uint32_t step = 0;
    if (reached < 1 && timeUp)
        step = 1;
    else if (reached < 2 && timeUp)
        step = 2;
    else if (reached < 3 && timeUp)
        step = 3;
    else if (reached < 4 && m_bWeaponPickedUp)
        step = 4;
    else if (reached < 5 && m_bPerkPointGained)
        step = 5;
    if (step != 0)
        data->CheckTutorialUnlock(step);
}

// Offline the heroes are asked directly, a host sends a datagram, and a client's call does
// nothing.
void GHGameSession::SummonPlayersToHost()
{
    MXPlatformNetworkSession* network = m_pCoop->GetNetworkSession();
    if (!network)
    {
        // Offline every other local hero teleports to the leader at its next update.
        RequestHeroesToLeader(GetLeaderPlayer());
        return;
    }
    if (!network->IsHost())
        return;
    GHGameSession_Datagram_S2P_SummonToHost summon;
    summon.m_vPosition = MXVector3(0.0f, 0.0f, 0.0f);
    // With the flag off, the zero vector above is a filler and not a destination.
    summon.m_bUsePosition = false;
    network->SendDatagram(nullptr, &summon, GHGameSession_Datagram_S2P_SummonToHost::GetReflectedDataType(),
                          2);
}

// A null exception leaves nobody out, so each hero in a slot is asked.
void GHGameSession::RequestHeroesToLeader(const MXActorEntry* except)
{
    for (MXActorEntry* hero : m_apHeroes)
        if (hero && hero != except)
            if (auto* code = hero->GetActorCode<GHActorCode_Hero>())
                code->RequestTeleportToLeader();
}

// The position is checked once here, because PlaceHeroAt passes it to physics and to the actor as
// it is.
void GHGameSession::PlaceHeroesAt(const MXVector3& position)
{
    if (!GHRunFlowFinite(position))
    {
        MXWarning("Heroes cannot be placed at a position that is not finite");
        return;
    }
    for (MXActorEntry* hero : m_apHeroes)
        if (hero)
            PlaceHeroAt(hero, position);
}

// The object component, the physics controller and the actor each get the position, so that none
// of them keeps the old one. The first two are optional, and the hero itself must not be null.
void GHGameSession::PlaceHeroAt(MXActorEntry* hero, const MXVector3& position)
{
    if (auto* transform = hero->GetComponent<MXActorComponent_Object3D>())
        transform->m_vPosition = position;
    if (auto* motion = hero->GetComponent<MXActorComponent_Motion>())
        if (MXPhysicsCharacterController* controller = motion->GetCharacterController())
            controller->Move(position, false, 0, motion->m_uiQueryGroupMask, false);
    hero->SetPosition(position, true);
}

// Of the datagram, only the position and the angle shape the saw; the prefab comes from the
// configuration and the owner from the sender's slot. A refused request returns before the throw
// time is written, so it does not delay the next one.
void GHGameSession::SpawnCooldownSkill(
    MXPlatformNetworkPlayerHandle* sender,
    const GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill& datagram)
{
    if (!m_pCoop->GetNetworkSession() || !m_pCoop->IsHost())
        return;
    // The peer names its hero and a prefab; the host spawns only its own buzzsaw, for a player whose class
    // has the ability, owned by that player's hero.
    const uint32_t slot = m_pCoop->GetSlotOfPeer(sender);
    // The slot indexes the class and throw time tables below, so nothing past this point may run
    // with one out of range.
    if (slot >= kPlayerSlots)
    {
        MXWarning("A peer without a slot asked for a cooldown skill: ignored");
        return;
    }
    const GHProjectData_HeroClass* heroClass = m_apHeroClasses[slot];
    if (!heroClass || heroClass->m_eCooldownAbility != COOLDOWNABILITY_HARPOON_BUZZSAW)
    {
        MXWarning("Slot %u asked for the buzzsaw, which its class does not have: ignored", slot);
        return;
    }
    const uint16_t hero = m_pCoop->GetPlayerStatus(slot).m_usNetworkId;
    // The test for no id is needed beside the comparison: a slot without a hero holds 0xFFFF, and
    // a datagram naming 0xFFFF would otherwise match it.
    if (hero == kGHRunFlowNoNetworkId || datagram.m_usOwningPlayer != hero)
    {
        MXWarning("Slot %u asked for a cooldown skill owned by actor %u, not its hero: ignored", slot,
                  datagram.m_usOwningPlayer);
        return;
    }
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        config && config->m_pAbilities ? config->m_pAbilities->m_pBuzzsawPrefab : nullptr;
    // A prefab found also proves that the configuration and its abilities are not null, and the
    // duration reads further down rely on that.
    if (!prefab)
    {
        MXWarning("No buzzsaw prefab is configured: the cooldown skill of slot %u is not spawned", slot);
        return;
    }
    if (datagram.m_pPrefab != prefab)
        MXWarning("Slot %u named another prefab for its cooldown skill: the configured one is spawned", slot);
    // This must come before the distance test: a NaN position gives a NaN length, which compares
    // as not greater than the reach and would pass.
    if (!GHRunFlowFinite(datagram.m_vPosition) || !std::isfinite(datagram.m_fAngle))
    {
        MXWarning("Slot %u asked for a cooldown skill at a position that is not finite: ignored", slot);
        return;
    }
    MXWorld* world = GHGetActiveWorld();
    if (!world)
        return;
    const MXActorEntry* heroActor = world->GetActorByNetworkId(hero);
    // For a hero at height 20 the start is at height 171, and a position up to and including 1000
    // units from there is accepted. The zero vector is never measured against, as the test below
    // refuses a null hero first.
    const MXVector3 start = heroActor ? heroActor->m_vPosition + MXVector3(0.0f, 0.0f, kGHBuzzsawHeight)
                                      : MXVector3(0.0f, 0.0f, 0.0f);
    if (!heroActor || (datagram.m_vPosition - start).Length() > kGHBuzzsawReach)
    {
        m_pCoop->GetNetworkSession()->WarnPeer(
            sender, "cooldown skill far",
            MXStringFormat("Peer %s asked for slot %u's buzzsaw away from its hero: ignored",
                           sender ? sender->GetName().c_str() : "?", slot));
        return;
    }
    // One saw per use of the ability: a slot's next one not before its last has run its time.
    const double now =
        static_cast<double>(MXQueryPerformanceCounter()) / static_cast<double>(MXQueryPerformanceFrequency());
    // Zero means the slot has not thrown yet. With a duration of 6, a saw thrown at 100 refuses a
    // request at 105 and allows one at 106.
    if (m_adBuzzsawThrownAt[slot] > 0.0 &&
        now - m_adBuzzsawThrownAt[slot] < static_cast<double>(config->m_pAbilities->m_fBuzzsawDuration))
    {
        m_pCoop->GetNetworkSession()->WarnPeer(
            sender, "cooldown skill early",
            MXStringFormat("Peer %s asked for slot %u's buzzsaw before its last one ran its time: ignored",
                           sender ? sender->GetName().c_str() : "?", slot));
        return;
    }
    // Written before the creation, so the wait runs from the accepted request even if no actor
    // comes of it.
    m_adBuzzsawThrownAt[slot] = now;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = datagram.m_vPosition;
    transform.UpdateTransforms();
    MXActorEntry* buzzsaw = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
    if (!buzzsaw)
        return;
    if (auto* shooter = buzzsaw->GetComponent<GHActorComponent_ProjectileShooter>())
        shooter->m_bIsPlayer = true;
    if (auto* squid = buzzsaw->GetActorCode<GHActorCode_HandSquid>())
        squid->Launch(GHBuzzsawDirection(datagram.m_fAngle), hero);
    // The saw gets the same duration that the wait above is measured by. Change one without the
    // other and a slot's saws could overlap, or its next one be refused after the last has ended.
    GHLaunchSpawnAbility(buzzsaw, GHBuzzsawDirection(datagram.m_fAngle), 0.0f,
                         config->m_pAbilities->m_fBuzzsawDuration);
}

void GHGameSession::RecordMobDeath(float damage0, float damage1, float damage2, float damage3, float time,
                                   uint32_t category)
{
    // Written as a negated comparison so that a NaN sum is dropped too, along with deaths that no
    // damage led to.
    if (!(damage0 + damage1 + damage2 + damage3 > 0.0f))
        return;
    GHGameSession_Datagram_P2S_MobDied death;
    death.m_pfDamageTaken[0] = damage0;
    death.m_pfDamageTaken[1] = damage1;
    death.m_pfDamageTaken[2] = damage2;
    death.m_pfDamageTaken[3] = damage3;
    death.m_fTime = time;
    death.m_uiKillCategory = category;
    // The record is taken by const reference and shifted only in a copy, so the datagram sent
    // below still carries the time as it was passed in.
    AddMobDeathRecord(death);
    if (MXPlatformNetworkSession* network = m_pCoop->GetNetworkSession())
        network->SendDatagram(nullptr, &death, GHGameSession_Datagram_P2S_MobDied::GetReflectedDataType(), 0);
}

// Times are kept relative to the first death recorded. Deaths at 120 and 127.5 are stored as 0 and
// 7.5, and the last death time becomes 7.5.
void GHGameSession::AddMobDeathRecord(const GHGameSession_Datagram_P2S_MobDied& record)
{
    // A mission's kills for its result screens: bounded, so that no count of deaths grows memory for ever.
    if (m_aMobDeaths.size() >= kMaxMobDeathRecords)
    {
        // The flag limits the warning to one until the records are cleared.
        if (!m_bMobDeathsFull)
            MXWarning("A mission keeps at most %zu mob deaths: later ones are not recorded",
                      kMaxMobDeathRecords);
        m_bMobDeathsFull = true;
        return;
    }
    // Zero stands for no first death yet, which is why clearing the records must set it back.
    if (m_fFirstMobDeathTime == 0.0f)
        m_fFirstMobDeathTime = record.m_fTime;
    GHGameSession_Datagram_P2S_MobDied kept = record;
    kept.m_fTime = record.m_fTime - m_fFirstMobDeathTime;
    m_aMobDeaths.push_back(kept);
    // The maximum, because a record may be earlier than those before it: after a first death at
    // 120, one at 118 is kept as -2 and leaves the last time alone.
    m_fLastMobDeath = std::max(m_fLastMobDeath, kept.m_fTime);
}

// The four values belong together. A first time left over would shift the next mission's deaths,
// and a flag left set would silence its warning.
void GHGameSession::ClearMobDeathRecords()
{
    m_aMobDeaths.clear();
    m_bMobDeathsFull = false;
    m_fFirstMobDeathTime = 0.0f;
    m_fLastMobDeath = 0.0f;
}
