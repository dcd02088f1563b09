// The online menu's screen: hosts a public or private session, lists the sessions the platform finds and
// joins one by its text or the first found (quick join), or starts local co-op. While a request runs it
// shows a message box; the owner state polls the pending action. Search and join results arrive through
// the matchmaking callbacks during the platform update, movie calls during the interface update: main
// thread only.
#pragma once

#include "Platform/MXPlatformServiceMatchmaking.h"
#include "gamestates/GHGameStateConventions.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <memory>
#include <string>

class GHInterfaceCode_Messagebox;

class GHInterfaceCode_MultiplayerMenu final : public GHInterfaceCode_MovieScreen,
                                              public MXPlatformServices_Matchmaking_CreateSessionCallback,
                                              public MXPlatformMatchmaking_FindSessionsCallback,
                                              public MXPlatformMatchmaking_JoinSessionCallback
{
    MX_DECLARE_TYPE(GHInterfaceCode_MultiplayerMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_MultiplayerMenu)

    enum eAction : int32_t
    {
        ACTION_BACK = 0,
        ACTION_BROWSING = 1,
        ACTION_TO_SELECTION = 2,
        ACTION_JOINING = 3,
    };

    GHInterfaceCode_MultiplayerMenu();
    // Forgets its pending requests (a late answer must not reach a screen that is gone) and removes its box.
    ~GHInterfaceCode_MultiplayerMenu() override;

    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    void OnSessionCreated(MXPlatformNetworkSession* session) override;
    void OnCreateSessionError(int32_t code) override;
    void OnSessionsFound(uint32_t count) override;
    void OnFindSessionError(int32_t code) override;
    void OnSessionJoined(MXPlatformNetworkSession* session) override;
    void OnJoinSessionError(int32_t code) override;

    // "%s (%u/%u)": the name, the places taken (4 + members - limit, never below 0) and 4. The name is
    // plain text from another machine: it is never used as a format.
    static std::string FormatSessionText(const tFoundSessionInfo& info);

    GHInterfaceCode_Messagebox* GetMessageBox() const { return m_pMessageBox.get(); }
    const std::string& GetJoinTarget() const { return m_strJoinTarget; }
    int32_t GetSessionCount() const { return m_iSessionCount; }
    bool IsQuickJoin() const { return m_bQuickJoin; }

    int32_t m_iAction = ACTION_BROWSING;

private:
    void CreateSession(int32_t visibility);
    void Refresh();
    void Join();
    void ShowMessage(const char* text, uint32_t icon);
    void HideMessage();
    static MXPlatformServiceMatchmaking* Matchmaking();

    std::string m_strJoinTarget;
    int32_t m_iSessionCount = 0;
    bool m_bQuickJoin = false;
    std::unique_ptr<GHInterfaceCode_Messagebox> m_pMessageBox;
    // A box that opens while the key that asked for it is still down must not take that key as its answer.
    GHMenuInputGate m_BoxGate;
};
