// The tutorial messages: an in-mission message panel (a text with the keys of one command), the
// objective panel and the full-screen tutorial pages, all in one movie. The manager singleton owns the
// screen and arbitrates the panels: one message at a time, shown for one player, who alone may hide it,
// and never together with the objective. The tutorial state's own code opens the pages and stores the
// page reached (or that the player turned the tutorial off). Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>

class GHInterfaceCode_TutorialMessages final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_TutorialMessages)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_TutorialMessages)

    static constexpr const char* kMovieName = "interface_tutorialmessages.gfx";
    static constexpr uint32_t kDrawOrder = 1;

    GHInterfaceCode_TutorialMessages();
    // The movie stays with the interface system: the manager removes it.
    ~GHInterfaceCode_TutorialMessages() override { ForgetMovie(); }

    // A failed creation changes nothing.
    void CreateMovie();
    void ForgetMovie();

    // Each of these warns and sends nothing without the message movie (a movie that failed to load must
    // not end the program).
    void ShowMessage(bool show);
    // The keyboard form: the text and up to three key texts.
    void SetMessageDataEx(const char* text, const char* key1, const char* key2, const char* key3);
    // The text with the keys or buttons the command is bound to now, for the player's input device.
    void SetMessageData(const char* text, uint32_t command);
    void ShowObjective(bool show);
    void SetObjectiveData(const char* first, const char* second, const char* third);
    // Opens the pages at `page`; nothing while they are open.
    void ShowTutorial(uint32_t page);
    // Takes the pages down when the state that showed them is gone while they are up; closed pages stay as
    // they are.
    void HideTutorial();

    void InitBaseClass(MXInterfaceValue* values) override;
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    bool IsTutorialOpen() const { return m_bTutorialOpen; }
    bool IsTurnOffRequested() const { return m_bTurnOffRequested; }
    MXInterface* GetTutorialMovie() const { return m_pTutorialMovie; }

private:
    bool HasMovie(const char* method) const;
    bool m_bTutorialOpen = false;
    bool m_bTurnOffRequested = false;
    MXInterface* m_pTutorialMovie = nullptr; // the message movie once the pages were shown
};

// The tutorial state's screen: opens the pages in the tutorial-messages code and, when the state ends,
// stores the page the player reached or that the tutorial was turned off.
class GHInterfaceCode_Tutorial final : public GHInterfaceCode
{
    MX_DECLARE_TYPE(GHInterfaceCode_Tutorial)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_Tutorial)

    static constexpr uint32_t kTutorialTurnedOff = 5;

    void InitBaseClass(MXInterfaceValue*) override {}
    bool HandleInput(MXInputState* input) override;
    void Open();
    void Close();

    bool m_bFinished = false;
    bool m_bHasFollowUpState = false;
};

class GHInterfaceTutorialMessages final : public MXAutoSingleton_ProcessShared<GHInterfaceTutorialMessages>
{
public:
    static constexpr const char* kCellTypeKey = "GHInterfaceTutorialMessages";
    static constexpr const char* kCellGroupKey = "instance";
    static constexpr int32_t kNoOwner = 5;

    GHInterfaceTutorialMessages();
    ~GHInterfaceTutorialMessages() override;

    // A player cannot hide another player's message; any request that is not a repeat hides the objective.
    void ShowMessageForPlayer(int32_t player, bool show);
    void ShowObjective();
    void HideObjective();

    GHInterfaceCode_TutorialMessages* GetScreen() const { return m_pScreen.get(); }
    static GHInterfaceCode_TutorialMessages* GetActiveScreen();
    bool IsMessageShown() const { return m_bMessageShown; }
    int32_t GetOwner() const { return m_iOwner; }
    bool IsObjectiveShown() const { return m_bObjectiveShown; }

private:
    MXRefPtr<GHInterfaceCode_TutorialMessages> m_pScreen;
    bool m_bMessageShown = false;
    int32_t m_iOwner = kNoOwner;
    bool m_bObjectiveShown = false;
};
