// Everything a player takes or buys in a level: chests, weapon parts, meta upgrades, health, keys,
// dispensers and caged prisoners. The pickup falls to rest, offers itself to touching players, weighs
// their bids (gold, health or keys), answers with a refusal or the goods, and drops its loot table where
// the buyer can reach it. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <string>

class MXActorComponent_Trigger;
class MXActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_ContactTag;
class GHLootTable;
class GHPlayerRunData;
class GHProjectData_EquipmentVariant;
class GHProjectData_MetaUpgrade;

// A mod a pickup never rolls at random.
struct GHVariantBlacklistEntry
{
    MX_DECLARE_REFLECTED_TYPE(GHVariantBlacklistEntry)
    GHProjectData_EquipmentVariant* m_pVariant = nullptr; // not owned
};

class GHActorCode_ItemPickup final : public MXActorCode,
                                     public MXActorDestroyCallback,
                                     public MXActorCreateCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ItemPickup)

    static constexpr uint32_t kFallFilter = 0x11C001u;
    static constexpr uint32_t kLootWallFilter = 0x19E009u;
    static constexpr uint32_t kMods = 4;

    GHActorCode_ItemPickup() = default;
    GHActorCode_ItemPickup(const GHActorCode_ItemPickup&) = delete;
    GHActorCode_ItemPickup& operator=(const GHActorCode_ItemPickup&) = delete;
    // Ends the contacts and spawns a loot drop that is still pending: a bought dispenser that goes at
    // once must not swallow the loot that was paid for.
    ~GHActorCode_ItemPickup() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override;
    void Update(float dt) override;
    // The trade: contacts of players and bids of heroes.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;
    void OnActorDestroyed(MXActorEntry* actor) override;
    void OnActorCreated(MXActorEntry* actor) override;

    // Rolls the loot table and creates each drawn item, the first on the pickup, the others at the
    // configured offsets of players 2-4. `runData` (may be null) chooses the dropped pickups' contents.
    void SpawnLoot(GHPlayerRunData* runData);
    void PickRandomMetaUpgrade(GHPlayerRunData* runData);
    void PickRandomCategory();
    void RandomizeMods(GHPlayerRunData* runData);
    // Tells every player that its contact with this pickup is over.
    void EndContacts();

    // The bid's price: cost times the factor, rounded half up.
    static int32_t ComputePrice(int32_t cost, float factor);

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr; // link on the same actor
    bool m_bLocked = false;
    GHProjectData_MetaUpgrade* m_pMetaUpgrade = nullptr; // not owned
    float m_fDelay = 0.5f;                               // seconds after start-up that bids are ignored
    bool m_bIsJackpod = false;
    bool m_bPlayerDeliver = false;
    int32_t m_iCost = 0;
    eGHPickupType m_ePickupTypeCost = GHPICKUPTYPE_NONE;
    eGHPickupTypeHUD m_ePickupTypeHUD = GHPICKUPTYPEHUD_NONE;
    float m_fDropTimer = 2.2f; // seconds from a purchase to the loot of a pickup with an anim graph
    float m_fHealth = 100.0f;
    float m_fHealthMax = 0.0f;
    float m_fAmmo = 0.0f;
    GHLootTable* m_pLootTable = nullptr; // not owned
    std::string m_strMessage;
    float m_fHeightOffset = 0.0f;
    float m_fPickupTime = 0.0f;
    bool m_bDoNotDespawnWhenPicked = false;
    bool m_bDisablePhysicsWhenPicked = false;
    bool m_bIsArmor = false;
    GHProjectData_EquipmentVariant* m_pCategory = nullptr; // not owned
    GHProjectData_EquipmentVariant* m_apMods[kMods] = {};  // not owned
    bool m_bRandomizeUpgrade = true;
    bool m_bRandomizeCategory = false;
    float m_fLocalGravity = 1500.0f;
    float m_fLocalGravityMax = 6000.0f;
    float m_fInitialGravity = -600.0f; // negative: the pickup first pops up
    MXProjectData_Core_Raw_ActorPrefab* m_pDeliveryPrefab = nullptr;
    MXVector3 m_vDeliveryPrefabScale{1.0f, 1.0f, 1.0f};
    MXProjectData_Core_Raw_Effect* m_pOnPickupEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pLootSpawnEffect = nullptr;
    MXProjectData_Core_Raw_Effect* m_pRocketTrailEffect = nullptr;
    bool m_bOnlyDroppedWhenPickedUp = false;
    MXArray<GHVariantBlacklistEntry*> m_apVariantBlacklist; // owned

    // Run time.
    MXProjectData_ContactTag* m_pPlayerTag = nullptr;
    bool m_bTaken = false;
    uint32_t m_uiConfiguredModsMask = 0;
    bool m_bModsRandomized = false;
    float m_fBidDelayTimer = 0.0f;
    bool m_bLanded = false;
    float m_fFallSpeed = 0.0f;
    float m_fDropCountdown = 0.0f;
    GHPlayerRunData* m_pDropRunData = nullptr; // owned copy of the buyer's run
    bool m_bInContact = false;
    GHPlayerRunData* m_pLootSpawnRunData = nullptr; // not owned; set while SpawnLoot creates
    MXActorEntry* m_pDeliveredActor = nullptr;      // not owned; forgotten when destroyed

private:
    void HandleContact(const struct MXActorTrigger_TriggerShapeContact_Payload& contact);
    void HandleBid(const GHActorTrigger_ItemPickupBid_Payload& bid);
    // A bid is taken only from the hero it names and only at a sane price factor; peers are untrusted.
    bool IsBidTrustworthy(const GHActorTrigger_ItemPickupBid_Payload& bid, MXActorEntry* bidder) const;
    void Refuse(MXActorEntry* bidder, const char* key, bool shake);
    void Deliver();
    void Fall(float dt);
    MXVector3 GetPosition() const;
    void FillContact(GHActorTrigger_ItemPickupContact_Payload& payload) const;
};
