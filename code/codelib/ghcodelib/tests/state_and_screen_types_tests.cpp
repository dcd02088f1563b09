// The game's states and screen codes as definitions and interface resources store them: made by type or
// from an interface movie, cloned from prototypes with their settings, and the code reference that holds a
// screen's prototype through an archive.
#include "GHNetworkTestSupport.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "TypeManager/MXTypeManager.h"
#include "gamestates/GHGameStates.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The results of these calls are dropped, so what counts is what the calls set up. The three tests
// here run this first, before they look a type up by name or list the choices of an attribute.
void DeclareStatesAndScreens()
{
    GHTestReflection();
    GHGameStateInterface_MainMenu::GetStaticType();
    GHGameStateInterface_CharSelection::GetStaticType();
    GHGameStateInterface_HQ::GetStaticType();
    GHGameStateInterface_LostMissionMenu::GetStaticType();
    GHGameStateInterface_SuccessfulMissionMenu::GetStaticType();
    GHGameStateInterface_Multiplayer::GetStaticType();
    GHGameStateInterface_FinishGame::GetStaticType();
    GHGameState_BumperVideo::GetStaticType();
    GHInterfaceCode_HUD::GetStaticType();
    GHInterfaceCode_FinishGame::GetStaticType();
    GHProjectData_Core_InterfaceCodeRef::GetReflectedDataType();
}

// What "By Interface" offers for the state type: labels, and the object built from the choice holding
// `movie` (null when none does).
template <typename T> T* BuildByInterface(const void* movie, std::vector<std::string>& labels)
{
    // The `template` keyword is required because T is a template parameter: without it the
    // compiler reads the `<` after GetAttribute as less-than.
    auto* attribute = T::GetReflectedDataType()->template GetAttribute<MXAttribute_CtorByContext>();
    EXPECT_NE(attribute, nullptr);
    if (!attribute)
        return nullptr;
    EXPECT_STREQ(attribute->GetLabel(), "By Interface");
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> choices;
    attribute->GetCtorAttribs(choices, nullptr, nullptr, nullptr);
    T* built = nullptr;
    for (const MXRefPtr<MXAttribute_ConstructorBase>& choice : choices)
    {
        // Labels are appended, not replaced, so a caller that reuses its vector must clear it
        // between calls.
        labels.push_back(choice->GetLabel());
        // The cast is unchecked and relies on the choices of a by-context attribute being
        // by-context attributes themselves.
        const auto* context = static_cast<MXAttribute_CtorByContext*>(choice.get())->GetBoundContext();
        // m_uqValue4 carries the address of the movie as an integer. The first choice that matches
        // is the one built and later matches are skipped, so a call creates at most one object,
        // which the caller must destroy.
        if (!built && context && reinterpret_cast<const void*>(context->m_uqValue4) == movie)
            built = static_cast<T*>(choice->CreateObject(nullptr, nullptr, nullptr));
    }
    return built;
}

// The copy belongs to the caller and goes back through Destroy below. The data type comes from T,
// so the prototype must be passed as its exact class, not as a base.
template <typename T> T* Clone(const T& prototype)
{
    return static_cast<T*>(GHTestReflection()->Clone(&prototype, T::GetReflectedDataType()));
}

// The caller knows the screen only as a GHInterfaceCode, so the data type is found through the
// name of the object's runtime type. The static type would not do: the base class has no reflected
// data type, as the last case of the reference test shows.
void DestroyScreen(GHInterfaceCode* screen)
{
    void* raw = screen;
    GHTestReflection()
        ->FindDataType(screen->GetType()->m_strName.c_str())
        ->GetObjectConstructor()
        ->Destroy(raw);
}

// Here T is deduced from the pointer, so the pointer must have the object's real class. Screens
// held by their base go to DestroyScreen instead.
template <typename T> void Destroy(T* object)
{
    void* raw = object;
    T::GetReflectedDataType()->GetObjectConstructor()->Destroy(raw);
}
} // namespace

TEST(GameStateTypes, MenuStatesMadeByInterfaceHoldTheMovieAndKeepEveryOtherDefault)
{
    DeclareStatesAndScreens();
    std::vector<std::string> labels;
    // This runs before the movie below exists; a movie left alive by another test would already
    // show up as a label.
    EXPECT_EQ(BuildByInterface<GHGameStateInterface_Multiplayer>(nullptr, labels), nullptr);
    EXPECT_TRUE(labels.empty()) << "no interface movie, no choice";

    auto movie = std::make_unique<MXProjectData_Core_Raw_Interface>();
    // Constructing the movie is enough to make it a choice. The name is set afterwards and still
    // becomes the label, so labels are read when the choices are listed.
    movie->m_strName = "interface_multiplayer";
    auto* state = BuildByInterface<GHGameStateInterface_Multiplayer>(movie.get(), labels);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(labels, std::vector<std::string>{"interface_multiplayer"});
    EXPECT_EQ(state->m_pInterfaceTemplate, movie.get());
    EXPECT_EQ(state->m_strWaitForServer, "str_waiting_for_server");
    Destroy(state);

    // The helper appends, so without this the list would still hold the Multiplayer label.
    labels.clear();
    auto* hub = BuildByInterface<GHGameStateInterface_HQ>(movie.get(), labels);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->m_pInterfaceTemplate, movie.get());
    EXPECT_EQ(hub->m_pWorldDesc, nullptr);
    Destroy(hub);

    // Only the six menu states offer the choice.
    EXPECT_EQ(GHGameState_BumperVideo::GetReflectedDataType()->GetAttribute<MXAttribute_CtorByContext>(),
              nullptr);
    // Despite its name this state takes no movie from the choice list; the attribute it does carry
    // is checked next.
    EXPECT_EQ(
        GHGameStateInterface_FinishGame::GetReflectedDataType()->GetAttribute<MXAttribute_CtorByContext>(),
        nullptr);
    EXPECT_NE(GHGameStateInterface_FinishGame::GetReflectedDataType()
                  ->GetAttribute<MXAttribute_NoSkipVirtualNode>(),
              nullptr);
}

TEST(GameStateTypes, StatesAreGameStateClassesWhoseClonesCarryTheStoredSettings)
{
    DeclareStatesAndScreens();
    const MXTypeInfo* gameState = *MXGameState::GetStaticType();
    for (const char* name :
         {"GHGameState_LoadingScreen", "GHGameStateGame_WaitForFade", "GHGameStateInterface_BossIntro",
          "GHGameStateInterface_SubtitledVideo", "GHGameStateInterface_Multiplayer"})
    {
        // The same checks run for five classes, so the trace tells which one failed.
        SCOPED_TRACE(name);
        // These four are not covered by DeclareStatesAndScreens, so they are touched here before
        // the lookup by name. The fifth name, Multiplayer, is covered there.
        GHGameState_LoadingScreen::GetStaticType();
        GHGameStateGame_WaitForFade::GetStaticType();
        GHGameStateInterface_BossIntro::GetStaticType();
        GHGameStateInterface_SubtitledVideo::GetStaticType();
        const MXTypeInfo* info = MXTypeManagerImpl::GetInstance()->FindTypeByName(name);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->IsDerivedFrom(gameState));
        // The type manager and the reflection are asked separately: a class has to be known by
        // name to both.
        EXPECT_NE(GHTestReflection()->FindDataType(name), nullptr);
    }

    // A prototype without stored settings: back to the menu, no further steps.
    GHGameStateInterface_FinishGame finish;
    auto* finishClone = Clone(finish);
    EXPECT_TRUE(finishClone->m_bBackToMainMenu);
    EXPECT_EQ(finishClone->m_pPerkState, nullptr);
    EXPECT_EQ(finishClone->m_pOutroVideoState, nullptr);
    EXPECT_EQ(finishClone->m_pNewspaperState, nullptr);
    Destroy(finishClone);

    GHGameState_BumperVideo bumper;
    EXPECT_EQ(bumper.m_strVideo, "studiologo");
    // The value is moved off its default because a clone that was merely default-constructed would
    // still say "studiologo".
    bumper.m_strVideo = "teamlogo";
    auto* bumperClone = Clone(bumper);
    EXPECT_EQ(bumperClone->m_strVideo, "teamlogo");
    EXPECT_EQ(bumperClone->m_pNextState, nullptr);
    Destroy(bumperClone);
}

TEST(InterfaceCodeTypes, AReferenceMadeByTypeHoldsAPrototypeThatSurvivesAnArchive)
{
    DeclareStatesAndScreens();
    MXReflectedDataType* refType = GHProjectData_Core_InterfaceCodeRef::GetReflectedDataType();
    auto* byType = refType->GetAttribute<MXAttribute_CtorByTypeInheritance>();
    ASSERT_NE(byType, nullptr);
    EXPECT_STREQ(byType->GetLabel(), "By Type");
    EXPECT_STREQ(byType->GetBaseClassName(), "GHInterfaceCode");

    // "By Type" offers the registered screen classes and nothing else.
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> choices;
    byType->GetCtorAttribs(choices, nullptr, nullptr, nullptr);
    GHProjectData_Core_InterfaceCodeRef* hud = nullptr;
    // One state among the choices is enough to set this, since the loop only ever adds to it with
    // |=.
    bool offersAState = false;
    for (const MXRefPtr<MXAttribute_ConstructorBase>& choice : choices)
    {
        const std::string label = choice->GetLabel();
        offersAState |= label.starts_with("GHGameState");
        // Only the HUD choice is turned into an object, so the other choices leave nothing to
        // free.
        if (label == "GHInterfaceCode_HUD")
            hud = static_cast<GHProjectData_Core_InterfaceCodeRef*>(
                choice->CreateObject(nullptr, nullptr, nullptr));
    }
    EXPECT_FALSE(offersAState);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->m_strName, "GHInterfaceCode_HUD");
    EXPECT_EQ(hud->m_pDataType, GHInterfaceCode_HUD::GetReflectedDataType());
    ASSERT_NE(hud->m_pData, nullptr);
    EXPECT_FLOAT_EQ(static_cast<GHInterfaceCode_HUD*>(hud->m_pData)->m_fMinimapPollTime, 0.1f);
    // Changed from the default 0.1 so that the value read back proves the stored prototype was
    // used and not a fresh HUD.
    static_cast<GHInterfaceCode_HUD*>(hud->m_pData)->m_fMinimapPollTime = 0.25f;

    // Reading gives a second reference beside `hud`, so both must be released at the end.
    void* loaded = GHReadArchive(GHArchive(hud, refType), refType);
    ASSERT_NE(loaded, nullptr);
    auto* reloaded = static_cast<GHProjectData_Core_InterfaceCodeRef*>(loaded);
    EXPECT_EQ(reloaded->m_pDataType, GHInterfaceCode_HUD::GetReflectedDataType());
    // The screen is an object of its own: it is destroyed here while the reference and its
    // prototype live on.
    GHInterfaceCode* screen = reloaded->ClonePrototype();
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(static_cast<GHInterfaceCode_HUD*>(screen)->m_fMinimapPollTime, 0.25f);
    EXPECT_FALSE(screen->m_bOpen);
    DestroyScreen(screen);

    // The results screens start open.
    GHProjectData_Core_InterfaceCodeRef finish(*GHInterfaceCode_FinishGame::GetStaticType());
    GHInterfaceCode* finishScreen = finish.ClonePrototype();
    ASSERT_NE(finishScreen, nullptr);
    EXPECT_TRUE(finishScreen->m_bOpen);
    DestroyScreen(finishScreen);

    // A class without a declaration gives a named entry without type or prototype.
    GHProjectData_Core_InterfaceCodeRef undeclared(*GHInterfaceCode::GetStaticType());
    EXPECT_EQ(undeclared.m_strName, "GHInterfaceCode");
    EXPECT_EQ(undeclared.m_pDataType, nullptr);
    EXPECT_EQ(undeclared.m_pData, nullptr);
    // Without a prototype the clone is null, so callers have to check the result before using it.
    EXPECT_EQ(undeclared.ClonePrototype(), nullptr);

    refType->GetObjectConstructor()->Destroy(loaded);
    delete hud;
}
