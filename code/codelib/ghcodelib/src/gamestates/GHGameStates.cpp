/*
 * Declares the game states to the reflection system, so that project data can refer to them and
 * fill in their members. The block after each use of the registration macro receives a declaration
 * and adds attributes, plain members and references to it. Helper templates hold the patterns the
 * blocks share: a reference chosen by key, a music collection, and a menu's template with its
 * construction from an interface resource. For that construction one function lists a context per
 * interface and another turns a chosen context back into its resource.
 */
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_PlatformEvents.h"

#include "IO/MXReflectedObjCtorContext.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectionInterface.h"

namespace
{
MXReflectedDataType* GHInterfaceResourceType()
{
    // Both the listing and the reading of contexts get the type here, so they agree on it.
    return GHTypeByName("MXProjectData_Core_Raw_Interface");
}

// Every pointer of the states refers to a resource by key, chosen from a drop-down of names; some
// declarations attach the cross-reference before the drop-down.
template <typename T, typename U, typename C>
void GHStateReference(MXReflectedTypeDeclaration<T>& declaration, U* C::*member, const char* name,
                      const char* pointeeType, int32_t flag, bool xrefFirst)
{
    // The member pointer has its own class parameter C, because the address of an inherited member
    // has the type of the base class that declares it, not of T.
    if (!xrefFirst)
    {
        GHDeclareAssetReference(declaration, member, name, pointeeType, flag);
        return;
    }
    // The chained calls run in the order written, which puts the cross-reference ahead of the
    // drop-down. The word template is needed because the type returned by Pointer depends on T.
    declaration.Pointer(member, name, GHTypeByName(pointeeType))
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_XRef>()
        .template With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", flag);
}

template <typename T> void GHByInterface(MXReflectedTypeDeclaration<T>& declaration)
{
    // Ties the two halves of the creation together: GHGetInterfaceContexts supplies the choices,
    // and ObjectCtor<T> is the constructor for this state's class.
    declaration.template TypeAttribute<MXAttribute_CtorByContext>(
        "By Interface", &GHGetInterfaceContexts, new MXAttribute_CtorByContext::ObjectCtor<T>());
}

// A menu state is made from an interface resource and names its template by key.
template <typename T> void GHInterfaceStateTemplate(MXReflectedTypeDeclaration<T>& declaration)
{
    // T must have a member named m_pInterfaceTemplate, its own or inherited, or the block using
    // this helper does not compile.
    GHByInterface(declaration);
    GHStateReference(declaration, &T::m_pInterfaceTemplate, "m_pInterfaceTemplate",
                     "MXProjectData_Core_Raw_Interface", 0, true);
}

template <typename T> void GHStateMusicCollection(MXReflectedTypeDeclaration<T>& declaration)
{
    GHStateReference(declaration, &T::m_pMusicCollection, "m_pMusicCollection",
                     "MXProjectData_Core_Raw_AudioSoundEntryCollection", 1, false);
}
} // namespace

void GHGetInterfaceContexts(std::vector<MXReflectedObjCtorContext*>& out, void* argument0, void* argument1,
                            void* argument2)
{
    // Labelled by the resource's name key, whatever its display name.
    MXReflectedDataType* type = GHInterfaceResourceType();
    // The contexts are appended and out is not cleared: a list of 2 with 3 interfaces found ends
    // with 5. They are made with new and nothing here deletes them, so that is left to the
    // receiver of the list.
    std::vector<void*> resources;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(resources, type, false);
    // The three arguments and the resource travel as 64-bit integers holding the pointer values. A
    // context does not keep its resource alive that way, so it is of use only while the resource
    // exists.
    for (void* resource : resources)
        out.push_back(new MXReflectedObjCtorContext(
            type->GetXRefName(resource), reinterpret_cast<uint64_t>(argument0),
            reinterpret_cast<uint64_t>(argument1), reinterpret_cast<uint64_t>(argument2), type,
            reinterpret_cast<uint64_t>(resource)));
}

MXProjectData_Core_Raw_Interface* GHGetContextInterface(const MXReflectedObjCtorContext& context)
{
    // The cast relies on the lookup being given the same type that the contexts were listed with.
    return static_cast<MXProjectData_Core_Raw_Interface*>(
        MXAttribute_CtorByContext::GetContextXRefObject(context, GHInterfaceResourceType()));
}

// The last line leaves the function body to the braces that follow the macro, and declaration is
// the name that body uses. The parent is given as a string, so the compiler does not check it
// against the class's real base.
#define GH_IMPLEMENT_GAME_STATE(Class)                                                                       \
    MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "MXGameState")                                                  \
    GH_IMPLEMENT_REFLECTED_TYPE(Class, declaration)

GH_IMPLEMENT_GAME_STATE(GHGameState_LoadingScreen)
{
    // Only the attribute is set: the flags that OnUpdate reads, such as m_bAutoContinue, are not
    // declared to data here.
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GH_IMPLEMENT_GAME_STATE(GHGameStateGame_WaitForFade)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GH_IMPLEMENT_GAME_STATE(GHGameStateGame_PlayMission)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHStateMusicCollection(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateGame_LevelEntry)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GH_IMPLEMENT_GAME_STATE(GHGameStateGame_PreviewMission)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_bPlayIntroSequence);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_BossIntro)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_MainMenu)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
    GHStateMusicCollection(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_MainMenu_PressStart)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_MainMenu_SwitchProfile)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GH_IMPLEMENT_GAME_STATE(GHGameState_BumperVideo)
{
    using T = GHGameState_BumperVideo;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_strVideo);
    // The reference may be null: GoToNext then finishes the state instead of switching.
    GHStateReference(declaration, &T::m_pNextState, "m_pNextState", "MXProjectData_Core_GameState", 1, false);
}

GH_IMPLEMENT_GAME_STATE(GHGameState_Attract)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_strVideo);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateScaleformTest)
{
    using T = GHGameStateScaleformTest;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // The same reference as GHInterfaceStateTemplate makes, but without the construction by
    // interface, so this block does not offer the state as one made from an interface resource.
    GHStateReference(declaration, &T::m_pInterfaceTemplate, "m_pInterfaceTemplate",
                     "MXProjectData_Core_Raw_Interface", 0, true);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_CharSelection)
{
    using T = GHGameStateInterface_CharSelection;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
    GHStateReference(declaration, &T::m_pWorldDesc, "m_pWorldDesc", "MXProjectData_Core_Raw_ActorWorld", 0,
                     true);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_ManagePerks)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_FinishGame)
{
    using T = GHGameStateInterface_FinishGame;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_bBackToMainMenu).With<MXAttribute_CategoryName>("Back to MainMenu");
    // These references use flag 1 with the drop-down first. The lost-mission and
    // successful-mission states declare their m_pPerkState with 0 and the cross-reference first,
    // so a shared helper would have to keep that difference.
    GHStateReference(declaration, &T::m_pPerkState, "m_pPerkState", "MXProjectData_Core_GameState", 1, false);
    GHStateReference(declaration, &T::m_pOutroVideoState, "m_pOutroVideoState",
                     "MXProjectData_Core_GameState", 1, false);
    GHStateReference(declaration, &T::m_pNewspaperState, "m_pNewspaperState", "MXProjectData_Core_GameState",
                     1, false);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_HQ)
{
    using T = GHGameStateInterface_HQ;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
    GHStateReference(declaration, &T::m_pWorldDesc, "m_pWorldDesc", "MXProjectData_Core_Raw_ActorWorld", 0,
                     true);
    GHStateReference(declaration, &T::m_pMusicTrack, "m_pMusicTrack",
                     "MXProjectData_Core_Raw_AudioSoundEntry", 1, false);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_LostMissionMenu)
{
    using T = GHGameStateInterface_LostMissionMenu;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
    GHStateReference(declaration, &T::m_pPerkState, "m_pPerkState", "MXProjectData_Core_GameState", 0, true);
    GHStateReference(declaration, &T::m_pNewspaperState, "m_pNewspaperState", "MXProjectData_Core_GameState",
                     0, true);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_SubtitledVideo)
{
    using T = GHGameStateInterface_SubtitledVideo;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // A state without this template leaves in OnEnter before the video is started.
    GHStateReference(declaration, &T::m_pInterfaceTemplate, "m_pInterfaceTemplate",
                     "MXProjectData_Core_Raw_Interface", 1, false);
    GHStateReference(declaration, &T::m_pNextState, "m_pNextState", "MXProjectData_Core_GameState", 1, false);
    // An empty name starts no player, and the first update then leaves.
    MX_MEMBER(declaration, m_strVideoName);
    // Searched by the player's current time while the video runs; when it is null the video plays
    // without lines.
    GHStateReference(declaration, &T::m_pSubtitles, "m_pSubtitles", "GHProjectData_VideoSubtitlesTopLevel", 1,
                     false);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_SuccessfulMissionMenu)
{
    using T = GHGameStateInterface_SuccessfulMissionMenu;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
    GHStateReference(declaration, &T::m_pPerkState, "m_pPerkState", "MXProjectData_Core_GameState", 0, true);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_Singleplayer)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_MissionMap)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_Multiplayer)
{
    using T = GHGameStateInterface_Multiplayer;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // The two parts of GHInterfaceStateTemplate are written out because this reference takes 1 and
    // false where the helper passes 0 and true.
    GHByInterface(declaration);
    GHStateReference(declaration, &T::m_pInterfaceTemplate, "m_pInterfaceTemplate",
                     "MXProjectData_Core_Raw_Interface", 1, false);
    MX_MEMBER(declaration, m_strWaitForServer);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_MultiplayerCharSelection)
{
    using T = GHGameStateInterface_MultiplayerCharSelection;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // Written out for the same reason as in the multiplayer menu: the helper would change the flag
    // and the attribute order.
    GHByInterface(declaration);
    GHStateReference(declaration, &T::m_pInterfaceTemplate, "m_pInterfaceTemplate",
                     "MXProjectData_Core_Raw_Interface", 1, false);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_PauseMenu)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
    GHStateMusicCollection(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_OptionsMenu)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
}

namespace
{
// The controller-disconnect state needs its player: data can never make one by name.
template <typename T> class GHCodeOnlyConstructor final : public MXReflectedDataType::ObjectConstructorBase
{
public:
    // Null tells the caller that no object was made, whichever of the two ways of creating one it
    // tried.
    void* CreateZeroed() override { return nullptr; }
    void* CreateFilled() override { return nullptr; }
    // A state built in code can still be destroyed through its reflected type, which hands it over
    // as void. The cast needs a pointer that really came from a T.
    void Destroy(void* object) override { delete static_cast<T*>(object); }
    // The given memory is left untouched, so no T exists there afterwards.
    void ConstructInPlace(void*) override {}
};
} // namespace

// The empty body adds no attributes or members, but the macro still needs the braces.
GH_IMPLEMENT_GAME_STATE(GHGameState_HandleConfirmNewUser) {}

// Written out in full because GH_IMPLEMENT_GAME_STATE has no place for a constructor class. The
// parent has to be named here just as the macro names it.
MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHGameState_HandleControllerDisconnect, "MXGameState")
GH_IMPLEMENT_REFLECTED_TYPE_NAMED(GHGameState_HandleControllerDisconnect,
                                  "GHGameState_HandleControllerDisconnect",
                                  GHCodeOnlyConstructor<GHGameState_HandleControllerDisconnect>, declaration)
{
}

GH_IMPLEMENT_GAME_STATE(GHGameState_HandleGameInvitation) {}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_Tutorial)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_ArmoryMenu)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_CraftingMenu)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_UnlocksMenu)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_StoryUnlocksMenu)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateInterface_Newspaper)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHInterfaceStateTemplate(declaration);
    // This menu has music as well, so its class must carry m_pMusicCollection beside the template.
    GHStateMusicCollection(declaration);
}

GH_IMPLEMENT_GAME_STATE(GHGameStateGame_DebugInspect)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

#undef GH_IMPLEMENT_GAME_STATE
