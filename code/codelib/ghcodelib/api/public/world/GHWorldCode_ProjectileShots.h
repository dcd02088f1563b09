// Turns fired shots into projectile actors at once and keeps the players' copies in step: a shot fired
// here is spawned and, in a co-op session, queued; after the actor components the queue goes to the peers
// in batches of at most 16; a peer spawns every received shot again as its own copy. Projectiles are never
// replicated as actors. Main thread only.
#pragma once

#include "Platform/MXPlatformNetworkSession.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorldCode.h"

#include <map>

class GHActorCode_Projectile;
class MXActorEntry;

class GHProjectData_Projectile;
// The element and effect bits of the projectile data's elements and flags: the element mask is replaced,
// the effect mask gains.
void GHApplyElementFlags(const GHProjectData_Projectile& data, uint32_t& elementMask, uint32_t& effectMask);

// Growth of a shot per size category: the configuration's down scale to the power |c| below 0, the up
// scale to the power c above 0, 1 at 0.
float GHProjectileSizeFactor(int32_t category);
// The looks' scale; clamped (unless asked not to) to the configuration's no-size window first.
float GHProjectileVisualScale(int32_t category, bool unclamped);

class GHWorldCode_ProjectileShots final : public MXWorldCode, public MXNetworkDatagramCallback
{
    MX_DECLARE_TYPE(GHWorldCode_ProjectileShots)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_ProjectileShots)

    GHWorldCode_ProjectileShots() = default;
    GHWorldCode_ProjectileShots(const GHWorldCode_ProjectileShots&) = delete;
    GHWorldCode_ProjectileShots& operator=(const GHWorldCode_ProjectileShots&) = delete;
    ~GHWorldCode_ProjectileShots() override;

    // Spawns the shot (network mode 3 when replicated, else 0) and queues it for the peers while a session
    // runs and the shooter is networked. The projectile, queued or not.
    MXActorEntry* CreateShot(MXActorEntry* shooter, const GHWorld_ProjectileShotData& shot, bool replicate);
    MXActorEntry* SpawnShot(MXActorEntry* shooter, const GHWorld_ProjectileShotData& shot,
                            int32_t networkMode);
    // Sends the queue in firing order, 16 shots a datagram, and empties it.
    void SendQueuedShots();

    // Sends the queue and gives each peer's shot budget back by the time gone.
    void Update_PostActorComponents(float simDelta) override;
    // Registers for shots whenever a session appears, also one opened after the world was built.
    void OnNetworkSessionJoined(MXPlatformNetworkSession* session) override;
    void OnNetworkSessionLeft(MXPlatformNetworkSession* session, bool ended) override;
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override;

    const MXArray<GHNetwork_CreateProjectileShot_Entry*>& GetQueue() const { return m_apQueue; }

private:
    // The wake of a large modifiable shot: attached at the centre, it goes with its projectile.
    void SpawnWake(GHActorCode_Projectile& projectile, const GHWorld_ProjectileShotData& shot,
                   int32_t networkMode);
    // A batch from a peer is taken only as far as it is sound: bounded, finite, naming a projectile, and
    // about an actor of that peer's own.
    bool IsAcceptable(MXPlatformNetworkPlayerHandle* sender,
                      const GHNetwork_CreateProjectileShot_Entry& entry);

    // A shot another program's player fires, within the peer's budget; the host's own (its mobs') are not
    // counted.
    bool TakeFromShotBudget(MXPlatformNetworkPlayerHandle* sender);

    MXPlatformNetworkSession* m_pSession = nullptr;           // not owned
    MXArray<GHNetwork_CreateProjectileShot_Entry*> m_apQueue; // owned; emptied every update
    std::map<const MXPlatformNetworkPlayerHandle*, float> m_aShotBudgets; // shots each peer may still send
};
