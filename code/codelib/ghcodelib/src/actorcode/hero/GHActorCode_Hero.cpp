/*
 * Binds a player's hero to its components and triggers, runs its frame update, and handles the
 * co-op cases of leaving the view and rejoining. Init_PreComponents resets the plain state and
 * comes first, because Init_PostComponents uses the player index it sets. Trigger listening is in
 * one of three states, full, dead or none, kept in m_bListening and m_bListeningWhileDead. Update
 * runs the gameplay timers only outside a hit freeze, and the session, teleport and status steps
 * in any case. The destructor undoes the registrations that would otherwise point at a destroyed
 * hero.
 */
#include "actorcode/GHActorCode_Hero.h"
#include "codelib/GHWorldAccess.h"

#include "Input/MXInputProcess.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsRagdoll.h"
#include "Physics/MXPhysicsTypes.h"
#include "Platform/MXPlatformController.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHHeroEffects.h"
#include "actorcomponents/GHActorComponent_FollowCamera.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_ControllerVibration.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <cfloat>
#include <cmath>

// The anim states bind their hero member by the host type, so the hero registers under it.
MX_IMPLEMENT_ACTOR_TYPE(GHActorCode_Hero, "GHHeroAnimHost")
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Hero, declaration)
{
    // The host must be known as an actor code before the hero registers under it.
    GHHeroAnimHost::GetStaticType();
    using T = GHActorCode_Hero;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // These component links may be empty in placed data; BindComponents fills each one that is
    // still null from the actor.
    GHDeclareActorLink(declaration, &T::m_pGraphComponent, "m_pGraphComponent",
                       "MXActorComponent_AnimationGraph");
    GHDeclareActorLink(declaration, &T::m_pMotionComponent, "m_pMotionComponent", "MXActorComponent_Motion");
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareActorLink(declaration, &T::m_pShootComponent, "m_pShootComponent",
                       "GHActorComponent_ProjectileShooter");
    GHDeclareActorLink(declaration, &T::m_pEquipment, "m_pEquipment", "GHActorComponent_HeroEquipment");
    GHDeclareActorLink(declaration, &T::m_pMeshShape, "m_pMeshShape", "MXActorComponent_MeshShape");
    GHDeclareActorLink(declaration, &T::m_pEffects, "m_pEffects", "MXActorComponent_Effects");
    GHDeclareActorLink(declaration, &T::m_pVibration, "m_pVibration", "MXActorComponent_ControllerVibration");
    GHDeclareActorLink(declaration, &T::m_pOverdrive, "m_pOverdrive", "GHActorComponent_Overdrive");
    // The word template before With is required: the result type of Member depends on the auto
    // parameter, and without it the angle bracket would be read as a comparison.
    const auto category = [&declaration](auto member, const char* name, const char* group)
    { declaration.Member(member, name).template With<MXAttribute_CategoryName>(group); };
    category(&T::m_fMoveSpeed, "m_fMoveSpeed", "Movement");
    category(&T::m_fMaxAcceleration, "m_fMaxAcceleration", "Movement");
    category(&T::m_fDeceleration, "m_fDeceleration", "Movement");
    category(&T::m_fDeadSlowdownFactor, "m_fDeadSlowdownFactor", "Movement");
    category(&T::m_fDefaultMaxHealth, "m_fDefaultMaxHealth", "Health");
    category(&T::m_fLowestMaxHealth, "m_fLowestMaxHealth", "Health");
    category(&T::m_fOnHitGhostDuration, "m_fOnHitGhostDuration", "Health");
    category(&T::m_fGhostBlinkTime, "m_fGhostBlinkTime", "Health");
    category(&T::m_fHitFreezeDuration, "m_fHitFreezeDuration", "Health");
    // All the shot patterns refer to the same data type, so just the member, its name and its
    // group vary.
    const auto pattern = [&declaration](auto member, const char* name, const char* group)
    {
        GHDeclareAssetReference(declaration, member, name, "GHProjectData_ShotPattern")
            .template With<MXAttribute_CategoryName>(group);
    };
    pattern(&T::m_pChunkExplosion, "m_pChunkExplosion", "On Hit Pattern");
    pattern(&T::m_pShotPattern, "m_pShotPattern", "Shot Pattern");
    pattern(&T::m_pShotPattern_Coop1, "m_pShotPattern_Coop1", "Shot Pattern");
    pattern(&T::m_pShotPattern_Coop2, "m_pShotPattern_Coop2", "Shot Pattern");
    pattern(&T::m_pShotPattern_Coop3, "m_pShotPattern_Coop3", "Shot Pattern");
    pattern(&T::m_pDashPattern, "m_pDashPattern", "Dash Pattern");
    pattern(&T::m_pClearPattern, "m_pClearPattern", "Clear Pattern");
    category(&T::m_fAimThreshold, "m_fAimThreshold", "Controls");
    category(&T::m_bMouseAimMode, "m_bMouseAimMode", "Controls");
    category(&T::m_fMaxTurnSpeed, "m_fMaxTurnSpeed", "Controls");
    category(&T::m_fDashInputDelay, "m_fDashInputDelay", "Controls");
    const char* footstep =
        "Time in the run animation for when the footstep sounds of the hero must be played.";
    declaration.Member(&T::m_fAnimEventTime_FootstepL, "m_fAnimEventTime_FootstepL")
        .With<MXAttribute_DisplayName>("Footstep L")
        .With<MXAttribute_CategoryName>("Animation Event Times")
        .With<MXAttribute_Description>(footstep);
    declaration.Member(&T::m_fAnimEventTime_FootstepR, "m_fAnimEventTime_FootstepR")
        .With<MXAttribute_DisplayName>("Footstep R")
        .With<MXAttribute_CategoryName>("Animation Event Times")
        .With<MXAttribute_Description>(footstep);
    const char* prefab = "MXProjectData_Core_Raw_ActorPrefab";
    GHDeclareAssetReference(declaration, &T::m_pBonusArmorPrefab, "m_pBonusArmorPrefab", prefab);
    GHDeclareAssetReference(declaration, &T::m_pDropWeaponVariantPrefab, "m_pDropWeaponVariantPrefab",
                            prefab);
    GHDeclareAssetReference(declaration, &T::m_pDropArmorVariantPrefab, "m_pDropArmorVariantPrefab", prefab);
    GHDeclareAssetReference(declaration, &T::m_pOrbitPrefab, "m_pOrbitPrefab", prefab);
    GHDeclareAssetReference(declaration, &T::m_pFlameExhaustPrefab, "m_pFlameExhaustPrefab", prefab);
    MX_MEMBER(declaration, m_aDropableWeaponPickups);
    MX_MEMBER(declaration, m_bDrawGraphDebug);
    MX_MEMBER(declaration, m_bDebugHeroInvuln);
    GHDeclareAssetReference(declaration, &T::m_pTaxiTrailTexture, "m_pTaxiTrailTexture",
                            "MXProjectData_Core_Raw_Texture")
        .With<MXAttribute_CategoryName>("Taxi FX");
    GHDeclareAssetReference(declaration, &T::m_pTaxiTrailShader, "m_pTaxiTrailShader",
                            "MXCompiledShaderPass_Ref")
        .With<MXAttribute_CategoryName>("Taxi FX");
    category(&T::m_fTaxiTrailWidth, "m_fTaxiTrailWidth", "Taxi FX");
    category(&T::m_fTaxiTrailSpacing, "m_fTaxiTrailSpacing", "Taxi FX");
    GHDeclareAssetReference(declaration, &T::m_pEffect_LevelExit, "m_pEffect_LevelExit",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Level Exit Effect");
    GHDeclareAssetReference(declaration, &T::m_pEffect_LevelUp, "m_pEffect_LevelUp",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Level Up Effect");
    MX_MEMBER(declaration, m_bIsDead);
    MX_MEMBER(declaration, m_fOrbitalShieldDistanceToPlayer);
    MX_MEMBER(declaration, m_fOrbitShieldSingleOrbitDuration);
}

namespace
{
// What the follow camera reads of the hero it follows.
void GHReadHeroView(const GHActorCode_Hero* hero, GHActorComponent_FollowCamera::tHeroView& view)
{
    // Reached through the function pointer given to SetHeroViewSource. A field the camera needs
    // has to be copied here as well as added to tHeroView.
    view.m_bMouseAim = hero->m_bMouseAimMode;
    view.m_bFacingRight = hero->m_bFacingRight;
    view.m_vAimScreenPoint = hero->m_vAimScreenPoint;
    view.m_bAimInput = hero->m_bAimStickActive;
    view.m_bCameraOverride = hero->m_bCameraOverride;
    view.m_vCameraOverride = hero->m_vCameraOverride;
}

// Calls the action once for each listed trigger type, from left to right, through a fold over the
// comma operator. The actions passed in test the trigger for null themselves.
template <typename... Triggers> void GHForEachHeroTrigger(MXActorComponent_Trigger& component, auto&& action)
{
    (action(component.GetTrigger<Triggers>()), ...);
}

// The one list used for both joining and leaving, so the two cannot drift apart. It must keep
// containing the types in ListenToTriggersWhileDead, since StopListeningToTriggers relies on this
// list to drop those too.
void GHForEachListenedTrigger(MXActorComponent_Trigger& component, auto&& action)
{
    GHForEachHeroTrigger<
        GHActorTrigger_TakeDamage, GHActorTrigger_BulletEvaded, GHActorTrigger_GetHealed,
        GHActorTrigger_GetWeaponHealed, GHActorTrigger_GetAmmo, GHActorTrigger_RocketDrag,
        GHActorTrigger_TaxiTether, GHActorTrigger_CustomCamera, GHActorTrigger_FlyInArmor,
        GHActorTrigger_GainOverdrive, GHActorTrigger_GainSalvage, GHActorTrigger_ItemPickupContact,
        GHActorTrigger_ItemPickupBidRefused, GHActorTrigger_ItemPickupTransaction,
        GHActorTrigger_SetShotPattern, GHActorTrigger_GainCraftingResource,
        MXActorTrigger_TriggerShapeContact, MXActorTrigger_WorldGeomContact, GHActorTrigger_Tutorial,
        GHActorTrigger_SetInvulnerable, GHActorTrigger_SpecialSpawnEvent, GHActorTrigger_StorylineObject,
        GHActorTrigger_StartVictory, GHActorTrigger_LevelExit>(component, action);
}

float GHOffscreenTeleportTime()
{
    // Without a player config, the value comes from a default-constructed one, so the teleport
    // delay has its default in a single place.
    const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
    return player ? player->m_fOffscreenTeleportTime : GHProjectData_ConfigPlayer().m_fOffscreenTeleportTime;
}
} // namespace

GHActorCode_Hero::~GHActorCode_Hero()
{
    // Stops the rumble, which would otherwise have no hero left to end it.
    if (m_pController)
        if (MXInputProcess* input = MXInputProcess::GetInstance())
            input->SetVibration(0.0f, 0.0f, m_pController);
    if (m_pCeilingPlane)
    {
        if (MXPhysicsActorInterface* physics = MXPhysicsInterface::GetRunningActorInterface())
            physics->RemoveActor(m_pCeilingPlane);
        else
            m_pCeilingPlane->Release(); // physics let go of its scenes first: ours is the last reference
    }
    // Mirrors Init_PreComponents: the flag is true only if this hero was put on the list.
    if (m_bOnInputList)
        if (MXWorld* world = GHGetActiveWorld())
            world->RemoveFromInputList(m_pActorEntry);
    StopListeningToTriggers();
    // The watch objects are members of this hero, so an actor that outlives it must not keep a
    // pointer to one. A companion slot can be empty, hence the check that the lists below do
    // without.
    for (const tCompanion& companion : m_aCompanions)
        if (companion.m_pActor)
            companion.m_pActor->RemoveDestroyCallback(&m_CompanionWatch);
    for (MXActorEntry* trigger : m_apInterfaceTriggers)
        trigger->RemoveDestroyCallback(&m_InterfaceWatch);
    for (MXActorEntry* shield : m_apOrbitalShields)
        shield->RemoveDestroyCallback(&m_ShieldWatch);
    if (m_pFlyInPiece)
        m_pFlyInPiece->RemoveDestroyCallback(&m_FlyInWatch);
    RemoveTaxiTethers();
    // Owned: the data's clone copies each entry.
    for (GHHeroWeaponPickupRef* pickup : m_aDropableWeaponPickups)
        delete pickup;
}

void GHActorCode_Hero::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                          MXProjectData_Core_Raw_MXObjectTransform*)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Makes the last shot infinitely old, so no delay counts from it. Update keeps adding dt, but
    // a frame's step is too small to change a float of this size.
    m_fTimeSinceLastShot = FLT_MAX;
    m_pController = nullptr;
    m_bHoverChargeAvailable = false;
    m_fHoverTimeLeft = 0.0f;
    m_bAirborneFromJump = false;
    m_bFacingRight = true;
    m_fDashCooldown = 0.0f;
    m_iArmorLevel = 0;
    // The flag keeps a repeated init from listing the same actor twice, and stays false if there
    // is no active world.
    if (!m_bOnInputList && m_pActorEntry)
        if (MXWorld* world = GHGetActiveWorld())
        {
            world->AddToInputList(m_pActorEntry);
            m_bOnInputList = true;
        }
    m_fPullTimer = 0.0f;
    m_bDownHeld = false;
    m_bCursorMoved = false;
    m_bMouseFirstSample = true;
    m_vFirstCursor = MXVector2(0.0f, 0.0f);
    m_vLastMouseAim = MXVector2(1.0f, 0.0f);
    // Starts with the full delay, so a hero that spawns out of view is not teleported at once.
    m_fOffscreenTimer = GHOffscreenTeleportTime();
    m_fGravity = config ? config->m_fGravity : GHProjectData_GlobalConfig().m_fGravity;
    m_fTerminalFallSpeed =
        config ? config->m_fTerminalVelocity : GHProjectData_GlobalConfig().m_fTerminalVelocity;
    GHGameSession* session = GHGameSession::GetInstance();
    // With no session the hero counts as player 0, the index UpdateOffscreenTeleport treats as the
    // host.
    m_ulPlayerIndex = session ? session->GetLocalPlayerIndex() : 0;
    m_fGhostTimer = -1.0f;
    m_bDashAvailable = false;
    m_bHoverAllowed = false;
    m_bDiveSlamAllowed = false;
    m_bDiveSlamDash = false;
    // A first value only; Init_PostComponents calls SetUpStartingHealth later.
    m_fHealth = GetMaxHealth();
}

// Fills only the links that are still null, so one set by the data wins, and a second call leaves
// bound links alone. A component the actor lacks stays null, which the users of these links check.
void GHActorCode_Hero::BindComponents()
{
    if (!m_pActorEntry)
        return;
    // Placed data cannot name the hero's own components: the actor's are the ones.
    if (!m_pGraphComponent)
        m_pGraphComponent = m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>();
    if (!m_pMotionComponent)
        m_pMotionComponent = m_pActorEntry->GetComponent<MXActorComponent_Motion>();
    if (!m_pTriggerComponent)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (!m_pMeshShape)
        m_pMeshShape = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    if (!m_pEffects)
        m_pEffects = m_pActorEntry->GetComponent<MXActorComponent_Effects>();
    if (!m_pVibration)
        m_pVibration = m_pActorEntry->GetComponent<MXActorComponent_ControllerVibration>();
    if (!m_pShootComponent)
        m_pShootComponent = m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>();
    if (!m_pEquipment)
        m_pEquipment = m_pActorEntry->GetComponent<GHActorComponent_HeroEquipment>();
    if (!m_pOverdrive)
        m_pOverdrive = m_pActorEntry->GetComponent<GHActorComponent_Overdrive>();
}

void GHActorCode_Hero::Init_PostComponents(int32_t)
{
    // Must come first: the steps below skip their work without complaint when a link is null, so
    // binding later would leave the hero deaf to its triggers and without its glow.
    BindComponents();
    m_fStatusTimer = 0.0f;
    // The remainder keeps the index inside the four glow entries; index 5 would take entry 1. The
    // same value goes to the mesh just below and to the particles through RefreshEffects.
    m_fParticleValue = kPlayerGlow[m_ulPlayerIndex % 4];
    if (m_pMeshShape)
        if (MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape->GetPawn())
            pawn->m_vShading1 = MXVector4(m_fParticleValue, 0.0f, 0.0f, 0.0f);
    CreateCeilingPlane();
    ListenToTriggers();
    // A prefab without effects would crash here: skip as RefreshEffects does.
    RefreshEffects();
    SetIdleEffects(false);
    SetUpLoadout();
    if (GHActorComponent_Overdrive* overdrive = GetOverdrive())
        overdrive->SetupForWeapon(m_pPrimaryShotInfo.get());
    if (m_pMotionComponent)
        m_pMotionComponent->m_uiQueryGroupMask = kCollisionMask;
    // The cast gives null for a missing component as well as for one of another type, and either
    // case just leaves the flag unset.
    if (auto* shooter = dynamic_cast<GHActorComponent_ProjectileShooter*>(m_pShootComponent))
        shooter->m_bIsPlayer = true;
    if (m_pActorEntry)
    {
        m_pActorEntry->m_bNoUpdateRegion = true; // heroes never hibernate
        // The camera follows the leader, not this hero: a hero out of its own program's view still plays,
        // and the other peers find its player, its interactions and its place by its replica.
        m_pActorEntry->m_bAlwaysRelevant = true;
    }
    if (m_pVibration)
        m_pVibration->SetController(m_pController);
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->RegisterPlayerName(m_ulPlayerIndex);
    // The same function is registered whichever hero calls this; the hero to read is handed to it
    // as an argument.
    GHActorComponent_FollowCamera::SetHeroViewSource(GHReadHeroView);
    SetUpStartingHealth();
    SendPlayerWeaponChanged();
}

void GHActorCode_Hero::RefreshEffects()
{
    // Asks the actor again and uses the stored link only when there is no actor entry. If neither
    // gives a component, the glow is skipped.
    auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : m_pEffects;
    if (effects)
        effects->SetParticleCustomValue1(m_fParticleValue, true);
}

// Sets up the class only on the program that owns this player slot. Heroes of other slots return
// early, as does a hero whose player has no class yet.
void GHActorCode_Hero::OnSpawned(bool startNewRun)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session || !session->IsOwnSlot(m_ulPlayerIndex))
        return;
    if (GHProjectData_HeroClass* heroClass = session->GetPlayerHeroClass(m_ulPlayerIndex))
        SetupForHeroClass(heroClass, false, startNewRun);
}

// Moves to the full set from either of the other two states. The dead hero's triggers are dropped
// first, or those few would hold this listener twice.
void GHActorCode_Hero::ListenToTriggers()
{
    if (!m_pTriggerComponent || m_bListening)
        return;
    StopListeningToTriggers(); // from the dead hero's few
    GHForEachListenedTrigger(*m_pTriggerComponent,
                             [this](MXActorTrigger* trigger)
                             {
                                 if (trigger)
                                     trigger->AddListener(this);
                             });
    m_bListening = true;
}

// Ends either kind of listening and returns at once if there is none. After the dead state it also
// calls RemoveListener on triggers the hero had not joined, so that call has to accept a listener
// it does not know.
void GHActorCode_Hero::StopListeningToTriggers()
{
    if (!m_pTriggerComponent || (!m_bListening && !m_bListeningWhileDead))
        return;
    // The dead hero's few triggers are among the full set.
    GHForEachListenedTrigger(*m_pTriggerComponent,
                             [this](MXActorTrigger* trigger)
                             {
                                 if (trigger)
                                     trigger->RemoveListener(this);
                             });
    m_bListening = false;
    m_bListeningWhileDead = false;
}

// Keeps a dead hero answering to healing, victory, camera and salvage triggers. It does nothing
// while the full set is held, so on death StopListeningToTriggers has to be called before it.
void GHActorCode_Hero::ListenToTriggersWhileDead()
{
    if (!m_pTriggerComponent || m_bListening || m_bListeningWhileDead)
        return;
    GHForEachHeroTrigger<GHActorTrigger_GetHealed, GHActorTrigger_StartVictory, GHActorTrigger_CustomCamera,
                         GHActorTrigger_GainSalvage>(*m_pTriggerComponent,
                                                     [this](MXActorTrigger* trigger)
                                                     {
                                                         if (trigger)
                                                             trigger->AddListener(this);
                                                     });
    m_bListeningWhileDead = true;
}

// Picks the ragdoll shape whose hero class matches that of the current run. The first match wins,
// null entries are passed over, and with no match the present shape stays.
void GHActorCode_Hero::SelectClassRagdoll()
{
    const GHPlayerRunData* run = GetRunData();
    auto* ragdoll = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Ragdoll>() : nullptr;
    if (!run || !run->m_pClass || !ragdoll)
        return;
    // A falling body keeps the shape it fell with.
    if (const MXPhysicsActorRagdoll* body = ragdoll->GetRagdollActor(); body && body->IsSimulating())
        return;
    const auto& shapes = ragdoll->m_ppPotentialRagdollShapes;
    for (uint32_t index = 0; index < shapes.size(); ++index)
        if (shapes[index] && shapes[index]->m_pHeroClass == run->m_pClass)
        {
            ragdoll->SelectRagdollShape(index, true);
            return;
        }
}

// Puts a plane at the top of the world that collides in the players' group. The pointer is kept
// both to stop a second plane from being made and for the destructor to remove it.
void GHActorCode_Hero::CreateCeilingPlane()
{
    MXPhysicsActorInterface* physics = MXPhysicsInterface::GetRunningActorInterface();
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (!physics || m_pCeilingPlane)
        return;
    MXPhysicsActorDescriptor descriptor;
    descriptor.m_iKind = 1;
    descriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_STATIC;
    descriptor.m_apShapes.emplace_back(new MXPhysicsShapePlane);
    // Only the height matters, as a plane has no edges. Without a config it lies at 4000.
    descriptor.m_vPosition = MXVector3(0.0f, 0.0f, config ? config->m_fMaxWorldHeight : 4000.0f);
    MXMatrix3x3 rotation;
    // Minus a quarter turn in radians, which lays the plane level.
    rotation.SetFromYawPitchRoll(0.0f, 0.0f, -1.5707964f);
    descriptor.m_qRotation.SetFromMatrix3x3(rotation);
    descriptor.m_iGroup = PHYSICSGROUP_PLAYER_ONLY;
    descriptor.m_pOwnerActorEntry = m_pActorEntry;
    m_pCeilingPlane = physics->CreateActor(descriptor);
}

// The order counts at both ends: UpdateGhost runs before the freeze test, and the pickup bid after
// the status message.
void GHActorCode_Hero::Update(float dt)
{
    UpdateGhost(dt);
    // Strictly below zero, so a timer of exactly 0 still counts as frozen. During a freeze the
    // cooldowns, regeneration and perks stand still and the motion component is told to skip its
    // update, which holds the hero in place.
    if (m_fHitFreezeTimer < 0.0f)
    {
        if (m_fDashCooldown > 0.0f)
            m_fDashCooldown -= dt;
        if (m_fPullTimer > 0.0f)
            m_fPullTimer -= dt;
        UpdateGroundedState(dt);
        UpdateHealthRegeneration(dt);
        m_fTimeSinceLastShot += dt;
        if (m_fShotPauseTimer > 0.0f)
            m_fShotPauseTimer -= dt;
        if (m_fShotSlowTimer > 0.0f)
            m_fShotSlowTimer -= dt;
        // Clamped, unlike the timers above, which may end slightly negative: 0.010 less a step of
        // 0.016 gives 0 here but -0.006 there. Code that reads those must test for above zero, not
        // for equality.
        m_fInputLockTimer = std::max(0.0f, m_fInputLockTimer - dt);
        UpdateSlowTimers(dt);
        UpdatePrecision(dt);
        UpdatePerkTimers(dt);
        UpdateFireWalkAndShields(dt);
        UpdateSecondaryAmmo(dt);
        UpdateProcReadiness(dt);
        UpdateCompanions(dt);
    }
    else if (m_pMotionComponent)
        m_pMotionComponent->m_bSkipNextUpdate = true;
    // From here on the steps run during a hit freeze too.
    UpdateRocketDrag(dt);
    UpdateArmorFlyIn(dt);
    UpdateStoryline(dt);
    CheckOutOfLevel();
    UpdateTemporaryEffectBanks(dt);
    UpdateDebugView();
    UpdateEquipmentChanged();
    UpdateOffscreenTeleport(dt);
    // Sends the health again after each period, even if no hit or heal has caused a message.
    m_fStatusTimer += dt;
    if (m_fStatusTimer > m_fStatusPeriod)
        SendPlayerHealthChanged();
    // Called each frame, but returns at once unless the session is marked as rejoining.
    NotifyRejoined();
    UpdateManualReloadBuff(dt);
    // Last: a bid sent this frame carries the health this frame's status has just recorded.
    UpdatePickupBid(dt);
}

// Counts down while the hero is out of view and brings it to the leader when the time is up, or at
// once on request. Applies only with two or more players and a selected mission.
void GHActorCode_Hero::UpdateOffscreenTeleport(float dt)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session || session->GetNumPlayers() < 2 || !session->GetSelectedMission())
        return;
    const float resetTime = GHOffscreenTeleportTime();
    bool offscreen = false;
    bool onScreen = false;
    // A request skips the view test, which leaves onScreen false and so leads straight to the
    // teleport branch.
    if (!m_bTeleportToLeaderRequest)
    {
        const MXProjectData_Core_Raw_EditorPawn* pawn = m_pMeshShape ? m_pMeshShape->GetPawn() : nullptr;
        // The low visibility bit of the mesh settles it without the frustum; only a hero without
        // that bit is tested by position.
        if (pawn && (pawn->m_ulVisibility & 1u))
            onScreen = true;
        else
        {
            MXWorld* world = GHGetActiveWorld();
            MXWorldComponent_Camera* camera = GHGetWorldCameras(world);
            const MXVector3 position = m_pActorEntry ? m_pActorEntry->m_vPosition : MXVector3(0, 0, 0);
            // With no camera or frustum the hero counts as in view, so a missing view does not
            // start the countdown.
            bool inside = !camera || !camera->HasFrustum();
            if (!inside)
            {
                inside = true;
                // Tests the position as a single point against the first four planes only. A
                // distance of exactly 0 counts as outside, and one failed plane is enough.
                for (int plane = 0; plane < 4; ++plane)
                    inside = inside && camera->GetFrustum().m_aPlanes[plane].GetDistance(position) > 0.0f;
            }
            onScreen = inside;
            // The step that takes the timer below zero also reaches the teleport branch further
            // down in this same update.
            if (!inside && m_fOffscreenTimer >= 0.0f)
            {
                m_fOffscreenTimer -= dt;
                offscreen = true;
            }
        }
    }
    // One frame in view gives back the full delay, so short absences do not add up.
    if (onScreen)
        m_fOffscreenTimer = resetTime;
    else if (m_fOffscreenTimer < 0.0f || m_bTeleportToLeaderRequest)
    {
        // Cleared before a target is looked for, so a request is used up even if no target turns
        // up.
        m_bTeleportToLeaderRequest = false;
        offscreen = false;
        // Player 0 is not moved; the others are called to it instead.
        if (m_ulPlayerIndex == 0)
            session->SummonPlayersToHost();
        else
        {
            // The arc connector stands in for a leader that cannot be found or has no place.
            MXVector3 target(0.0f, 0.0f, 0.0f);
            // Set first and then replaced by the leader's position if that can be used.
            if (const GHWorldCode_ArcConnector* arc = GetArcConnector())
                arc->GetPosition(target);
            MXActorEntry* leader = session->GetLeaderPlayer();
            auto* leaderPlace = leader ? leader->GetComponent<MXActorComponent_Object3D>() : nullptr;
            // The origin stands for no position, both for the leader and for the final target.
            // With no target the hero stays where it is.
            const MXVector3 nowhere(0.0f, 0.0f, 0.0f);
            // A hero that is itself the leader is excluded, or it would be teleported to its own
            // position.
            if (leader && leader != m_pActorEntry && leaderPlace && !(leaderPlace->m_vPosition == nowhere))
                target = leaderPlace->m_vPosition;
            if (!(target == nowhere))
            {
                MXVector3 place;
                FindFreeSpaceCentre(target, place);
                // The new place goes to the position component, the character controller and the
                // actor entry alike. If one were left out, it would still hold the old position
                // and disagree with the rest.
                if (m_pMotionComponent)
                {
                    if (m_pMotionComponent->m_pPositionComponent)
                        m_pMotionComponent->m_pPositionComponent->m_vPosition = place;
                    if (MXPhysicsCharacterController* controller =
                            m_pMotionComponent->GetCharacterController())
                        controller->Move(place, false, 0, m_pMotionComponent->m_uiQueryGroupMask, false);
                }
                // A dead hero is moved as well, but without the effect.
                if (!m_bIsDead)
                    PlayEffect(GHHEROEFFECT_OFFSCREEN_TELEPORT);
                // The forced position also counts as a move the peers are sent.
                if (m_pActorEntry)
                    m_pActorEntry->SetPosition(place, true);
            }
        }
        // Reset after a failed attempt too, so the next try comes a full delay later and not on
        // the next frame.
        m_fOffscreenTimer = resetTime;
    }
    // The effect is started or stopped only when the state changes. The teleport branch clears
    // offscreen, so the effect ends in the same update as the move.
    if (offscreen != m_bOffscreenEffectPlaying)
    {
        m_bOffscreenEffectPlaying = offscreen;
        if (offscreen)
            PlayEffect(GHHEROEFFECT_OFFSCREEN);
        else
            StopEffect(GHHEROEFFECT_OFFSCREEN, true);
    }
}

// Tells the other peers about this hero again after its program has rejoined: health, weapon,
// class, then a message to the host.
void GHActorCode_Hero::NotifyRejoined()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session || !session->GetCoopSession().IsRejoining())
        return;
    SendPlayerHealthChanged();
    SendPlayerWeaponChanged();
    // The peers forgot this slot's class when it left: it comes back with the run's class, ready.
    if (session->GetPlayerData())
        if (const GHPlayerRunData* run = GetRunData())
            session->GetCoopSession().SetPlayerHeroClass(m_ulPlayerIndex, run->m_pClass, true);
    if (MXPlatformNetworkSession* network = session->GetCoopSession().GetNetworkSession())
    {
        GHGameSession_Datagram_P2S_OnPlayerRejoigned rejoined;
        // Sent as one byte, so the player index has to stay below 256.
        rejoined.m_uiPlayerIndex = static_cast<uint8_t>(m_ulPlayerIndex);
        network->SendDatagram(network->GetHostPlayer(), &rejoined,
                              GHGameSession_Datagram_P2S_OnPlayerRejoigned::GetReflectedDataType(), 2);
    }
    session->SaveProfile(true);
    // Makes this a one-time step. Update calls the method each frame, and with the flag left set
    // the messages and the profile save would repeat every time. It is cleared even when there was
    // no run data or network session to send with.
    session->GetCoopSession().SetRejoining(false);
}
