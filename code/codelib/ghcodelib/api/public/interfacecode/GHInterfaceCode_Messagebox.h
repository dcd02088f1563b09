// The modal message box a game state puts over its screen: a text, an icon and up to two buttons. It runs
// its own movie above the full screens, swallows all input until the movie reports it is ready, and only
// records which button was pressed: the owner polls the answer, resets it when it keeps the box and
// removes the box by destroying it. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>

enum eGHMessageboxIcons : int32_t
{
    ICON_NONE = 0,
    ICON_ERROR = 1,
    ICON_WAITING = 2,
    ICON_QUESTION = 3,
    ICON_NOTIFICATION = 4,
};

template <> struct MXEnumDeclaration<eGHMessageboxIcons>
{
    static constexpr int32_t kCount = 5;
    static void Declare(MXEnumConverterBase& table);
};

class GHInterfaceCode_Messagebox final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_Messagebox)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_Messagebox)

    static constexpr const char* kMovieName = "interface_messagebox.gfx";
    static constexpr uint32_t kDrawOrder = 2;

    enum eAnswer : int32_t
    {
        ANSWER_NONE = 0,
        ANSWER_CANCEL = 1,
        ANSWER_OK = 2,
    };

    GHInterfaceCode_Messagebox();

    // Creates and attaches the movie unless the box already has one; a failed creation leaves the box
    // without a movie and a later call tries again.
    void CreateMovie();
    // The icon is an eGHMessageboxIcons value, sent by name ("[ERROR]" outside the table). Keys and labels
    // go to the movie unchanged.
    void SetMessageBox(const char* text, uint32_t icon, bool firstShown, bool secondShown,
                       const char* firstLabel, const char* secondLabel);

    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    int32_t m_iAnswer = ANSWER_NONE; // the owner resets it when it keeps the box
    int32_t m_iShown = 0;            // 1 once CreateMovie made the movie
    bool m_bCreated = false;         // the movie reported "messageboxcreated"
};
