// A network session of the test's own: it hands datagrams to their receivers as a real session does and
// keeps a copy of everything sent, so tests can play host or client without a second program.
#pragma once

#include "GHNetworkTestSupport.h"
#include "Platform/MXPlatformNetworkSession.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Identified by address: the network compares and looks up peers by pointer, so two peers with the
// same name stay distinct.
class GHCoopTestPeer final : public MXPlatformNetworkPlayerHandle
{
public:
    explicit GHCoopTestPeer(std::string name) : m_strName(std::move(name)) {}
    const std::string& GetName() const override { return m_strName; }
    std::string m_strName;
};

struct tGHCoopSent
{
    MXPlatformNetworkPlayerHandle* m_pPeer; // null: every peer
    MXReflectedDataType* m_pType;
    // Held untyped, so it can only be destroyed through m_pType.
    void* m_pObject; // a copy, owned
};

// Hands datagrams to its receivers as a real session does and keeps a copy of everything sent.
class GHCoopTestNetwork final : public MXPlatformNetworkSession
{
public:
    // The peers are borrowed, not owned, and must outlive their use here. The host peer is
    // reported only when this side is a client.
    GHCoopTestNetwork(bool host, std::vector<GHCoopTestPeer*> peers, GHCoopTestPeer* hostPeer)
        : m_bHost(host), m_apPeers(std::move(peers)), m_pHostPeer(hostPeer)
    {
    }
    ~GHCoopTestNetwork() override { ClearSent(); }

    void Update() override {}
    bool IsHost() override { return m_bHost; }
    void GetPlayers(std::vector<MXPlatformNetworkPlayerHandle*>& out) override
    {
        // The local player comes first and is not in m_apPeers, hence the extra one in
        // GetPlayerCount.
        out = {&m_Local};
        out.insert(out.end(), m_apPeers.begin(), m_apPeers.end());
    }
    MXPlatformNetworkPlayerHandle* GetHostPlayer() override { return m_bHost ? nullptr : m_pHostPeer; }
    void GetSessionName(std::string& out) override { out = "coop"; }
    uint64_t GetSessionHandle() override { return 1; }
    int32_t GetPlayerCount() override { return static_cast<int32_t>(m_apPeers.size() + 1); }
    bool HasNetworkTypeTables() override { return true; }
    uint16_t GetNetworkIdPrefix(const MXPlatformNetworkPlayerHandle* player = nullptr) override
    {
        const auto found = m_aPrefixes.find(player);
        // Without a published prefix the base class answers; the qualified call keeps this
        // override from calling itself.
        return found != m_aPrefixes.end() ? found->second
                                          : MXPlatformNetworkSession::GetNetworkIdPrefix(player);
    }
    // As the host's lobby would tell every member.
    void PublishNetworkIdPrefix(MXPlatformNetworkPlayerHandle* player, uint16_t prefix) override
    {
        // 0xFFFF withdraws the prefix, which brings back the base class's answer.
        if (prefix == 0xFFFF)
            m_aPrefixes.erase(player);
        else
            m_aPrefixes[player] = prefix;
    }
    void RegisterForNetworkDatagram(MXReflectedDataType* type, MXNetworkDatagramCallback* receiver) override
    {
        m_aReceivers[type].push_back(receiver);
    }
    void UnregisterForNetworkDatagram(MXReflectedDataType* type, MXNetworkDatagramCallback* receiver) override
    {
        // Removes every entry of this receiver, so one call undoes repeated registrations. The
        // list itself stays in the map, possibly empty, which is why IsRegistered also checks for
        // that.
        std::erase(m_aReceivers[type], receiver);
    }
    void SendDatagram(MXPlatformNetworkPlayerHandle* peer, const void* object, MXReflectedDataType* type,
                      int32_t) override
    {
        // Cloned because the sender may reuse or free its object after the call. Sending only
        // records; no receiver runs until a test calls Deliver.
        m_aSent.push_back({peer, type, GHTestReflection()->Clone(object, type)});
    }

    template <typename T> void Deliver(MXPlatformNetworkPlayerHandle* sender, T& datagram)
    {
        // Receivers get the caller's own object, not a copy, so changes they make to it are
        // visible to the test afterwards.
        Deliver(sender, &datagram, T::GetReflectedDataType());
    }
    void Deliver(MXPlatformNetworkPlayerHandle* sender, void* object, MXReflectedDataType* type)
    {
        // Iterates over a copy, since a receiver may register or unregister while handling the
        // datagram, which would invalidate iterators into the live list.
        const std::vector<MXNetworkDatagramCallback*> receivers = m_aReceivers[type];
        for (MXNetworkDatagramCallback* receiver : receivers)
            receiver->OnNetworkDatagram(sender, object, type);
    }
    std::map<const MXPlatformNetworkPlayerHandle*, uint16_t> m_aPrefixes; // a peer's actor-id prefix

    void Join(MXPlatformNetworkPlayerHandle* peer)
    {
        // A join carries no object: the receiver learns who joined from the sender alone.
        Deliver(peer, nullptr, MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType());
    }
    void Drop(MXPlatformNetworkPlayerHandle* peer)
    {
        MXPlatformNetworkPlayerHandle* handle = peer;
        // The payload is the address of a local handle, valid only during this call, so a receiver
        // must copy the handle out rather than keep the pointer.
        Deliver(peer, &handle, MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType());
    }
    void End()
    {
        // Copied for the same reason as the receivers: a callback may remove itself from the list
        // while it is being told of the end.
        const auto callbacks = m_apDestroyCallbacks;
        for (MXPlatformNetworkSessionDestroyCallback* callback : callbacks)
            callback->OnNetworkSessionDestroyed(this);
    }
    bool IsRegistered(MXReflectedDataType* type) const
    {
        const auto found = m_aReceivers.find(type);
        return found != m_aReceivers.end() && !found->second.empty();
    }

    // What went to the peer (or to everyone, which reaches it too), of the type.
    template <typename T> std::vector<const T*> SentTo(MXPlatformNetworkPlayerHandle* peer) const
    {
        // The pointers lead into the recorded copies, in sending order, and dangle once ClearSent
        // runs.
        std::vector<const T*> found;
        for (const tGHCoopSent& sent : m_aSent)
            if (sent.m_pType == T::GetReflectedDataType() && (!sent.m_pPeer || sent.m_pPeer == peer))
                found.push_back(static_cast<const T*>(sent.m_pObject));
        return found;
    }
    void ClearSent()
    {
        // Each copy goes back through the constructor object of its own type, as deleting a void
        // pointer would run no destructor. Clearing the list afterwards keeps the network's
        // destructor from destroying the copies twice.
        for (tGHCoopSent& sent : m_aSent)
            sent.m_pType->GetObjectConstructor()->Destroy(sent.m_pObject);
        m_aSent.clear();
    }

    bool m_bHost;
    GHCoopTestPeer m_Local{"local"};
    std::vector<GHCoopTestPeer*> m_apPeers;
    GHCoopTestPeer* m_pHostPeer;
    std::map<MXReflectedDataType*, std::vector<MXNetworkDatagramCallback*>> m_aReceivers;
    std::vector<tGHCoopSent> m_aSent;
};
