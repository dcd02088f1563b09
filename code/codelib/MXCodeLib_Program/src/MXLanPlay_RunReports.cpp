#include "MXLanPlay_Impl.h"

#include "Foundation/MXEnumConverter.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHActorCode_Hero.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "session/GHCoopSession.h"
#include "session/GHProfileStorage.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

// How many heroes the world holds, each time that changes: our own and the other players' replicas, as
// the game finds them by the network ids of the players' slots (a replica has no hero code).
void MXLanPlay::ReportHeroes()
{
    MXWorld* world = LanPlayWorld();
    GHGameSession* game = GHGameSession::GetInstance();
    int heroes = 0;
    if (world)
        for (MXActorEntry* actor : world->GetAllActors())
            heroes += actor->GetActorCode<GHActorCode_Hero>() && !actor->m_bDestructionQueued;
    if (world && game)
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
        {
            MXActorEntry* hero = game->GetPlayer(static_cast<int32_t>(slot), true);
            heroes += hero && hero->IsReplica() && !hero->m_bDestructionQueued;
        }
    if (heroes == m_iLastHeroes)
        return;
    m_iLastHeroes = heroes;
    Say("%d heroes in the world", heroes);
}

// How many players the session counts (what per-player loot and scaling go by), each time that changes.
void MXLanPlay::ReportPlayers()
{
    GHGameSession* game = GHGameSession::GetInstance();
    const int players = game ? game->GetNumPlayers() : -1;
    if (players == m_iLastPlayers)
        return;
    m_iLastPlayers = players;
    if (game)
        Say("%d players in the session", players);
}

// How often each of this player's perks has fired in the run, each time a count changes.
void MXLanPlay::ReportPerkFirings()
{
    GHGameSession* game = GHGameSession::GetInstance();
    GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
    const GHPlayerRunData* run =
        data ? data->m_ppRunData[game->GetLocalPlayerIndex() % GHPlayerData::kPlayerSlots] : nullptr;
    if (!run)
        return;
    for (const GHPerkRunData* perk : run->m_aPerkRunData)
    {
        if (!perk)
            continue;
        auto& last = m_aPerkFirings[perk->m_strPerkName];
        if (last == perk->m_TriggerCount)
            continue;
        last = perk->m_TriggerCount;
        Say("perk %s fired %u times", Printable(perk->m_strPerkName).c_str(), last);
    }
}

// The mission's state, the leader and the drop pod (as the host runs it), each time they change.
void MXLanPlay::ReportMission()
{
    GHGameSession* game = GHGameSession::GetInstance();
    auto* tracker = GHWorldCode_MissionProgressTracker::Find(LanPlayWorld());
    if (!game || !tracker)
        return;
    if (const int32_t state = game->GetMissionState(); state != m_iLastMissionState)
    {
        m_iLastMissionState = state;
        Say("mission state %d", state);
    }
    if (const uint32_t leader = game->GetLeaderPlayerIndex(); leader != m_uiLastLeader)
    {
        m_uiLastLeader = leader;
        Say("the leader is slot %u", leader);
    }
    // Looked up afresh: a replica pod may go between frames.
    MXActorEntry* podActor = nullptr;
    for (MXActorEntry* actor : LanPlayWorld()->GetAllActors())
        if (actor->GetActorCode<GHActorCode_EndLevelDropPod>() && !actor->m_bDestructionQueued)
            podActor = actor;
    const auto* pod = podActor ? podActor->GetActorCode<GHActorCode_EndLevelDropPod>() : nullptr;
    if (!pod)
        return;
    const int32_t podState = pod->IsActive() ? static_cast<int32_t>(pod->GetState()) : -1;
    // A session gives the host's actors new ids: the pod is told again under its new one.
    if (podState == m_iLastPodState && pod->IsPromptRequested() == m_bLastPodPrompt &&
        podActor->m_usNetworkId == m_usLastPod)
        return;
    m_usLastPod = podActor->m_usNetworkId;
    m_iLastPodState = podState;
    m_bLastPodPrompt = pod->IsPromptRequested();
    Say("the drop pod %u is in state %d, prompt %s", podActor->m_usNetworkId, podState,
        m_bLastPodPrompt ? "requested" : "none");
}

// The run's key counts (none, normal, big), each time they change.
void MXLanPlay::ReportKeys()
{
    GHGameSession* game = GHGameSession::GetInstance();
    if (!game)
        return;
    int32_t counts[GHCoopSession::kKeyKinds];
    for (uint32_t kind = 0; kind < GHCoopSession::kKeyKinds; ++kind)
        counts[kind] = game->GetCoopSession().GetTreasureKeys(kind);
    if (std::equal(std::begin(counts), std::end(counts), std::begin(m_aiLastKeys)))
        return;
    std::copy(std::begin(counts), std::end(counts), std::begin(m_aiLastKeys));
    Say("treasure keys %d %d %d", counts[0], counts[1], counts[2]);
}

// This player's hero, each time it is another actor: what the other members see as its replica; each start
// of its manual-reload buff; and the pickup it is offered, each time that changes.
void MXLanPlay::ReportOwnHero()
{
    GHGameSession* game = GHGameSession::GetInstance();
    const MXActorEntry* hero = game ? game->GetPlayer(-1, false) : nullptr;
    const uint16_t id = hero ? hero->m_usNetworkId : MXActorEntry::kNoNetworkId;
    if (id != m_usOwnHero)
    {
        m_usOwnHero = id;
        if (hero)
        {
            Say("this player's hero is actor %u in slot %u", id, game->GetLocalPlayerIndex());
            TellOwnClass(game, hero->GetActorCode<GHActorCode_Hero>());
        }
    }
    const auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
    // The buff only runs down between frames: a timer above last frame's is a start (or a restart).
    const float buff = code ? code->m_fManualReloadBuffTimer : 0.0f;
    if (buff > m_fLastReloadBuff)
        Say("this player's hero's manual reload buff started");
    m_fLastReloadBuff = buff;
    const uint16_t offered = code ? code->m_usPickupNetworkId : 0;
    if (offered == m_usOfferedPickup)
        return;
    m_usOfferedPickup = offered;
    if (offered)
        Say("this player's hero is offered pickup %u", offered);
    else
        Say("this player's hero is offered no pickup");
}

// A program started straight into the mission passed no lobby, whose selection tells the other members the
// class each player plays: each new hero's run tells it, once its slot is known, so that every member's HUD
// names the class on that player's panel. After a lobby the record already holds the class and nothing is
// sent; a class told later (the command input's "forge class") stands.
void MXLanPlay::TellOwnClass(GHGameSession* game, const GHActorCode_Hero* hero)
{
    const GHPlayerRunData* run = hero ? hero->GetRunData() : nullptr;
    if (!run || !run->m_pClass || !game->GetCoopSession().GetNetworkSession())
        return;
    const uint32_t slot = game->GetLocalPlayerIndex();
    if (game->GetCoopSession().GetHeroClassRecord(slot).m_pHeroClass != run->m_pClass)
        game->GetCoopSession().SetPlayerHeroClass(slot, run->m_pClass, true);
}

// The HUD's four player panels as its movie shows them: the class name on each and whether it is shown.
void MXLanPlay::ReportHudPanels()
{
    GHGameSession* game = GHGameSession::GetInstance();
    auto* hud = game ? dynamic_cast<GHInterfaceCode_HUD*>(game->GetHUD()) : nullptr;
    auto* instance = hud ? dynamic_cast<MXMovieInstance*>(hud->GetInterface()) : nullptr;
    MXMovie* movie = instance ? instance->FindMovie() : nullptr;
    if (!movie)
    {
        Say("hud none");
        return;
    }
    std::string line;
    for (uint32_t slot = 0; slot < GHInterfaceCode_HUD::kSlots; ++slot)
    {
        std::string portrait;
        movie->GetText(("panel" + std::to_string(slot) + ".portrait").c_str(), false, portrait);
        line += (slot ? ", " : "") + std::to_string(slot) + "='" + Printable(portrait) + "' " +
                (hud->IsPanelShown(slot) ? "shown" : "hidden");
    }
    Say("hud panels %s", line.c_str());
    // The timer at the top, and the objective panel of the tutorial messages under the player's panel.
    const auto texts = [](MXMovie* of, const char* clip, std::initializer_list<const char*> fields)
    {
        tMovieDisplayInfo info;
        std::string told = of && of->GetDisplayInfo(clip, info) && info.m_bVisible ? "shown" : "hidden";
        for (const char* field : fields)
        {
            std::string text;
            if (of)
                of->GetText((std::string(clip) + "." + field).c_str(), false, text);
            told += " '" + Printable(text) + "'";
        }
        return told;
    };
    Say("hud timer %s", texts(movie, "timer", {"label", "value"}).c_str());
    GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
    GHInterfaceCode_TutorialMessages* screen = messages ? messages->GetScreen() : nullptr;
    auto* panel = screen ? dynamic_cast<MXMovieInstance*>(screen->GetInterface()) : nullptr;
    Say("hud objective %s",
        texts(panel ? panel->FindMovie() : nullptr, "objective", {"first", "second", "third"}).c_str());
}

// The run's gold of this player, each time it changes.
void MXLanPlay::ReportGold()
{
    GHGameSession* game = GHGameSession::GetInstance();
    GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
    const GHPlayerRunData* run =
        data ? data->m_ppRunData[game->GetLocalPlayerIndex() % GHPlayerData::kPlayerSlots] : nullptr;
    const int64_t gold = run ? static_cast<int64_t>(run->m_iGold) : -1;
    if (gold == m_iLastGold)
        return;
    m_iLastGold = gold;
    if (run)
        Say("gold %lld", static_cast<long long>(gold));
}

// What the mission's results rest on, as this program holds it: the kills the session recorded (what the
// results list), the gold of every slot in play and the run's keys (the group's), this player's class record
// and kill totals in its profile, and whether the profile's last save is done and written.
void MXLanPlay::SayResults()
{
    GHGameSession* game = GHGameSession::GetInstance();
    GHPlayerData* data = game ? game->GetPlayerData() : nullptr;
    if (!game || !data)
    {
        Say("results none");
        return;
    }
    std::vector<std::string> kills;
    for (const GHGameSession_Datagram_P2S_MobDied& kill : game->GetMobDeathRecords())
        if (kill.m_uiKillCategory != 0)
        {
            const char* name = kill.m_uiKillCategory < static_cast<uint32_t>(KILLCATEGORY_COUNT)
                                   ? MXEnumConverter<eKillCategory>::Get().GetString(kill.m_uiKillCategory)
                                   : nullptr;
            kills.push_back(name ? name : std::to_string(kill.m_uiKillCategory));
        }
    // In the order of the deaths, which every member records as the host told them.
    std::string listed;
    for (const std::string& kill : kills)
        listed += " " + kill;
    Say("results kills %zu%s", kills.size(), listed.c_str());
    // The slots in play, those whose status names a hero (every remote slot has a name online).
    GHCoopSession& coop = game->GetCoopSession();
    for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
        if (const GHPlayerRunData* run = data->m_ppRunData[slot];
            run && coop.GetPlayerStatus(slot).m_usNetworkId != MXActorEntry::kNoNetworkId)
            Say("results slot %u gold %u", slot, run->m_iGold);
    Say("results keys %d %d %d", coop.GetTreasureKeys(0), coop.GetTreasureKeys(1), coop.GetTreasureKeys(2));
    const uint32_t local = game->GetLocalPlayerIndex() % GHPlayerData::kPlayerSlots;
    uint64_t profileKills = 0, classKills = 0;
    if (data->m_pUnlockables)
        for (uint32_t count : data->m_pUnlockables->m_auiKillCountPerCategory)
            profileKills += count;
    // The class record of the local player's run, looked up rather than made.
    const GHPlayerRunData* run = data->m_ppRunData[local];
    const GHProjectData_HeroClass* heroClass = run ? run->m_pClass : data->m_pSelectedHeroClass;
    const GHPlayerCharacterPerks* perks = nullptr;
    for (const GHPlayerCharacterPerks* record : data->m_apCharacterPerks)
        if (record && heroClass && record->m_strCharacterName == heroClass->m_strName)
            perks = record;
    if (perks)
        for (uint32_t count : perks->m_auiKillCountPerCategory)
            classKills += count;
    Say("results own slot %u class '%s' level %u unclaimed %u experience %u kills %llu class kills %llu",
        local, heroClass ? Printable(heroClass->m_strName).c_str() : "", perks ? perks->m_ulLevel : 0u,
        perks ? perks->m_ulLevelUnclaimed : 0u, perks ? perks->m_ulCurrentXP : 0u,
        static_cast<unsigned long long>(profileKills), static_cast<unsigned long long>(classKills));
    const bool written = game->IsSavingDone() &&
                         !game->GetProfileStorage().HasLastWriteFailed(GHProfileStorage::kSlotSaveGame);
    Say("results saved %s", written ? "yes" : "no");
}
