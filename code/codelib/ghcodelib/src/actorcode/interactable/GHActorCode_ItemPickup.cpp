/*
 * Runs an item that drops to the ground, offers itself to players who touch it, and sells itself
 * to the first bid that passes. Initialisation registers the listeners and rolls random contents;
 * Update then steps the timers and the fall. HandleTrigger sends contacts to HandleContact, which
 * makes the offer, and bids to HandleBid, which checks, charges and hands over the goods. Loot
 * appears at once or after a countdown, and each created actor comes back through OnActorCreated
 * for placing and another roll with the buyer's data. m_bTaken closes the pickup to further
 * triggers.
 */
#include "actorcode/interactable/GHActorCode_ItemPickup.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHPickupFall.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "animstatecode/pickup/GHAnimStateCode_Pickups.h"
#include "codelib/GHWorldAccess.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
GHPlayerData* GHPickupPlayerData()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

GHPlayerRunData* GHLocalRunData()
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    // The modulo keeps the player index inside the slot array. The slot itself may be empty, so
    // callers have to cope with null.
    return data ? data->m_ppRunData[session->GetLocalPlayerIndex() % GHPlayerData::kPlayerSlots] : nullptr;
}

tRuntimeMissionStat* GHPickupMissionStat()
{
    GHPlayerData* data = GHPickupPlayerData();
    return data && data->m_pUnlockables ? &data->m_pUnlockables->GetCurrentMissionStat() : nullptr;
}

bool GHRayNearest(const MXVector3& from, const MXVector3& direction, float length, uint32_t mask,
                  MXPhysicsRaycastHit& hit)
{
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    // A ray of zero length counts as no hit, as does missing physics; hit should be read only when
    // this returns true.
    return query && length > 0.0f && query->RaycastNearest(from, direction, length, mask, &hit);
}
} // namespace

GH_IMPLEMENT_REFLECTED_TYPE(GHVariantBlacklistEntry, declaration)
{
    GHDeclareAssetReference(declaration, &GHVariantBlacklistEntry::m_pVariant, "m_pVariant",
                            "GHProjectData_EquipmentVariant");
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ItemPickup)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ItemPickup, declaration)
{
    using T = GHActorCode_ItemPickup;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    MX_MEMBER(declaration, m_bLocked).With<MXAttribute_CategoryName>("Upgrade");
    GHDeclareAssetReference(declaration, &T::m_pMetaUpgrade, "m_pMetaUpgrade", "GHProjectData_MetaUpgrade")
        .With<MXAttribute_CategoryName>("Upgrade");
    MX_MEMBER(declaration, m_fDelay).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_bIsJackpod).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_bPlayerDeliver).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_iCost).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_ePickupTypeCost).With<MXAttribute_CategoryName>("Salvage Type");
    MX_MEMBER(declaration, m_ePickupTypeHUD).With<MXAttribute_CategoryName>("Type to show in HUD");
    MX_MEMBER(declaration, m_fDropTimer).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_fHealth).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_fHealthMax).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_fAmmo).With<MXAttribute_CategoryName>("Pickup");
    GHDeclareAssetReference(declaration, &T::m_pLootTable, "m_pLootTable", "GHLootTable")
        .With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_strMessage).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_fHeightOffset).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_fPickupTime).With<MXAttribute_CategoryName>("Pickup");
    MX_MEMBER(declaration, m_bDoNotDespawnWhenPicked).With<MXAttribute_CategoryName>("Actor");
    MX_MEMBER(declaration, m_bDisablePhysicsWhenPicked).With<MXAttribute_CategoryName>("Actor");
    MX_MEMBER(declaration, m_bIsArmor).With<MXAttribute_CategoryName>("Armor/Weapon");
    GHDeclareAssetReference(declaration, &T::m_pCategory, "m_pCategory", "GHProjectData_EquipmentVariant")
        .With<MXAttribute_CategoryName>("Armor/Weapon");
    GHDeclareXRefElements(declaration, &T::m_apMods, "m_apMods",
                          GHTypeByName("GHProjectData_EquipmentVariant"));
    MX_MEMBER(declaration, m_bRandomizeUpgrade).With<MXAttribute_CategoryName>("Random");
    MX_MEMBER(declaration, m_bRandomizeCategory).With<MXAttribute_CategoryName>("Random");
    MX_MEMBER(declaration, m_fLocalGravity).With<MXAttribute_CategoryName>("Gravity");
    MX_MEMBER(declaration, m_fLocalGravityMax).With<MXAttribute_CategoryName>("Gravity");
    MX_MEMBER(declaration, m_fInitialGravity).With<MXAttribute_CategoryName>("Gravity");
    GHDeclareAssetReference(declaration, &T::m_pDeliveryPrefab, "m_pDeliveryPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab")
        .With<MXAttribute_CategoryName>("Effects");
    MX_MEMBER(declaration, m_vDeliveryPrefabScale).With<MXAttribute_CategoryName>("Effects");
    for (auto member : {&T::m_pOnPickupEffect, &T::m_pLootSpawnEffect, &T::m_pRocketTrailEffect})
    {
        // The name is found by comparing member pointers, and the last branch takes whatever is
        // left. Another effect added to the loop needs its own comparison, or it would be declared
        // as m_pRocketTrailEffect.
        const char* name = member == &T::m_pOnPickupEffect    ? "m_pOnPickupEffect"
                           : member == &T::m_pLootSpawnEffect ? "m_pLootSpawnEffect"
                                                              : "m_pRocketTrailEffect";
        GHDeclareAssetReference(declaration, member, name, "MXProjectData_Core_Raw_Effect")
            .With<MXAttribute_CategoryName>("Effects");
    }
    MX_MEMBER(declaration, m_bOnlyDroppedWhenPickedUp).With<MXAttribute_CategoryName>("Upgrade");
    declaration.PointerArray(&T::m_apVariantBlacklist, "m_apVariantBlacklist",
                             GHVariantBlacklistEntry::GetReflectedDataType());
}

GHActorCode_ItemPickup::~GHActorCode_ItemPickup()
{
    MXFatalErrorInDestructorScope scope;
    // Without this the delivered actor, which can outlive the pickup, would call back into a
    // deleted object when it is destroyed.
    if (m_pDeliveredActor)
        m_pDeliveredActor->RemoveDestroyCallback(this);
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_ItemPickupBid>()->RemoveListener(this);
    }
    EndContacts();
    // Paid for but not yet dropped: the buyer gets the loot now rather than never; a world that is going
    // takes its loot with it.
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    if (m_fDropCountdown > 0.0f && world && !world->IsTearingDown())
        SpawnLoot(m_pDropRunData);
    // Deleted after SpawnLoot, which may still read it. The pickup owns this copy and the
    // blacklist entries below.
    delete m_pDropRunData;
    for (GHVariantBlacklistEntry* entry : m_apVariantBlacklist)
        delete entry;
    m_apVariantBlacklist.clear();
}

int32_t GHActorCode_ItemPickup::ComputePrice(int32_t cost, float factor)
{
    // Adding 0.5 before the cut rounds a non-negative price to the nearest whole number, halves
    // upwards: a cost of 25 at factor 0.5 is 12.5 and becomes 13.
    return static_cast<int32_t>(static_cast<float>(cost) * factor + 0.5f);
}

MXVector3 GHActorCode_ItemPickup::GetPosition() const
{
    const auto* transform =
        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    return transform ? transform->m_vPosition : MXVector3{};
}

void GHActorCode_ItemPickup::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_pPlayerTag = GHGetContactTag(GH_TAG_PLAYER);
    m_bTaken = false;
    m_uiConfiguredModsMask = 0;
    // Bit i stands for mod slot i, so slots 0 and 1 filled give a mask of 3. It must be taken
    // before anything is rolled, because RandomizeMods uses it to tell configured mods, which it
    // keeps, from rolled ones, which it replaces.
    for (uint32_t i = 0; i < kMods; ++i)
        if (m_apMods[i])
            m_uiConfiguredModsMask |= 1u << i;
}

void GHActorCode_ItemPickup::Init_PostComponents(int32_t)
{
    // Bids are ignored until this delay has run out in Update.
    m_fBidDelayTimer = m_fDelay;
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_pTriggerComponent->GetTrigger<GHActorTrigger_ItemPickupBid>()->AddListener(this);
    }
    // This replaces a configured upgrade too, and leaves none if nothing can be drawn. The
    // fallback to weapon contents below depends on that result, so the order matters.
    if (m_bRandomizeUpgrade)
        PickRandomMetaUpgrade(GHLocalRunData());
    if (!m_pMetaUpgrade && !m_bIsJackpod)
    {
        // Armour pickups turn into random weapon pickups.
        if (m_bIsArmor || (m_pCategory && m_pCategory->m_eType == ITEMTYPE_INTERNAL_ARMOR_CATEGORY))
        {
            // The flag has to be cleared before the calls below, since PickRandomCategory and
            // RandomizeMods both choose between armour and weapons by it.
            m_bIsArmor = false;
            m_bRandomizeCategory = true;
            m_pCategory = nullptr;
        }
        if (m_bRandomizeCategory && !m_pCategory)
            PickRandomCategory();
        // A filled first slot counts as a finished set of mods, and the remaining slots are then
        // left as configured.
        if (!m_apMods[0])
            RandomizeMods(GHLocalRunData());
    }
    m_fFallSpeed = m_fInitialGravity;
    m_fDropCountdown = 0.0f;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Health and ammo from the prefab are overwritten here; the health comes from the global
    // configuration, or from its defaults when there is none.
    m_fHealth = config && config->m_pPlayer ? config->m_pPlayer->m_fSecondaryWeaponHealth
                                            : GHProjectData_ConfigPlayer().m_fSecondaryWeaponHealth;
    m_fAmmo = -1.0f;
    // The HUD type serves as an index into the statistics array, so values outside it are not
    // counted.
    if (tRuntimeMissionStat* stat = GHPickupMissionStat())
        if (m_ePickupTypeHUD >= 0 &&
            m_ePickupTypeHUD < static_cast<int32_t>(std::size(stat->m_pulPickupsSpawned)))
            ++stat->m_pulPickupsSpawned[m_ePickupTypeHUD];
}

void GHActorCode_ItemPickup::PickRandomMetaUpgrade(GHPlayerRunData* runData)
{
    m_pMetaUpgrade = nullptr;
    if (!runData)
        return;
    std::vector<GHProjectData_MetaUpgrade*> candidates;
    runData->GetAvailableMetaUpgrades(candidates);
    // 32-bit sum: many 16-bit weights overflow a 16-bit total.
    uint32_t sum = 0;
    for (const GHProjectData_MetaUpgrade* upgrade : candidates)
        sum += upgrade->m_uiRarityWeight;
    // With no candidates or with zero weights alone there is nothing to draw, and sum - 1 would
    // wrap round to the largest 32-bit value.
    if (sum == 0)
        return;
    const uint32_t draw = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0u, sum - 1);
    uint32_t total = 0;
    for (GHProjectData_MetaUpgrade* upgrade : candidates)
    {
        // Picks the first upgrade whose running total passes the draw, so chances follow the
        // weights. With weights 10, 30 and 60 the draw runs from 0 to 99: 9 picks the first, 10
        // the second and 40 the third. An upgrade of weight 0 adds nothing to the total and cannot
        // be picked.
        total += upgrade->m_uiRarityWeight;
        if (total > draw)
        {
            m_pMetaUpgrade = upgrade;
            return;
        }
    }
}

void GHActorCode_ItemPickup::PickRandomCategory()
{
    const eGHItemType type =
        m_bIsArmor ? ITEMTYPE_INTERNAL_ARMOR_CATEGORY : ITEMTYPE_INTERNAL_WEAPON_CATEGORY;
    std::vector<GHProjectData_EquipmentVariant*> candidates;
    for (GHProjectData_EquipmentVariant* variant : GHGetRegisteredVariants())
        if (variant->m_bChooseAsRandomReward && variant->m_eType == type)
            candidates.push_back(variant);
    // Without candidates m_pCategory stays as it was.
    if (candidates.empty())
        return;
    const uint32_t n =
        MXRandomGeneratorCRT::GetProgramInstance().GetRandom(1u, static_cast<uint32_t>(candidates.size()));
    // The draw starts at 1, hence the step back to a zero-based index. Each candidate has the same
    // chance.
    m_pCategory = candidates[n - 1];
}

void GHActorCode_ItemPickup::RandomizeMods(GHPlayerRunData* runData)
{
    // Marks the mods as rolled, so that OnActorCreated of the pickup that dropped this one can
    // roll them again for the buyer.
    m_bModsRandomized = true;
    bool needsMods = false;
    for (uint32_t i = 0; i < kMods; ++i)
        if (!(m_uiConfiguredModsMask & (1u << i)))
        {
            // Earlier rolls are cleared first, which lets this method run more than once on the
            // same pickup.
            m_apMods[i] = nullptr;
            needsMods = true;
        }
    if (!needsMods)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    const int32_t level = session ? session->GetMissionDifficulty() : -1;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const uint32_t count =
        config && config->m_pEquimentRanges ? config->m_pEquimentRanges->GetNumMods(level) : 0;
    // The slots cleared above stay empty when the configuration grants no mods for this
    // difficulty.
    if (count == 0)
        return;
    std::vector<const GHProjectData_EquipmentVariant*> excluded;
    // Weapon mods that the player's upgrades already bring are left out, so the roll does not
    // offer them twice. Armour skips this step.
    if (runData && !m_bIsArmor)
        for (const GHProjectData_MetaUpgrade* upgrade : runData->m_apMetaUpgrades)
            if (upgrade)
                excluded.push_back(upgrade->m_pMajorSecondaryWeapon.m_pMod);
    for (const GHVariantBlacklistEntry* entry : m_apVariantBlacklist)
        if (entry)
            excluded.push_back(entry->m_pVariant);
    const eGHItemType type = m_bIsArmor ? ITEMTYPE_ARMOR_3_CHESTPLATE : ITEMTYPE_WEAPON_FRAME;
    std::vector<GHProjectData_EquipmentVariant*> candidates;
    for (GHProjectData_EquipmentVariant* variant : GHGetRegisteredVariants())
        if (variant->m_eCategory == ITEMCATEGORY_MOD && variant->m_bChooseAsRandomReward &&
            variant->m_eType == type &&
            std::find(excluded.begin(), excluded.end(), variant) == excluded.end())
            candidates.push_back(variant);
    // Each draw removes its mod from the candidates, so no candidate entry is drawn twice. If
    // three mods are due but two candidates exist, two are drawn.
    const size_t draws = std::min<size_t>(candidates.size(), count);
    for (size_t d = 0; d < draws; ++d)
    {
        const uint32_t index = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(
            0u, static_cast<uint32_t>(candidates.size() - 1));
        auto slot = std::find(std::begin(m_apMods), std::end(m_apMods), nullptr);
        // The configured number of mods may exceed the free slots; the rest is dropped.
        if (slot == std::end(m_apMods))
            return;
        *slot = candidates[index];
        candidates.erase(candidates.begin() + index);
    }
}

void GHActorCode_ItemPickup::Update(float dt)
{
    if (m_fDropCountdown > 0.0f)
    {
        m_fDropCountdown -= dt;
        if (m_fDropCountdown <= 0.0f)
        {
            // Cleared before the loot is spawned, because a countdown above zero tells the
            // destructor that loot is still owed.
            m_fDropCountdown = 0.0f;
            SpawnLoot(m_pDropRunData);
            delete m_pDropRunData;
            m_pDropRunData = nullptr;
        }
    }
    if (m_fBidDelayTimer > 0.0f)
        m_fBidDelayTimer -= dt;
    // A landed pickup is stepped further while its fall speed is negative; once it has landed and
    // the speed is zero or more, the fall costs nothing.
    if (!m_bLanded || m_fFallSpeed < 0.0f)
        Fall(dt);
}

void GHActorCode_ItemPickup::Fall(float dt)
{
    tGHPickupFall fall;
    fall.m_fGravity = m_fLocalGravity;
    fall.m_fMaxSpeed = m_fLocalGravityMax;
    fall.m_fHeightOffset = m_fHeightOffset;
    fall.m_fRayBackOff = 20.0f;
    fall.m_uiFilter = kFallFilter;
    // m_fFallSpeed and m_bLanded carry the fall over from one frame to the next, while the
    // settings in fall are filled in afresh each time.
    GHStepPickupFall(m_pActorEntry, fall, dt, m_fFallSpeed, m_bLanded);
}

void GHActorCode_ItemPickup::SpawnLoot(GHPlayerRunData* runData)
{
    // Without a loot table nothing happens at all, not even the spawn effect.
    if (!m_pLootTable)
        return;
    if (auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr)
        if (m_pLootSpawnEffect)
            effects->PlayEffect(m_pLootSpawnEffect, true, 1.0f, 0.0f, false, true, false);
    std::vector<GHLootItem*> drawn;
    m_pLootTable->RollLoot(drawn, GHLootRollDifficulty());
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : GHGetActiveWorld();
    if (!world)
        return;
    const MXVector3 origin = GetPosition();
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        if (!drawn[i]->m_pPrefab)
            continue;
        // The offset depends on the index in the roll, so an entry skipped for its missing prefab
        // leaves its place empty. The height is set to 0 whatever the pickup's own height.
        MXVector3 position = origin + GHLootPlayerOffset(i);
        position.y = 0.0f;
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = position;
        transform.UpdateTransforms();
        // Lent to OnActorCreated, which has no parameter for it, and taken back after each
        // creation, as the data belongs to the caller of SpawnLoot.
        m_pLootSpawnRunData = runData;
        world->CreateActor(drawn[i]->m_pPrefab, &transform, this, true, nullptr, false);
        m_pLootSpawnRunData = nullptr;
    }
}

void GHActorCode_ItemPickup::OnActorCreated(MXActorEntry* actor)
{
    if (!actor)
        return;
    auto* placed = actor->GetComponent<MXActorComponent_Object3D>();
    const MXVector3 from = GetPosition();
    if (placed)
    {
        const MXVector3 to = placed->m_vPosition - from;
        const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        MXPhysicsRaycastHit hit;
        // Never behind a wall: stop the item in front of what lies between.
        if (distance > 0.0f && GHRayNearest(from, {to.x / distance, to.y / distance, to.z / distance},
                                            distance, kLootWallFilter, hit))
        {
            // A wall further than 50 away leaves room to put the item 50 in front of it. At a
            // distance of 30 such a step could carry it back past the pickup, so there it is moved
            // off the wall by just 1.
            const float back = hit.m_fDistance > 50.0f ? 50.0f : 1.0f;
            GHMoveActor(actor, hit.m_vPosition + hit.m_vNormal * back);
        }
    }
    auto* pickup = actor->GetActorCode<GHActorCode_ItemPickup>();
    // The new pickup rolled its contents with the local player's run data when it was initialised.
    // The buyer may be someone else, so random contents are rolled again with the buyer's data.
    if (pickup && m_pLootSpawnRunData)
    {
        if (pickup->m_bRandomizeUpgrade)
            pickup->PickRandomMetaUpgrade(m_pLootSpawnRunData);
        if (pickup->m_bModsRandomized)
            pickup->RandomizeMods(m_pLootSpawnRunData);
    }
}

void GHActorCode_ItemPickup::OnActorDestroyed(MXActorEntry* actor)
{
    // Forgets the delivered actor once it is gone; Deliver and the destructor would otherwise use
    // a dangling pointer.
    if (actor == m_pDeliveredActor)
        m_pDeliveredActor = nullptr;
}

// Fills in all that a player is shown about the item. The enter and leave flags are left to the
// caller, and the cost is the one before any bidder's modifier.
void GHActorCode_ItemPickup::FillContact(GHActorTrigger_ItemPickupContact_Payload& payload) const
{
    payload.m_pVariant = m_pCategory;
    std::copy(std::begin(m_apMods), std::end(m_apMods), std::begin(payload.m_apMods));
    payload.m_pMetaUpgrade = m_pMetaUpgrade;
    payload.m_iCost = m_iCost;
    payload.m_ePickupTypeCost = m_ePickupTypeCost;
    payload.m_ePickupTypeHUD = m_ePickupTypeHUD;
    payload.m_fHealth = m_fHealth;
    payload.m_fHealthMax = m_fHealthMax;
    payload.m_fAmmo = m_fAmmo;
    payload.m_ulNetworkIdActorSender = m_pActorEntry ? m_pActorEntry->m_usNetworkId : 0;
    payload.m_strDisplayMsg = m_strMessage;
    payload.m_fPickupTime = m_fPickupTime;
}

void GHActorCode_ItemPickup::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (m_bTaken || !payload)
        return;
    // The payload arrives untyped, so its reflected type has to match before the cast. Other types
    // are ignored.
    if (payloadType == MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        HandleContact(*static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload));
    else if (payloadType == GHActorTrigger_ItemPickupBid_Payload::GetReflectedDataType())
        HandleBid(*static_cast<const GHActorTrigger_ItemPickupBid_Payload*>(payload));
}

void GHActorCode_ItemPickup::HandleContact(const MXActorTrigger_TriggerShapeContact_Payload& contact)
{
    if (contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kEnter &&
        contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kLeave)
        return;
    if (!m_pPlayerTag || !contact.DoesOtherActorHaveTag(m_pPlayerTag))
        return;
    // A pickup of this kind needs no bid: the first player contact takes it and calls in the
    // delivery.
    if (m_bPlayerDeliver)
    {
        m_bTaken = true;
        if (m_pDeliveryPrefab)
        {
            Deliver();
            if (auto* effects =
                    m_pDeliveredActor ? m_pDeliveredActor->GetComponent<MXActorComponent_Effects>() : nullptr)
                if (m_pOnPickupEffect)
                    effects->PlayEffectAtPosition(GetPosition(), m_pOnPickupEffect, MXMatrix3x3(), true);
        }
        return;
    }
    GHActorTrigger_ItemPickupContact_Payload offer;
    FillContact(offer);
    const bool enter = contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kEnter;
    // Entering and leaving send the same offer with the two flags swapped.
    offer.m_bEnterContact = enter;
    offer.m_bLeaveContact = !enter;
    GHFirePickupTrigger<GHActorTrigger_ItemPickupContact>(contact.m_pActorB, offer);
    // Leaving does not clear the flag, since another player may still be in contact. EndContacts
    // clears it when it tells the players that the offer is over.
    if (enter)
        m_bInContact = true;
}

bool GHActorCode_ItemPickup::IsBidTrustworthy(const GHActorTrigger_ItemPickupBid_Payload& bid,
                                              MXActorEntry* bidder) const
{
    // The health pays as an integer: a value past the integers must not reach the cast.
    if (!std::isfinite(bid.m_fHeroHealth) || std::fabs(bid.m_fHeroHealth) > 1e9f)
    {
        MXWarning("A bid with hero health %f is out of range: refused",
                  static_cast<double>(bid.m_fHeroHealth));
        return false;
    }
    // A factor from 0 to 1 can lower the price but not raise it or turn it negative. The finite
    // test also catches NaN, which would slip through both comparisons.
    if (!std::isfinite(bid.m_fCostModifier) || bid.m_fCostModifier < 0.0f || bid.m_fCostModifier > 1.0f)
    {
        MXWarning("A bid with cost factor %f is out of range: refused",
                  static_cast<double>(bid.m_fCostModifier));
        return false;
    }
    MXPlatformNetworkPlayerHandle* peer = MXWorldComponent_NetworkTriggerDispatcher::GetFiringPeer();
    GHGameSession* session = GHGameSession::GetInstance();
    // No firing peer means that the bid was raised on this machine; a game without a session is
    // handled the same way.
    if (!peer || !session)
    {
        if (!bidder->GetActorCode<GHActorCode_Hero>())
        {
            MXWarning("A bid names actor %u, which is no hero: refused",
                      static_cast<uint32_t>(bid.m_ulNetworkIdActorSender));
            return false;
        }
        // Fired here: only a hero this peer plays may bid.
        if (bidder->IsReplica())
        {
            MXWarning("A local bid names another peer's hero %u: refused",
                      static_cast<uint32_t>(bid.m_ulNetworkIdActorSender));
            return false;
        }
        return true;
    }
    // Forwarded: the bidder is the sending peer's hero as the session records it; here that hero is a
    // replica, which carries no hero code.
    return session->GetCoopSession().AcceptFromFiringPeer(bid.m_ulNetworkIdActorSender, "bid");
}

void GHActorCode_ItemPickup::Refuse(MXActorEntry* bidder, const char* key, bool shake)
{
    GHActorTrigger_ItemPickupBidRefused_Payload refusal;
    refusal.m_strFailureName = key;
    refusal.m_bShakePrice = shake;
    GHFirePickupTrigger<GHActorTrigger_ItemPickupBidRefused>(bidder, refusal);
}

void GHActorCode_ItemPickup::HandleBid(const GHActorTrigger_ItemPickupBid_Payload& bid)
{
    // A bid that comes too early gets no reply, and neither does one whose bidder is unknown or
    // fails the checks. Refuse is kept for a valid bid that cannot buy.
    if (m_fBidDelayTimer > 0.0f)
        return;
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : GHGetActiveWorld();
    MXActorEntry* bidder = world ? world->GetActorByNetworkId(bid.m_ulNetworkIdActorSender) : nullptr;
    if (!bidder || !IsBidTrustworthy(bid, bidder))
        return;

    const int32_t price = ComputePrice(m_iCost, bid.m_fCostModifier);
    GHGameSession* session = GHGameSession::GetInstance();
    // A forwarded bid pays with what the host knows of the bidder's slot, never more than it tells.
    const bool forwarded = session && MXWorldComponent_NetworkTriggerDispatcher::GetFiringPeer();
    const uint32_t slot =
        forwarded ? session->GetCoopSession().GetSlotOfHero(bid.m_ulNetworkIdActorSender) : 0;
    // Gold is the default currency, and the switch below replaces the amount for health and keys.
    // In 64 bits the later subtraction and comparison cannot overflow.
    int64_t amount =
        forwarded ? session->GetCoopSession().BoundGoldClaim(slot, bid.m_iHeroGold) : bid.m_iHeroGold;
    const char* refusal = "str_CANNOT_AFFORD";
    switch (m_ePickupTypeCost)
    {
    case GHPICKUPTYPE_HEALTH:
        // One point is held back so that paying cannot use up the last health. A hero with 50.7
        // health has 49 to spend: a price of 49 passes, 50 is refused.
        amount = static_cast<int64_t>(
                     forwarded ? std::min(bid.m_fHeroHealth,
                                          session->GetCoopSession().GetPlayerStatus(slot).m_fHealth)
                               : bid.m_fHeroHealth) -
                 1;
        break;
    case GHPICKUPTYPE_KEY_NORMAL:
    case GHPICKUPTYPE_KEY_BIG:
        // Keys are counted by the session, not taken from the bid, so without a session there are
        // none to spend.
        amount = session ? session->GetCoopSession().GetTreasureKeys(
                               m_ePickupTypeCost == GHPICKUPTYPE_KEY_NORMAL ? 1 : 2)
                         : 0;
        refusal = "str_KEY_NEEDED";
        break;
    default:
        break;
    }
    // Having exactly the price is enough.
    if (amount < price)
    {
        Refuse(bidder, refusal, true);
        return;
    }
    // The upgrade limit can be checked only when the bid carries run data.
    if (m_pMetaUpgrade && bid.m_pPlayerRunData && !bid.m_pPlayerRunData->CanAddMetaUpgrade(m_pMetaUpgrade))
    {
        Refuse(bidder, "str_upgradelimitreached", false);
        return;
    }

    // The sale is settled from here on. The flag is set before any trigger is fired, so a second
    // bid arriving during the calls below finds the pickup closed.
    m_bTaken = true;
    EndContacts();
    if (tRuntimeMissionStat* stat = GHPickupMissionStat())
        if (m_ePickupTypeHUD >= 0 &&
            m_ePickupTypeHUD < static_cast<int32_t>(std::size(stat->m_pulPickupsCollected)))
            ++stat->m_pulPickupsCollected[m_ePickupTypeHUD];
    if (auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr)
        if (m_pOnPickupEffect)
            effects->PlayEffectAtPosition(GetPosition(), m_pOnPickupEffect, MXMatrix3x3(), true);
    if (m_pMetaUpgrade && m_bOnlyDroppedWhenPickedUp)
        if (GHPlayerData* data = GHPickupPlayerData())
            data->RegisterDroppedUpgrade(m_pMetaUpgrade);

    GHActorTrigger_ItemPickupTransaction_Payload goods;
    goods.m_pVariant = m_pCategory;
    std::copy(std::begin(m_apMods), std::end(m_apMods), std::begin(goods.m_apMods));
    goods.m_pMetaUpgrade = m_pMetaUpgrade;
    goods.m_iCost = m_iCost;
    goods.m_ePickupTypeCost = m_ePickupTypeCost;
    goods.m_fHealth = m_fHealth;
    goods.m_fHealthMax = m_fHealthMax;
    goods.m_fAmmo = m_fAmmo;
    // Health and keys are excluded because price is an amount of gold only for the remaining
    // types.
    if (forwarded && m_ePickupTypeCost != GHPICKUPTYPE_HEALTH &&
        m_ePickupTypeCost != GHPICKUPTYPE_KEY_NORMAL && m_ePickupTypeCost != GHPICKUPTYPE_KEY_BIG)
        session->GetCoopSession().NoteGoldSpent(bid.m_ulNetworkIdActorSender, price);
    if (forwarded && !goods.m_pVariant)
        session->GetCoopSession().NoteOfferSold(bid.m_ulNetworkIdActorSender,
                                                goods.m_pMetaUpgrade != nullptr);
    GHFirePickupTrigger<GHActorTrigger_ItemPickupTransaction>(bidder, goods);

    auto* graph = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>() : nullptr;
    if (graph)
    {
        // Hold the loot first: the state switch may destroy the actor, whose destructor then drops it.
        if (m_fDropTimer <= 0.0f)
            SpawnLoot(bid.m_pPlayerRunData);
        else
        {
            m_fDropCountdown = m_fDropTimer;
            delete m_pDropRunData;
            // The countdown outlasts this call and the bid's run data may not, so a copy is kept.
            // Update deletes it after the drop, or the destructor does if the pickup goes first.
            m_pDropRunData = bid.m_pPlayerRunData
                                 ? static_cast<GHPlayerRunData*>(MXReflectionInterface::GetInstance()->Clone(
                                       bid.m_pPlayerRunData, GHPlayerRunData::GetReflectedDataType()))
                                 : nullptr;
        }
        if (auto* particles = m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>())
            particles->SetParticleSystem(nullptr);
        if (m_pDeliveryPrefab)
            Deliver();
        // The switch comes last and is followed by a return, so no member is touched after the
        // actor may have gone.
        if (MXAnimGraph* states = graph->GetGraph())
            states->SwitchToStateByType(m_bIsJackpod
                                            ? GHAnimStateCode_Dispensor_Active::GetReflectedDataType()
                                            : GHAnimStateCode_Prisoner_Escape::GetReflectedDataType(),
                                        true);
        return;
    }
    SpawnLoot(bid.m_pPlayerRunData);
    // The despawn flag counts only on this path; with a graph, what becomes of the actor is left
    // to the state entered above.
    if (!m_bDoNotDespawnWhenPicked && world && m_pActorEntry)
        world->QueueActorDestruction(m_pActorEntry);
}

void GHActorCode_ItemPickup::Deliver()
{
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : GHGetActiveWorld();
    if (!world || !m_pDeliveryPrefab)
        return;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = GetPosition();
    transform.m_LocalTransform->m_vScale = m_vDeliveryPrefabScale;
    transform.UpdateTransforms();
    // One delivered actor is tracked at a time, so an earlier one is released before its pointer
    // is overwritten.
    if (m_pDeliveredActor)
        m_pDeliveredActor->RemoveDestroyCallback(this);
    // No creation callback is passed, unlike in SpawnLoot, so OnActorCreated does not move or
    // reroll the delivery.
    m_pDeliveredActor = world->CreateActor(m_pDeliveryPrefab, &transform, nullptr, true, nullptr, false);
    if (!m_pDeliveredActor)
        return;
    // OnActorDestroyed clears the pointer through this callback.
    m_pDeliveredActor->AddDestroyCallback(this);
    // Hidden until the fall state shows it.
    if (auto* mesh = m_pDeliveredActor->GetComponent<MXActorComponent_MeshShape>())
        if (mesh->GetPawn())
            mesh->GetPawn()->m_ulViewMask = 0;
    if (auto* effects = m_pDeliveredActor->GetComponent<MXActorComponent_Effects>())
        if (m_pRocketTrailEffect)
            effects->PlayEffect(m_pRocketTrailEffect, true, 1.0f, 0.0f, false, true, false);
}

void GHActorCode_ItemPickup::EndContacts()
{
    if (!m_bInContact)
        return;
    // Cleared first, so the destructor does not send the notice again after a sale has already
    // sent it.
    m_bInContact = false;
    std::vector<MXActorEntry*> players;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
    // Who touched the pickup is not recorded, so every tagged player is told. The sender ID lets a
    // receiver match the notice to this pickup.
    for (MXActorEntry* player : players)
    {
        GHActorTrigger_ItemPickupContact_Payload ended;
        ended.m_ulNetworkIdActorSender = m_pActorEntry ? m_pActorEntry->m_usNetworkId : 0;
        ended.m_bEnterContact = false;
        ended.m_bLeaveContact = true;
        GHFirePickupTrigger<GHActorTrigger_ItemPickupContact>(player, ended);
    }
}
