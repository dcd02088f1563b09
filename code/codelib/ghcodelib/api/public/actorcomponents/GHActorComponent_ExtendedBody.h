// Long enemies: a head actor and a chain of segment actors that follow the head's trail like wagons. The
// head's component spawns the segments, keeps the trail, places and turns the segments each frame, grows
// the head's box over the whole chain and remembers recent hits so that one shot counts once for the body.
// Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <vector>

class MXActorComponent_Object3D;
class MXProjectData_Core_Raw_ActorPrefab;

class GHActorComponent_ExtendedBody final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_ExtendedBody)

    GHActorComponent_ExtendedBody() = default;
    GHActorComponent_ExtendedBody(const GHActorComponent_ExtendedBody&) = delete;
    GHActorComponent_ExtendedBody& operator=(const GHActorComponent_ExtendedBody&) = delete;
    ~GHActorComponent_ExtendedBody() override;

    // Segments are spawned by the head's code, not here.
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float dt) override;

    // `count` body segments and one tail; a prefab that yields no actor leaves that segment out.
    void SpawnSegments(uint16_t count);
    void AddTrailPoint(const MXVector3& position);
    // False when a hit from exactly this origin was already counted within the multi-hit time.
    bool RegisterHit(const MXVector3& origin);
    void PlaySegmentDeathEffects();
    void DestroySegments();
    // A segment that goes by other means leaves the chain.
    void ForgetSegment(MXActorEntry* segment);

    void SetClockwise(bool clockwise) { m_bClockwise = clockwise; }
    const std::vector<MXActorEntry*>& GetSegments() const { return m_apSegments; }
    const std::vector<MXVector3>& GetTrail() const { return m_avTrail; }
    float GetTrailLength() const { return m_fTrailLength; }
    float GetMaxTrailLength() const { return m_fMaxTrailLength; }

    MXActorComponent_Object3D* m_pPosition = nullptr;            // link on the head
    MXProjectData_Core_Raw_ActorPrefab* m_pBodyPrefab = nullptr; // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pTailPrefab = nullptr; // not owned
    float m_fSeperationDist = 150.0f;
    float m_fAnimPausePerSegment = 0.6f; // seconds of animation delay per segment index
    float m_fBodyScale = 1.0f;
    float m_fMultiHitTimer = 0.1f; // seconds

private:
    struct tHit
    {
        float m_fRemaining;
        MXVector3 m_vPosition;
    };

    MXActorEntry* SpawnSegment(MXProjectData_Core_Raw_ActorPrefab* prefab,
                               MXProjectData_Core_Raw_MXObjectTransform& transform, float delay);
    void BindPosition();
    void UpdateHitTimers(float dt);
    void TurnSegment(MXActorEntry* segment, const MXVector3& from, const MXVector3& towards, float dt) const;

    std::vector<MXActorEntry*> m_apSegments; // body segments, then the tail
    std::vector<MXVector3> m_avTrail;        // oldest first
    float m_fTrailLength = 0.0f;
    float m_fMaxTrailLength = 1000.0f;
    bool m_bClockwise = true;
    std::vector<tHit> m_aHits;
};
