// The sample mission's boss chunk in a full fight, set up on the real engine: four heroes in a row before the
// boss, a crowd of mobs of the sample's five kinds over the chunk and long-lived shots flying to and fro
// above the fight. Shared by the benchmarks of the fight's simulation frame and of its drawn frame.
#pragma once

#include "MissionPlay.h"
#include "actorcode/GHActorCode_GenericBoss.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "world/GHWorldCode_ProjectileShots.h"

#include <iterator>
#include <string>

struct tBossFight
{
    static constexpr int kHeroes = 4;
    // Shots fly within this distance of the chunk's centre, so all stay in the active part of the world.
    static constexpr float kShotReach = 800.0f;
    static constexpr const char* kMobKinds[] = {"mob_brawler", "mob_charger", "mob_jumper", "mob_patroller",
                                                "mob_shooter"};

    static MXActorEntry* FirstWithPrefab(MXWorldImpl& world, const char* name)
    {
        for (MXActorEntry* actor : world.GetAllActors())
            if (actor->m_pPrefab && actor->m_pPrefab->m_strName == name)
                return actor;
        return nullptr;
    }

    // The error that kept the fight from being set up, or empty.
    std::string Setup(tSampleSessionEngine& engine, float step, int mobs, int projectiles)
    {
        if (!EnterMissionWithHero(engine, step, m_At, eHeroHits::Ignored))
            return "the mission did not start";
        MXWorldImpl& world = *m_At.m_pWorld;
        MXActorEntry* boss = FirstWithPrefab(world, "boss_sample");
        if (!boss)
            return "the mission has no boss";
        // The exit chunk the boss stands in: ground 1,000 either side of its centre, closed by a wall
        // 600 high at its right end, 90 past the boss.
        m_vCentre = boss->m_vPosition - MXVector3(860.0f, 0.0f, 0.0f);
        GHGameSession& session = *m_At.m_pSession;

        // The heroes in a row before the boss.
        m_At.m_pHero->SetPosition(m_vCentre + MXVector3(-300.0f, 0.0f, 50.0f), true);
        for (int player = 1; player < kHeroes; ++player)
        {
            session.GetCoopSession().SetStartingLocation(
                m_vCentre + MXVector3(-300.0f + 150.0f * float(player), 0.0f, 50.0f), player, false);
            session.SpawnPlayer(player, nullptr, true);
            MXActorEntry* hero = session.GetPlayer(player, true);
            if (!hero)
                return "a further hero could not be spawned";
            hero->GetActorCode<GHActorCode_Hero>()->m_bInvulnerable = true;
        }

        return AddCrowd(mobs, projectiles);
    }

    // The stress load over the chunk: `mobs` of the sample's five kinds and `projectiles` long-lived shots.
    // The error that kept it from being made, or empty.
    std::string AddCrowd(int mobs, int projectiles)
    {
        MXWorldImpl& world = *m_At.m_pWorld;
        // The crowd: the five kinds in turn, spread over the chunk before and behind the boss.
        for (int mob = 0; mob < mobs; ++mob)
        {
            const char* kind = kMobKinds[mob % std::size(kMobKinds)];
            auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName(kind);
            if (!prefab)
                return std::string("no mob prefab ") + kind;
            MXProjectData_Core_Raw_MXObjectTransform transform;
            transform.m_LocalTransform->m_vPosition =
                m_vCentre + MXVector3(-900.0f + 1700.0f * float(mob) / float(mobs), 0.0f, 60.0f);
            transform.UpdateTransforms();
            if (!world.CreateActor(prefab, &transform, nullptr, false, nullptr, false))
                return "a mob could not be made";
        }

        // The shots: above the heads and the wall, in rows of 50 that fly one way each, alternate rows the
        // other way; shots of a row never touch, nor rows each other.
        auto* shots = static_cast<GHWorldCode_ProjectileShots*>(
            world.GetWorldCode(*GHWorldCode_ProjectileShots::GetStaticType()));
        m_pPellet = MXProjectData_Core_Raw_ActorPrefab::FindByName("mob_pellet");
        if (!shots || !m_pPellet)
            return "the world has no projectile shots or no pellet";
        m_Projectile.m_strName = "bench_pellet";
        m_Projectile.m_fSpeed = 600.0f;
        m_Projectile.m_fRange = 1.0e9f;
        for (int i = 0; i < projectiles; ++i)
        {
            const int row = i / 50, column = i % 50;
            GHWorld_ProjectileShotData shot;
            shot.m_shotData.m_pProjectile = &m_Projectile;
            shot.m_pProjectilePrefab = m_pPellet;
            shot.m_bMirrored = false;
            shot.m_vPosition =
                m_vCentre + MXVector3(-kShotReach + float(column) * 32.0f, 0.0f, 700.0f + float(row) * 25.0f);
            shot.m_vIntendedPath = MXVector3(row % 2 ? 1.0f : -1.0f, 0.0f, 0.0f);
            shots->SpawnShot(nullptr, shot, ACTOR_NETWORK_LOCAL);
        }
        if (Flying() != projectiles)
            return "not every shot was spawned";
        return {};
    }

    // The fight as the party meets it in the sample mission: the heroes step into the boss's zone, the
    // introduction plays, and once the boss has woken they stand in a row before it, within its cannon's
    // reach and outside its stomp, so the boss, the chunk's turrets and gobot fire the fight's own shots.
    // `frame` runs one program frame. The error that kept the boss from waking, or empty.
    template <typename tFrame> std::string WakeBoss(tFrame frame)
    {
        MXWorldImpl& world = *m_At.m_pWorld;
        MXActorEntry* boss = FirstWithPrefab(world, "boss_sample");
        MXActorEntry* zone = FirstWithPrefab(world, "boss_intro_zone");
        auto* code = boss ? boss->GetActorCode<GHActorCode_GenericBoss>() : nullptr;
        if (!code || !zone)
            return "the mission has no boss or no boss zone";
        GHGameSession& session = *m_At.m_pSession;
        session.PlaceHeroesAt(zone->m_vPosition);
        for (int step = 0; step < 60 * 20 && !code->GetAttackTarget(); ++step)
            frame();
        if (!code->GetAttackTarget())
            return "the boss did not wake";
        m_pBoss = boss;
        PlaceHeroesBeforeBoss();
        return {};
    }

    // The row of heroes 350 to 650 before the boss, and where their middle is.
    void PlaceHeroesBeforeBoss()
    {
        for (int player = 0; player < kHeroes; ++player)
            if (MXActorEntry* hero = m_At.m_pSession->GetPlayer(player, true))
                GHGameSession::PlaceHeroAt(hero, m_pBoss->m_vPosition +
                                                     MXVector3(-650.0f + 100.0f * float(player), 0.0f, 0.0f));
    }

    // The crowd's row of heroes, where Setup put them: 860 to 410 before the boss.
    void PlaceHeroesInRow()
    {
        for (int player = 0; player < kHeroes; ++player)
            if (MXActorEntry* hero = m_At.m_pSession->GetPlayer(player, true))
                GHGameSession::PlaceHeroAt(
                    hero, m_vCentre + MXVector3(-300.0f + 150.0f * float(player), 0.0f, 50.0f));
    }

    // The fight's own shots, found afresh: one that hit something is gone from the world.
    template <typename tVisit> void ForEachShot(tVisit visit)
    {
        for (MXActorEntry* actor : m_At.m_pWorld->GetAllActors())
            if (actor->m_pPrefab == m_pPellet && !actor->m_bDestructionQueued)
                if (auto* shot = actor->GetActorCode<GHActorCode_Projectile>();
                    shot && shot->m_pData == &m_Projectile)
                    visit(*shot);
    }

    // After each frame: shots are turned back at the edge of the fight rather than despawned, so the count
    // stays as spawned.
    void TurnShotsBack()
    {
        ForEachShot(
            [this](GHActorCode_Projectile& shot)
            {
                const float x = shot.m_pPositionComponent->m_vPosition.x - m_vCentre.x;
                if ((x > kShotReach && shot.m_vFlightDirection.x > 0.0f) ||
                    (x < -kShotReach && shot.m_vFlightDirection.x < 0.0f))
                    shot.m_vFlightDirection.x = -shot.m_vFlightDirection.x;
            });
    }

    int Flying()
    {
        int flying = 0;
        ForEachShot([&flying](GHActorCode_Projectile& shot) { flying += !shot.IsDespawned(); });
        return flying;
    }

    // Every pellet in flight, the fight's own and the crowd's.
    int Pellets() const
    {
        int pellets = 0;
        for (MXActorEntry* actor : m_At.m_pWorld->GetAllActors())
            pellets += actor->m_pPrefab == m_pPellet && !actor->m_bDestructionQueued;
        return pellets;
    }

    int Mobs() const
    {
        int mobs = 0;
        for (MXActorEntry* actor : m_At.m_pWorld->GetAllActors())
            if (actor->m_pPrefab)
                for (const char* kind : kMobKinds)
                    mobs += actor->m_pPrefab->m_strName == kind;
        return mobs;
    }

    tMissionAtHand m_At;
    MXVector3 m_vCentre;
    MXActorEntry* m_pBoss = nullptr;
    GHProjectData_Projectile m_Projectile;
    MXProjectData_Core_Raw_ActorPrefab* m_pPellet = nullptr;
};
