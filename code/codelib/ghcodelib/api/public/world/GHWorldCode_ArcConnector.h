// The players' common reference point. Every frame the world code takes the living players' centre and a
// box around them; where the connector is simulated (offline or on the host) it eases a point toward that
// centre, or toward the nearest arc magnet whose pull reaches it, and a host sends the point to the clients,
// which follow only the host's word. It also keeps the per-player element cooldowns that pace elemental
// procs and seven per-player timers the hero keeps here, and counts both down. Main thread only.
#pragma once

#include "Framework/MXActorReactionHandler.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "actorcode/GHActorCodes.h"
#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <vector>

class MXActorEntry;
class MXCompiledShaderPass_Ref;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_ParticleSystem;
class MXProjectData_Core_Raw_Texture;
class MXWorld;
struct GHWorldComponent_ArcConnectorDatagram_S2P;

// Marks a prefab as the connector's actor; it has nothing to do on its own, so the world never updates it.
class GHActorCode_ArcConnector final : public GHActorCode_Passive
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ArcConnector)
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_uiCodeFlags &= ~kUpdateFlag;
    }
};

// Pulls the connector point to itself while the players' centre is within its attraction radius. Found by
// the "arc_magnet" contact tag of its trigger shape.
class GHActorCode_ArcMagnet final : public GHActorCode_Passive
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_ArcMagnet)
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_uiCodeFlags &= ~kUpdateFlag;
    }

    float m_fAttractionRadius = 800.0f;
};

class GHWorldCode_ArcConnector final : public MXWorldCode,
                                       public MXActorReactionHandler,
                                       public MXNetworkDatagramCallback
{
    MX_DECLARE_TYPE(GHWorldCode_ArcConnector)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_ArcConnector)

    static constexpr uint32_t kPlayerSlots = 4;
    static constexpr uint32_t kElements = 12;
    static constexpr uint32_t kHeroTimers = 7;
    static constexpr float kBoundsMargin = 500.0f;

    GHWorldCode_ArcConnector() = default;
    GHWorldCode_ArcConnector(const GHWorldCode_ArcConnector&) = delete;
    GHWorldCode_ArcConnector& operator=(const GHWorldCode_ArcConnector&) = delete;
    // Leaves the session with a farewell datagram: all zero, no actor, no closest player.
    ~GHWorldCode_ArcConnector() override;

    // The world's connector; null for no world or a world without one.
    static GHWorldCode_ArcConnector* Find(MXWorld* world);

    // Takes the configuration's default prefab when the world names none.
    void Init() override;
    void Update_PostActorComponents(float dt) override;
    void OnNetworkSessionJoined(MXPlatformNetworkSession* session) override;
    void OnNetworkSessionLeft(MXPlatformNetworkSession* session, bool ended) override;
    // A client takes the point and the closest player from its host's datagram; anyone else is ignored.
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override;
    void HandleTrigger(void*, MXReflectedDataType*) override {}

    MXVector3& GetTrueCenter(MXVector3& out) const { return out = m_vTrueCenter; }
    // What the follow camera centres on: halfway between the true centre and the leader player; the true
    // centre without a placed leader.
    MXVector3& GetCameraCentre(MXVector3& out) const;
    MXVector3& GetPosition(MXVector3& out) const { return out = m_vPosition; }
    MXVector3& GetTargetPosition(MXVector3& out) const { return out = m_vTargetPosition; }
    // The point m_fPlayerPullDist beyond the connector, seen from `from`; the connector itself when they
    // coincide.
    MXVector3 GetPullPoint(const MXVector3& from) const;
    // True while the player's cooldown for the element runs (the effect must not trigger); otherwise the
    // cooldown restarts from the element configuration's proc delay and the answer is false. A slot or an
    // element outside the table counts as blocked.
    bool CheckElementCooldown(uint32_t player, uint32_t element);
    // 1.0 for a fast rush, 0.5 for a rush, else 0.0.
    float GetRushRating() const;

    const MXAABB& GetPlayerBounds() const { return m_tPlayerBounds; }
    bool GetClosestPlayer(MXVector3& out) const
    {
        out = m_vClosestPlayer;
        return m_bHasClosestPlayer;
    }
    const MXVector3& GetVelocity() const { return m_vVelocity; }
    float GetRestTimer() const { return m_fRestTimer; }
    float GetElementCooldown(uint32_t player, uint32_t element) const;

    // Tuning, loaded with the world. The beam, rush, overdrive, shield, trail and camera values are for
    // other parts of the game.
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr;               // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pArcBeamPrefab = nullptr;        // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pRushPrefab = nullptr;           // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pFastRushPrefab = nullptr;       // not owned
    MXProjectData_Core_Raw_ParticleSystem* m_pGameEntryParticle = nullptr; // not owned
    MXProjectData_Core_Raw_ParticleSystem* m_pOverdriveParticle = nullptr; // not owned
    float m_fSpeed = 500.0f;
    float m_fAccel = 50.0f;
    float m_fRestTime = 0.0f;
    float m_fMinMultDist = 50.0f;
    float m_fMaxMultDist = 5000.0f;
    float m_fDistMult = 0.0f;
    float m_fPlayerPullTime = 0.5f;
    float m_fPlayerPullDist = 500.0f;
    float m_fOverdriveThreshold = 5.0f;
    float m_fOverdriveActiveDrain = 25.0f;
    float m_fOverdriveBeamRange = 2000.0f;
    float m_fOverdriveBeamWidth = 400.0f;
    float m_fOverdriveWarnAmt = 4.0f;
    float m_fBeamDuration = 3.0f;
    float m_fShieldDuration = 4.0f;
    float m_fRushPause = 5.0f;
    float m_fRushSpeed = 200.0f;
    float m_fFastRushMultiplier = 1.5f;
    MXProjectData_Core_Raw_Texture* m_pArcConnectorTexture = nullptr; // not owned
    MXCompiledShaderPass_Ref* m_pArcConnectorShader = nullptr;        // not owned
    float m_fArcTrailWidth = 0.0f;
    float m_fArcTrailWorldSpacing = 0.0f;
    float m_fMaxPlayerDistance_Camera = 1750.0f;

    // Seconds a pull lasts beyond m_fPlayerPullTime before the hero may pull again.
    float m_fExtraPullTime = 0.5f;

    // The hero keeps seven values per player slot here; the flag says one of them is above 0.
    float m_afHeroTimers[kPlayerSlots][kHeroTimers] = {};
    bool m_bHeroTimersRunning = false;

    // The rush rating's inputs: how long the run took and the distance it covered.
    float m_fRushMeasure = 0.0f;
    float m_fRushReference = 0.0f;

private:
    // The hero of a player slot that counts: present in the session, with a network id, and alive.
    bool IsCountedPlayer(const MXActorEntry* actor) const;
    void FindClosestPlayer(const std::vector<MXActorEntry*>& players);
    void FindTarget();
    void Move(float dt);
    void TickCooldowns(float dt);
    void Send(const GHWorldComponent_ArcConnectorDatagram_S2P& datagram);
    bool IsClient() const;

    MXVector3 m_vPosition{0.0f, 0.0f, 0.0f};
    MXVector3 m_vVelocity{0.0f, 0.0f, 0.0f};
    MXVector3 m_vTargetPosition{0.0f, 0.0f, 0.0f};
    MXVector3 m_vTrueCenter{0.0f, 0.0f, 0.0f};
    MXAABB m_tPlayerBounds;
    MXVector3 m_vClosestPlayer{0.0f, 0.0f, 0.0f};
    bool m_bHasClosestPlayer = false;
    float m_fRestTimer = 0.0f;
    uint16_t m_usActorId = 0xFFFF;
    float m_afElementCooldowns[kPlayerSlots][kElements] = {};
    bool m_bCooldownsRunning = false;
    MXPlatformNetworkSession* m_pSession = nullptr; // not owned
    std::vector<MXActorEntry*> m_apPlayers;         // this frame's tag list, kept for its capacity
    std::vector<MXActorEntry*> m_apMagnets;         // likewise
};

// Declares the connector, its magnet and the connector's actor code with the type manager and reflection.
void GHDeclareArcConnectorTypes();
