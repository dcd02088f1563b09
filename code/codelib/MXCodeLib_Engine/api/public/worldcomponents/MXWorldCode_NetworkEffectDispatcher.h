// Effects played on an authority actor are mirrored on its replicas: the effects component queues one
// small event per operation, the dispatcher sends the frame's events to the peers unreliably after the
// components have updated, and every 2 seconds a key frame with the effect status of the actors that had
// events, so peers stop effects whose stop event was lost. Received events for actors not built yet wait
// up to 10 seconds. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class MXActorComponent_Effects;
class MXActorEntry;
class MXProjectData_Core_Raw_Effect;
class MXProjectData_Core_Raw_EffectBank;
struct MXProjectData_Core_Raw_EffectBank_Ref;

// One effect operation; only members that differ from a fresh event travel.
struct MXNetwork_EffectEvent
{
    MX_DECLARE_REFLECTED_TYPE(MXNetwork_EffectEvent)
    MXNetwork_EffectEvent();
    uint16_t m_usActorNetworkId = 0xFFFF;
    uint8_t m_ucEventFlag = 0; // kind, 1-11
    MXProjectData_Core_Raw_Effect* m_pEffect = nullptr;         // XRef
    MXProjectData_Core_Raw_EffectBank* m_pEffectBank = nullptr; // XRef
    uint8_t m_bPayloadA = 0;
    uint8_t m_bPayloadB = 0;
    uint16_t m_usPayloadPackedA; // half floats
    uint16_t m_usPayloadPackedB;
    uint16_t m_usPayloadPackedC;
};

// A batch of events; a received one owns them, the sender's only borrows.
struct MXNetwork_EffectEvents_P2P
{
    MX_DECLARE_REFLECTED_TYPE(MXNetwork_EffectEvents_P2P)
    MXNetwork_EffectEvents_P2P() = default;
    ~MXNetwork_EffectEvents_P2P();
    MXNetwork_EffectEvents_P2P(const MXNetwork_EffectEvents_P2P&) = delete;
    MXNetwork_EffectEvents_P2P& operator=(const MXNetwork_EffectEvents_P2P&) = delete;
    MXArray<MXNetwork_EffectEvent*> m_apEvents;
    bool m_bOwnsEvents = true; // not reflected
};

struct MXNetwork_EffectStatus
{
    MX_DECLARE_REFLECTED_TYPE(MXNetwork_EffectStatus)
    MXProjectData_Core_Raw_Effect* m_pEffect = nullptr;         // XRef
    MXProjectData_Core_Raw_EffectBank* m_pEffectBank = nullptr; // XRef
    uint8_t m_bActive = 0;     // the running instance has effect actors
    uint8_t m_effectPhase = 0; // the sender always writes 0
};

// All statuses of one actor; owns them.
struct MXNetwork_EffectKeyFrame_Entry
{
    MX_DECLARE_REFLECTED_TYPE(MXNetwork_EffectKeyFrame_Entry)
    MXNetwork_EffectKeyFrame_Entry() = default;
    ~MXNetwork_EffectKeyFrame_Entry();
    MXNetwork_EffectKeyFrame_Entry(const MXNetwork_EffectKeyFrame_Entry&) = delete;
    MXNetwork_EffectKeyFrame_Entry& operator=(const MXNetwork_EffectKeyFrame_Entry&) = delete;
    uint16_t m_usActorNetworkId = 0xFFFF;
    MXArray<MXNetwork_EffectStatus*> m_apStatus;
};

struct MXNetwork_EffectKeyFrame_P2P
{
    MX_DECLARE_REFLECTED_TYPE(MXNetwork_EffectKeyFrame_P2P)
    MXNetwork_EffectKeyFrame_P2P() = default;
    ~MXNetwork_EffectKeyFrame_P2P();
    MXNetwork_EffectKeyFrame_P2P(const MXNetwork_EffectKeyFrame_P2P&) = delete;
    MXNetwork_EffectKeyFrame_P2P& operator=(const MXNetwork_EffectKeyFrame_P2P&) = delete;
    MXArray<MXNetwork_EffectKeyFrame_Entry*> m_apEntries;
    bool m_bOwnsEntries = true; // not reflected
};

struct MXNetworkEffectPendingEvent
{
    float m_fAge = 0.0f; // seconds waited
    MXNetwork_EffectEvent m_Event;
};

class MXWorldCode_NetworkEffectDispatcher final : public MXWorldCode, public MXNetworkDatagramCallback
{
    MX_DECLARE_TYPE(MXWorldCode_NetworkEffectDispatcher)
    MX_DECLARE_REFLECTED_TYPE(MXWorldCode_NetworkEffectDispatcher)

    static constexpr uint32_t kMaxBatchCount = 151;
    // One datagram stays within one unfragmented packet of the transport.
    static constexpr uint32_t kMaxDatagramBytes = 1200;
    static constexpr float kMaxPendingAge = 10.0f;
    // A peer's events for actors we do not hold cannot grow without bound.
    static constexpr uint32_t kMaxPendingPerActor = 64;
    static constexpr uint32_t kMaxPendingTotal = 1024;

    MXWorldCode_NetworkEffectDispatcher() = default;
    ~MXWorldCode_NetworkEffectDispatcher() override;
    MXWorldCode_NetworkEffectDispatcher(const MXWorldCode_NetworkEffectDispatcher&) = delete;
    MXWorldCode_NetworkEffectDispatcher& operator=(const MXWorldCode_NetworkEffectDispatcher&) = delete;

    // Each queues one event for an authority actor and refreshes its key-frame entry; anything else
    // queues nothing.
    void QueuePauseEffect(MXActorEntry* actor, const MXProjectData_Core_Raw_Effect* effect, bool pause);
    void QueueSetEffectAlpha(MXActorEntry* actor, const MXProjectData_Core_Raw_Effect* effect, float alpha);
    void QueueSetParticleCustomValue1(MXActorEntry* actor, float value);
    void QueueSetParticleCustomValue0(MXActorEntry* actor, float value);
    void QueueStopEffect(MXActorEntry* actor, const MXProjectData_Core_Raw_Effect* effect, bool immediate);
    void QueueReleaseEffect(MXActorEntry* actor, const MXProjectData_Core_Raw_Effect* effect, bool release);
    void QueueAddEffectBank(MXActorEntry* actor, const MXProjectData_Core_Raw_EffectBank_Ref* bank);
    void QueueRemoveEffectBank(MXActorEntry* actor, const MXProjectData_Core_Raw_EffectBank_Ref* bank);
    void QueuePlayEffect(MXActorEntry* actor, const MXProjectData_Core_Raw_Effect* effect, bool restart, float scale,
                         float customValue, bool additive);
    void QueuePlayEffectAtPosition(MXActorEntry* actor, const MXVector3& position,
                                   const MXProjectData_Core_Raw_Effect* effect);
    void RefreshKeyFrameEntry(MXActorEntry* actor);

    void PreUpdate(float dt) override { AgePendingEvents(dt); }
    void Update_PostActorComponents(float dt) override;
    void OnNetworkSessionJoined(MXPlatformNetworkSession* session) override;
    void OnNetworkSessionLeft(MXPlatformNetworkSession* session, bool ended) override;
    // Events and key frames count only from the peer whose id block holds the addressed actor.
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object, MXReflectedDataType* type) override;

    const std::vector<std::unique_ptr<MXNetwork_EffectEvent>>& GetQueuedEvents() const { return m_apQueuedEvents; }
    const std::map<uint16_t, std::unique_ptr<MXNetwork_EffectKeyFrame_Entry>>& GetKeyFrameEntries() const
    {
        return m_mapKeyFrameEntries;
    }
    size_t CountPendingEvents() const;

private:
    MXNetwork_EffectEvent* Queue(MXActorEntry* actor, uint8_t kind);
    void HandleEvents(MXPlatformNetworkPlayerHandle* sender, const MXNetwork_EffectEvents_P2P& batch);
    void ApplyKeyFrame(MXPlatformNetworkPlayerHandle* sender, const MXNetwork_EffectKeyFrame_P2P& keyFrame);
    void ApplyEvent(const MXNetwork_EffectEvent& event, MXActorComponent_Effects& component);
    void AgePendingEvents(float seconds);
    void ProcessPendingEvents(uint16_t id, float seconds);
    // Whether the id names an actor of this world that this peer owns.
    bool IsOwnAuthority(uint16_t id) const;
    void SendQueuedEvents(MXPlatformNetworkSession& session);
    void SendKeyFrame(MXPlatformNetworkSession& session);

    std::map<const MXProjectData_Core_Raw_EffectBank*, std::unique_ptr<MXProjectData_Core_Raw_EffectBank_Ref>>
        m_mapBankProxies;
    std::vector<std::unique_ptr<MXNetwork_EffectEvent>> m_apQueuedEvents;
    // Ordered by id: key frames go out in the same order on every run.
    std::map<uint16_t, std::unique_ptr<MXNetwork_EffectKeyFrame_Entry>> m_mapKeyFrameEntries;
    float m_fKeyFrameInterval = 2.0f;
    float m_fKeyFrameCountdown = 0.0f;
    std::vector<MXPlatformNetworkPlayerHandle*> m_apRecipients;
    std::map<uint16_t, std::vector<MXNetworkEffectPendingEvent>> m_mapPendingEvents;
    size_t m_ulPendingTotal = 0;
    MXPlatformNetworkSession* m_pSession = nullptr; // the one registered with; not owned
};
