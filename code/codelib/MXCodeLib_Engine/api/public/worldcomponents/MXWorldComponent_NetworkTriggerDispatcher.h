// Triggers fired on a remote replica belong to the peer that holds the actor's authority: the dispatcher
// collects them during the frame and sends them to the peers as one reliable batch; a peer that receives
// a batch fires each event on its own authorities. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "world/MXWorldCode.h"

#include <cstdint>

// One trigger fired on a peer that does not own the actor.
struct MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent
{
    MX_DECLARE_REFLECTED_TYPE(MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent)
    uint16_t m_usActor = 0;       // network id of the actor whose trigger fired
    uint16_t m_ulTriggerType = 0; // network type id of the trigger class
    MXArray<uint8_t> m_acDataBlob; // the payload in network form, its type id first
};

// The events of one frame, in firing order; the batch owns them.
struct MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch
{
    MX_DECLARE_REFLECTED_TYPE(MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch)
    MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch() = default;
    ~MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch() { Clear(); }
    MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch(
        const MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch&) = delete;
    MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch&
    operator=(const MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch&) = delete;
    void Clear();

    MXArray<MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent*> m_apEvents;
};

// The camera world component's bounds for the peers; no peer listens for it.
struct MXWorldComponent_CameraTriggerDatagram_S2P_TriggerEvent
{
    MX_DECLARE_REFLECTED_TYPE(MXWorldComponent_CameraTriggerDatagram_S2P_TriggerEvent)
    MXVector4 m_vCamBounds;
};

// Declared for the peers' type tables; nothing sends or receives it.
struct MXGameSession_Datagram_S2P_LightExclusionVolumes
{
    MX_DECLARE_REFLECTED_TYPE(MXGameSession_Datagram_S2P_LightExclusionVolumes)
    MXArray<MXVector3> m_avMin;
    MXArray<MXVector3> m_avMax;
};

class MXActorEntry;

// Who may fire which trigger class on our authorities, judged per received event before it fires. The game
// declares one rule per class that may travel; a class without a rule is refused.
class MXForwardedTriggerRules
{
public:
    virtual ~MXForwardedTriggerRules() = default;
    // Null when `sender` may fire the trigger on `actor` with this payload, which the rule may narrow in
    // place (a damage record credited to the sender's own player); otherwise the cause of the refusal.
    virtual const char* Judge(MXPlatformNetworkPlayerHandle* sender, MXActorEntry* actor,
                              MXReflectedDataType* triggerType, void* payload) = 0;
    // Whether this program asks a replica's owner to fire the trigger class at all: what the owner would
    // refuse from us by the same rules (a class only the host fires, on a client) is not sent.
    virtual bool MayForward(MXReflectedDataType* /*triggerType*/) { return true; }
};

class MXWorldComponent_NetworkTriggerDispatcher final : public MXWorldCode, public MXNetworkDatagramCallback
{
    MX_DECLARE_TYPE(MXWorldComponent_NetworkTriggerDispatcher)
    MX_DECLARE_REFLECTED_TYPE(MXWorldComponent_NetworkTriggerDispatcher)

    MXWorldComponent_NetworkTriggerDispatcher() = default;
    ~MXWorldComponent_NetworkTriggerDispatcher() override;
    MXWorldComponent_NetworkTriggerDispatcher(const MXWorldComponent_NetworkTriggerDispatcher&) = delete;
    MXWorldComponent_NetworkTriggerDispatcher& operator=(const MXWorldComponent_NetworkTriggerDispatcher&) = delete;

    // Called by a trigger fired on a replica: the payload is copied in network form before the call returns.
    void QueueTriggerEvent(uint16_t actorNetworkId, const void* payload, MXReflectedDataType* triggerType,
                           MXReflectedDataType* payloadType);
    // Sends the frame's events to every peer in one reliable batch and empties it, session or not.
    void Update_PostActorComponents(float dt) override;
    void OnNetworkSessionJoined(MXPlatformNetworkSession* session) override;
    void OnNetworkSessionLeft(MXPlatformNetworkSession* session, bool ended) override;
    // A peer's batch: each event fires on our authority (or partial child) when the sender is a session
    // member, the class is a trigger class, and the blob is exactly one payload of that trigger's type.
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object, MXReflectedDataType* type) override;

    // Installed once by the game, not owned; null leaves every trigger class to any session member.
    static void SetForwardingRules(MXForwardedTriggerRules* rules);
    static MXForwardedTriggerRules* GetForwardingRules();

    const MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch& GetPendingBatch() const { return m_Pending; }
    // While a received batch fires, the peer that sent it; null for triggers fired on this peer. Handlers
    // check with it that a payload naming an actor comes from the peer that plays that actor.
    static MXPlatformNetworkPlayerHandle* GetFiringPeer();
    // Names the firing peer while it lives, as a received batch does.
    class FiringPeerScope
    {
    public:
        explicit FiringPeerScope(MXPlatformNetworkPlayerHandle* peer);
        ~FiringPeerScope();
        FiringPeerScope(const FiringPeerScope&) = delete;
        FiringPeerScope& operator=(const FiringPeerScope&) = delete;

    private:
        MXPlatformNetworkPlayerHandle* m_pPrevious;
    };

private:
    void FireReceivedEvent(MXPlatformNetworkPlayerHandle* sender,
                           const MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent& event);

    MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch m_Pending;
    MXPlatformNetworkSession* m_pSession = nullptr; // not owned
};
