/*
 * Holds a level's mission description and applies its spawn quotas and ambience to the running
 * world. The reflection declaration exposes the fields by name, and the three arrays the
 * destructor walks are owned by this object. Init hands one quota list to the shared
 * GHChunkQuotaHelper: the level's own, or the host's once an initial world state with this type
 * has arrived. OnReceiveInitialWorldFromServer stores the host's values first and then runs Init
 * again, so the helper ends up with the host's list.
 */
#include "world/GHWorldCode_LevelTemplate.h"

#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actorcode/chunk/GHChunkSelection.h"
#include "session/GHGameSession.h"
#include "world/MXWorldNetworkMessages.h"

#include <iterator>

namespace
{
// The names go to the enum table as one array, so their order matters as well as their number. The
// assert below compares the count with MISSIONTYPE_COUNT; two swapped names would still compile.
constexpr const char* kGHMissionIconNames[] = {
    "missiontype_none",  "missiontype_kill", "missiontype_collect", "missiontype_boss",
    "missiontype_gobot", "missiontype_fuel", "missiontype_defend"};
static_assert(std::size(kGHMissionIconNames) == MISSIONTYPE_COUNT);

// The loop passes the array's own slots and not copies of the pointers. typeName has to fit U, as
// nothing here checks one against the other.
template <typename U> void GHLevelTemplateDestroyAll(MXArray<U*>& objects, const char* typeName)
{
    for (U*& object : objects)
        GHDestroyOwned(object, typeName);
}

// Both ambient overrides are declared through this helper, so they get the same editor attributes.
void GHLevelTemplateDeclareAmbience(
    MXReflectedTypeDeclaration<GHWorldCode_LevelTemplate>& declaration,
    MXProjectData_Core_Raw_AudioSoundEntry* GHWorldCode_LevelTemplate::*member, const char* name)
{
    declaration.Pointer(member, name, GHTypeByName("MXProjectData_Core_Raw_AudioSoundEntry"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}
} // namespace

void MXEnumDeclaration<eMissionIcon>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHMissionIconNames);
}

MX_IMPLEMENT_TYPE(GHWorldCode_LevelTemplate, MXWorldCode)

GHWorldCode_LevelTemplate::~GHWorldCode_LevelTemplate()
{
    // The received quotas and the ambient overrides are not destroyed here; this object just
    // points at them.
    GHLevelTemplateDestroyAll(m_apTags, "GHProjectData_TagRef");
    GHLevelTemplateDestroyAll(m_apPreReqWorldRefs, "MXProjectData_Core_Raw_ActorWorldRef");
    GHLevelTemplateDestroyAll(m_apWorldSpawnQuotas, "GHProjectData_ChunkSpawnQuota");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_LevelTemplate, declaration)
{
    using T = GHWorldCode_LevelTemplate;
    declaration.PointerArray(&T::m_apTags, "m_apTags", GHTypeByName("GHProjectData_TagRef"));
    declaration.PointerArray(&T::m_apPreReqWorldRefs, "m_apPreReqWorldRefs",
                             GHTypeByName("MXProjectData_Core_Raw_ActorWorldRef"));
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_bIsGateMission);
    MX_MEMBER(declaration, m_ulMinDifficulty);
    MX_MEMBER(declaration, m_ulMaxDifficulty);
    MX_MEMBER(declaration, m_bIsTutorialLevel);
    MX_MEMBER(declaration, m_fFrequencyWeight);
    MX_MEMBER(declaration, m_strInterfacePrimaryMissionTextLabel);
    MX_MEMBER(declaration, m_strInterfacePrimaryMissionText);
    MX_MEMBER(declaration, m_strInterfaceExtrasLabel);
    MX_MEMBER(declaration, m_strInterfaceExtrasText);
    MX_MEMBER(declaration, m_strInterfaceRewardsLabel);
    MX_MEMBER(declaration, m_strInterfaceRewardsText);
    MX_MEMBER(declaration, m_eMissionIcon);
    MX_MEMBER(declaration, m_fPrimaryMissionData);
    MX_MEMBER(declaration, m_fSecondaryMissionData1);
    MX_MEMBER(declaration, m_fSecondaryMissionData2);
    GHLevelTemplateDeclareAmbience(declaration, &T::m_pAmbientOverride_AboveGround,
                                   "m_pAmbientOverride_AboveGround");
    GHLevelTemplateDeclareAmbience(declaration, &T::m_pAmbientOverride_BelowGround,
                                   "m_pAmbientOverride_BelowGround");
    declaration.PointerArray(&T::m_apWorldSpawnQuotas, "m_apWorldSpawnQuotas",
                             GHTypeByName("GHProjectData_ChunkSpawnQuota"));
}

// Can run more than once, since the host's world state calls it again. The flag picks the list,
// not the list's size: a host without quotas gives an empty scope and the local quotas stay
// unused.
void GHWorldCode_LevelTemplate::Init()
{
    m_bWorldStatsReported = false;
    GHChunkQuotaHelper::GetInstance().SetWorldScope(m_bQuotasReceived ? m_apReceivedQuotas
                                                                      : m_apWorldSpawnQuotas);
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->FixLevelInputs();
}

// Acts once after each Init, which clears the flag.
void GHWorldCode_LevelTemplate::PreUpdate(float)
{
    // The statistics report has no output; the helper exists from here on all the same.
    if (!m_bWorldStatsReported)
    {
        GHChunkQuotaHelper::GetInstance();
        m_bWorldStatsReported = true;
    }
}

// A null message or world is accepted: the stored values stay as they were and Init still runs.
void GHWorldCode_LevelTemplate::OnReceiveInitialWorldFromServer(void* message)
{
    const auto* state = static_cast<const MXNetworkMessage_S2P_InitialWorldState*>(message);
    const MXProjectData_Core_Raw_ActorWorld* world = state ? state->m_pWorld : nullptr;
    if (world)
        for (const MXProjectData_Core_Raw_ActorWorldCode* code : world->m_apWorldCode)
        {
            // The type is compared before m_pData is cast, because static_cast checks nothing at
            // run time. The first matching entry wins; a second one in the host's list is not
            // read.
            if (!code || code->m_pDataType != GHWorldCode_LevelTemplate::GetReflectedDataType() ||
                !code->m_pData)
                continue;
            const auto* host = static_cast<const GHWorldCode_LevelTemplate*>(code->m_pData);
            m_apReceivedQuotas = host->m_apWorldSpawnQuotas;
            m_bQuotasReceived = true;
            m_pAmbientOverride_AboveGround = host->m_pAmbientOverride_AboveGround;
            m_pAmbientOverride_BelowGround = host->m_pAmbientOverride_BelowGround;
            break;
        }
    Init();
}
