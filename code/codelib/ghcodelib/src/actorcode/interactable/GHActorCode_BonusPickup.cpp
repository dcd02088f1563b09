/*
 * Runs a pickup that falls, waits for a tagged player to touch it and then hands its payload to
 * the heroes. Contacts and special spawn responses both arrive in HandleTrigger, which passes them
 * on to Touched or SpawnExtras. m_fChannelTimer is the state that links the parts: above zero the
 * pickup is already taken, so HandleTrigger ignores everything and Update does nothing but count
 * down to removal. Init_PreComponents has to run before Init_PostComponents, which uses the player
 * tag it fetches.
 */
#include "actorcode/interactable/GHActorCode_BonusPickup.h"

#include "Foundation/MXRandom.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/interactable/GHPickupFall.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
float GHDistance(const MXVector3& a, const MXVector3& b)
{
    const MXVector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// A null actor, or one without an Object3D component, yields a default MXVector3, so callers can
// pass m_pActorEntry on without checking it.
MXVector3 GHActorPosition(const MXActorEntry* actor)
{
    const auto* transform = actor ? actor->GetComponent<MXActorComponent_Object3D>() : nullptr;
    return transform ? transform->m_vPosition : MXVector3{};
}
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_BonusPickup)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_BonusPickup, declaration)
{
    using T = GHActorCode_BonusPickup;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // The trigger is stored as a cross-reference and hidden from the property grid.
    // Init_PostComponents fills it in from the actor when the data leaves it empty.
    declaration
        .Pointer(&T::m_pTriggerComponent, "m_pTriggerComponent", GHTypeByName("MXActorComponent_Trigger"))
        .With<MXAttribute_HideInPropertyGrid>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_fHeightOffset);
    MX_MEMBER(declaration, m_fLocalGravity);
    MX_MEMBER(declaration, m_fLocalGravityMax);
    MX_MEMBER(declaration, m_fInitialGravity);
    MX_MEMBER(declaration, m_ePickupType).With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fDespawnTime).With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fSeenDistance).With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fDespawnDistance).With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fChannelTime).With<MXAttribute_CategoryName>("Bonus Pickup");
    // The target type is given as a string, which the compiler cannot check, so a rename of that
    // type has to be repeated here and in the other asset references.
    GHDeclareAssetReference(declaration, &T::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern")
        .With<MXAttribute_CategoryName>("Bonus Pickup");
    MX_MEMBER(declaration, m_fPrimaryData).With<MXAttribute_CategoryName>("Payload");
    MX_MEMBER(declaration, m_fSecondaryData).With<MXAttribute_CategoryName>("Payload");
    GHDeclareAssetReference(declaration, &T::m_pOnPickupEffect, "m_pOnPickupEffect",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Effects");
    GHDeclareAssetReference(declaration, &T::m_pActiveEffect, "m_pActiveEffect",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Effects");
    GHDeclareAssetReference(declaration, &T::m_pInProgressEffect, "m_pInProgressEffect",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Effects");
    MX_MEMBER(declaration, m_bNoSpecialEvent).With<MXAttribute_CategoryName>("Special");
    GHDeclareAssetReference(declaration, &T::m_pExtraPickupPrefab, "m_pExtraPickupPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab")
        .With<MXAttribute_CategoryName>("Special");
}

// The triggers were given a raw pointer to this object, so both registrations have to be undone
// before it goes. The trigger component must still be alive at this point.
GHActorCode_BonusPickup::~GHActorCode_BonusPickup()
{
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_SpecialSpawnResponse>()->RemoveListener(this);
    }
}

void GHActorCode_BonusPickup::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                 MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_pPlayerTag = GHGetContactTag(GH_TAG_PLAYER);
    // UpdateDespawn sets the timer again at the moment a player first comes near, so time spent
    // unseen never shortens the pickup's life.
    m_fDespawnTimer = m_fDespawnTime;
    m_bSeen = false;
    m_bExtraSpawned = false;
}

void GHActorCode_BonusPickup::Init_PostComponents(int32_t)
{
    // A trigger linked in the data wins over the one found on the actor. With neither, no listener
    // is registered and the pickup hears no contact.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent)
    {
        // Listening starts before the special event is fired further down, so a response sent
        // straight back from that call already finds its listener.
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_SpecialSpawnResponse>()->AddListener(this);
    }
    auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
    if (effects && m_pActiveEffect)
        effects->PlayEffect(m_pActiveEffect, true, 1.0f, 0.0f, false, true, false);
    m_fChannelTimer = 0.0f;
    // Despite its name, m_fInitialGravity is used as the starting vertical speed and not as an
    // acceleration. The pull itself is m_fLocalGravity, handed over in Fall.
    m_fVerticalSpeed = m_fInitialGravity;
    // An overdrive pickup announces itself to each player present at its creation. An answer of
    // EVENTRESPONSETYPE_SPAWN_OVERDRIVE comes back through HandleTrigger and leads to SpawnExtras;
    // m_bNoSpecialEvent keeps the pickup from asking at all.
    if (!m_bNoSpecialEvent && m_ePickupType == GHPICKUPTYPE_OVERDRIVE)
    {
        std::vector<MXActorEntry*> players;
        MXActorComponent_TriggerShape::GetActorsWithContactTag(m_pPlayerTag, players);
        for (MXActorEntry* player : players)
        {
            GHActorTrigger_SpecialSpawnEvent_Payload event;
            event.m_ulNetworkIdActorSender = m_pActorEntry ? m_pActorEntry->m_usNetworkId : 0;
            event.m_eEvent = SPECIALEVENTTYPE_ENERGY;
            event.m_pSender = m_pActorEntry;
            GHFirePickupTrigger<GHActorTrigger_SpecialSpawnEvent>(player, event);
        }
    }
}

bool GHActorCode_BonusPickup::IsQueued() const
{
    return m_pActorEntry && m_pActorEntry->m_bDestructionQueued;
}

// Touched goes on looping and reading members after calling this, so the removal has to stay
// deferred. Destroying the actor at once would pull the object away beneath its own method.
// Without an actor or a world the call does nothing.
void GHActorCode_BonusPickup::QueueDestruction()
{
    if (MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr)
        world->QueueActorDestruction(m_pActorEntry);
}

void GHActorCode_BonusPickup::Update(float dt)
{
    // A running channel takes over the whole update. With a channel time of 0.5 and steps of 0.2,
    // the timer goes 0.3, 0.1, -0.1, and the third step stops the looping effect and queues the
    // removal.
    if (m_fChannelTimer > 0.0f)
    {
        m_fChannelTimer -= dt;
        // A timer landing exactly on 0 ends the channel too: otherwise the pickup lingers, takeable again.
        if (m_fChannelTimer <= 0.0f)
        {
            if (auto* effects =
                    m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr)
                if (m_pInProgressEffect)
                    effects->StopEffect(m_pInProgressEffect, false, true);
            QueueDestruction();
        }
        // Leaving here keeps a taken pickup from falling further or being despawned by distance
        // while its channel runs.
        return;
    }
    // A landed pickup is still stepped while its vertical speed is below zero.
    if (!m_bLanded || m_fVerticalSpeed < 0.0f)
        Fall(dt);
    // A despawn distance of zero or less switches this expiry off and also spares the player query
    // each frame.
    if (m_fDespawnDistance > 0.0f)
        UpdateDespawn(dt);
}

// The tuning values are packed afresh each frame, so a changed member takes effect at the next
// step. Speed and landed flag live in members because they must carry over from one frame to the
// next.
void GHActorCode_BonusPickup::Fall(float dt)
{
    tGHPickupFall fall;
    fall.m_fGravity = m_fLocalGravity;
    fall.m_fMaxSpeed = m_fLocalGravityMax;
    fall.m_fHeightOffset = m_fHeightOffset;
    fall.m_uiFilter = kFallFilter;
    GHStepPickupFall(m_pActorEntry, fall, dt, m_fVerticalSpeed, m_bLanded);
}

// Works in two stages: the pickup first has to be seen, and from then on it expires when players
// stay away. With a seen distance of 500, a despawn distance of 800 and a time of 3, a player at
// 400 arms it, one at 900 lets the 3 seconds run, and one at 700 sets them back to 3.
void GHActorCode_BonusPickup::UpdateDespawn(float dt)
{
    std::vector<MXActorEntry*> players;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(m_pPlayerTag, players);
    const MXVector3 here = GHActorPosition(m_pActorEntry);
    // The start value stands for "nobody near". With no players an unseen pickup therefore stays
    // unseen, provided the seen distance is smaller than this, while a seen one counts down.
    float nearest = 999999.0f;
    for (const MXActorEntry* player : players)
        nearest = std::min(nearest, GHDistance(here, GHActorPosition(player)));
    if (!m_bSeen)
    {
        if (nearest < m_fSeenDistance)
        {
            m_bSeen = true;
            m_fDespawnTimer = m_fDespawnTime;
        }
        return;
    }
    // Only the nearest player counts, so a single hero within range keeps the pickup alive for the
    // whole party. The comparison is strict: at exactly the despawn distance the timer runs.
    if (nearest < m_fDespawnDistance)
    {
        m_fDespawnTimer = m_fDespawnTime;
        return;
    }
    m_fDespawnTimer -= dt;
    if (m_fDespawnTimer < 0.0f)
        QueueDestruction();
}

// Scales gold by party size. One hero, an unexpected count and a missing loot configuration all
// leave the amount unchanged at factor 1.
float GHActorCode_BonusPickup::GoldFactor(size_t heroes)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const GHProjectData_ConfigLoot* loot = config ? config->m_pLoot : nullptr;
    if (!loot)
        return 1.0f;
    switch (heroes)
    {
    case 2:
        return loot->m_fGoldFactor_2Players;
    case 3:
        return loot->m_fGoldFactor_3Players;
    case 4:
        return loot->m_fGoldFactor_4Players;
    default:
        return 1.0f;
    }
}

// Without a game session nobody counts as hurt, and Touched then leaves a health pickup lying.
bool GHActorCode_BonusPickup::AnyPlayerHurt()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return false;
    const GHCoopSession& coop = session->GetCoopSession();
    for (uint32_t slot = 0; slot < GHCoopSession::kPlayerSlots; ++slot)
    {
        const GHGameSession_Datagram_P2S_PlayerHealthChanged& status = coop.GetPlayerStatus(slot);
        // A slot with network id 0xFFFF is passed over, so whatever health it holds cannot make
        // the party look hurt.
        if (status.m_usNetworkId != 0xFFFF && status.m_fHealth < status.m_fCurrentMaxHealth)
            return true;
    }
    return false;
}

// The payload arrives untyped, so its reflected type is compared before each cast. A payload of
// any other type is dropped.
void GHActorCode_BonusPickup::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (m_fChannelTimer > 0.0f || !payload)
        return;
    if (payloadType == GHActorTrigger_SpecialSpawnResponse_Payload::GetReflectedDataType())
    {
        const auto& response = *static_cast<const GHActorTrigger_SpecialSpawnResponse_Payload*>(payload);
        // Several players may answer the event from Init_PostComponents, but the flag lets only
        // the first matching answer spawn extras. It is not set while the prefab is missing.
        if (response.m_eResponse == EVENTRESPONSETYPE_SPAWN_OVERDRIVE && !m_bExtraSpawned &&
            m_pExtraPickupPrefab)
        {
            m_bExtraSpawned = true;
            SpawnExtras();
        }
        return;
    }
    if (payloadType != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    // IsQueued covers the time between queueing and actual removal, when another contact would
    // otherwise hand out the payload a second time. The tag is tested for null before it is used
    // for the comparison.
    if (contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kEnter || IsQueued() ||
        !m_pPlayerTag || !contact.DoesOtherActorHaveTag(m_pPlayerTag))
        return;
    Touched(contact.m_pActorB);
}

// Both refusals come before any effect or payload, so a refused pickup keeps its active effect and
// can be touched again later. Once past them, the looping effects are switched, each hero is
// served according to the type, and the pickup is either queued for removal or left to its
// channel.
void GHActorCode_BonusPickup::Touched(MXActorEntry* toucher)
{
    // Health while every hero is full would be wasted: the pickup stays for later.
    if (m_ePickupType == GHPICKUPTYPE_HEALTH && !AnyPlayerHurt())
        return;
    if (m_ePickupType == GHPICKUPTYPE_WEAPON_HEALTH)
    {
        // The same test as AnyPlayerHurt, made on weapon health: one damaged weapon in a counted
        // slot is enough, and without a session the pickup is refused.
        bool damaged = false;
        if (GHGameSession* session = GHGameSession::GetInstance())
            for (uint32_t slot = 0; slot < GHCoopSession::kPlayerSlots; ++slot)
            {
                const auto& status = session->GetCoopSession().GetPlayerStatus(slot);
                damaged = damaged || (status.m_usNetworkId != 0xFFFF &&
                                      status.m_fCurWeaponHealth < status.m_fMaxWeaponHealth);
            }
        if (!damaged)
            return;
    }
    if (auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr)
    {
        if (m_pActiveEffect)
            effects->StopEffect(m_pActiveEffect, false, true);
        // This effect loops for the length of the channel and is stopped in Update when the timer
        // runs out.
        if (m_pInProgressEffect)
            effects->PlayEffect(m_pInProgressEffect, true, 1.0f, 0.0f, false, true, false);
        if (m_pOnPickupEffect)
            effects->PlayEffectAtPosition(GHActorPosition(m_pActorEntry), m_pOnPickupEffect, MXMatrix3x3(),
                                          true);
    }
    std::vector<MXActorEntry*> heroes;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(m_pPlayerTag, heroes);
    bool channelled = false;
    // One touch serves every tagged hero, wherever they stand, and each gets a payload of its own.
    // Ammunition is the exception.
    for (MXActorEntry* hero : heroes)
        switch (m_ePickupType)
        {
        case GHPICKUPTYPE_HEALTH:
        {
            // Each hero sets the timer to the same value, so a larger party does not lengthen the
            // channel.
            m_fChannelTimer = m_fChannelTime;
            channelled = true;
            GHActorTrigger_GetHealed_Payload heal;
            // Healing is the one branch that reads both data values: the secondary is the plain
            // amount and the primary the share of a chunk.
            heal.m_fAmount = m_fSecondaryData;
            heal.m_uiHealChunks = 0;
            heal.m_fPercentageOfChunk = m_fPrimaryData;
            GHFirePickupTrigger<GHActorTrigger_GetHealed>(hero, heal);
            break;
        }
        case GHPICKUPTYPE_OVERDRIVE:
        {
            GHActorTrigger_GainOverdrive_Payload overdrive;
            overdrive.m_fAmount = m_fPrimaryData;
            GHFirePickupTrigger<GHActorTrigger_GainOverdrive>(hero, overdrive);
            QueueDestruction();
            break;
        }
        case GHPICKUPTYPE_TEMPWEAPON:
        {
            GHActorTrigger_SetShotPattern_Payload weapon;
            weapon.m_pShotPattern = m_pShotPattern;
            GHFirePickupTrigger<GHActorTrigger_SetShotPattern>(hero, weapon);
            weapon.m_pShotPattern = nullptr; // the pattern is the data's, not the payload's
            QueueDestruction();
            break;
        }
        case GHPICKUPTYPE_CRAFTRESOURCE_COMMON:
        case GHPICKUPTYPE_CRAFTRESOURCE_ALCHEMICAL:
        case GHPICKUPTYPE_CRAFTRESOURCE_ARCANE:
        case GHPICKUPTYPE_CRAFTRESOURCE_LEGENDARY:
        case GHPICKUPTYPE_CRAFTRESOURCE_DIVINE:
        {
            GHActorTrigger_GainCraftingResource_Payload resource;
            // Adding 0.5 before the cast rounds to the nearest whole number: 2.4 becomes 2.9 and
            // gives 2, 2.5 becomes 3.0 and gives 3. The clamp turns a negative amount into 0,
            // since converting a negative float to an unsigned type is undefined.
            resource.m_ulAmount = static_cast<uint32_t>(std::max(0.0f, m_fPrimaryData + 0.5f));
            resource.m_ePickupType = m_ePickupType;
            GHFirePickupTrigger<GHActorTrigger_GainCraftingResource>(hero, resource);
            QueueDestruction();
            break;
        }
        case GHPICKUPTYPE_SALVAGE:
        case GHPICKUPTYPE_KEY_NORMAL:
        case GHPICKUPTYPE_KEY_BIG:
        {
            GHActorTrigger_GainSalvage_Payload salvage;
            // The factor applies to salvage alone; keys keep their plain count. With 10 in the
            // data, two heroes and a two-player factor of 0.75, each hero is given 7.5, not a
            // share of it.
            salvage.m_fAmount = m_ePickupType == GHPICKUPTYPE_SALVAGE
                                    ? m_fPrimaryData * GoldFactor(heroes.size())
                                    : m_fPrimaryData;
            salvage.m_eType = m_ePickupType;
            // The host counts the gold it gives another peer's hero, as the hero's purse will.
            if (GHGameSession* session = GHGameSession::GetInstance();
                session && hero && m_ePickupType == GHPICKUPTYPE_SALVAGE)
                session->GetCoopSession().NoteGoldGiven(hero->m_usNetworkId,
                                                        static_cast<int32_t>(salvage.m_fAmount));
            GHFirePickupTrigger<GHActorTrigger_GainSalvage>(hero, salvage);
            QueueDestruction();
            break;
        }
        case GHPICKUPTYPE_AMMO:
            // Ammunition is the toucher's alone.
            if (hero == toucher)
            {
                GHActorTrigger_GetAmmo_Payload ammo;
                ammo.m_fAmount = m_fPrimaryData;
                GHFirePickupTrigger<GHActorTrigger_GetAmmo>(hero, ammo);
                // The channel starts only when the toucher is found among the tagged heroes.
                // Otherwise nothing is given and the pickup stays available.
                m_fChannelTimer = m_fChannelTime;
                channelled = true;
            }
            break;
        case GHPICKUPTYPE_WEAPON_HEALTH:
        {
            m_fChannelTimer = m_fChannelTime;
            channelled = true;
            GHActorTrigger_GetWeaponHealed_Payload repair;
            repair.m_fAmount = m_fPrimaryData;
            GHFirePickupTrigger<GHActorTrigger_GetWeaponHealed>(hero, repair);
            break;
        }
        default:
            break;
        }
    // Without a channel to linger in, a taken pickup would give again at every contact: it goes now.
    if (channelled && !(m_fChannelTimer > 0.0f))
        QueueDestruction();
}

// Scatters extra pickups around this one, in x and z only, so they start at its own height.
// Without a world nothing is spawned.
void GHActorCode_BonusPickup::SpawnExtras()
{
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    if (!world)
        return;
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    const MXVector3 here = GHActorPosition(m_pActorEntry);
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // The sideways offset is drawn as a size first and given its sign by a second draw, which
        // keeps it at least 20 away on either side. The z offset is always positive.
        float dx = random.GetRandom(20.0f, 100.0f);
        if (random.GetRandom(0.0f, 1.0f) > 0.5f)
            dx = -dx;
        const float dz = random.GetRandom(10.0f, 100.0f);
        bool last = attempt == 4;
        if (!last)
        {
            // The offsets are at least 20 and 10, so the length is never below about 22 and cannot
            // be a zero divisor. For dx -60 and dz 80 it is 100, giving the direction (-0.6, 0,
            // 0.8).
            const float length = std::sqrt(dx * dx + dz * dz);
            MXPhysicsRaycastHit hit;
            last = !query || !query->RaycastNearest(here, {dx / length, 0.0f, dz / length}, 100.0f,
                                                    kExtraSpawnFilter, &hit);
        }
        MXProjectData_Core_Raw_MXObjectTransform transform;
        // UpdateTransforms has to follow the change of the local position, before the transform
        // goes to CreateActor.
        transform.m_LocalTransform->m_vPosition = here + MXVector3{dx, 0.0f, dz};
        transform.UpdateTransforms();
        world->CreateActor(m_pExtraPickupPrefab, &transform, nullptr, true, nullptr, false);
        if (last)
            return;
    }
}
