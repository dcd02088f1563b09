// A physics process on a hand-driven clock and small scene builders for the physics tests.
#pragma once

#include "MXPhysicsActorInterfaceBullet.h"
#include "MXPhysicsDataBullet.h"
#include "Physics/MXPhysicsProcessBullet.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr uint32_t kAllGroups = 0xFFFFFFFFu;

// Runs the call with the fatal path throwing; answers the fatal text, or "" when nothing was fatal.
inline std::string FatalText(const std::function<void()>& call)
{
    tGlobals* globals = MXGetErrorGlobals();
    // Saved by value before the two switches change, so the whole struct can be put back once the
    // call has returned or thrown.
    const tGlobals saved = *globals;
    globals->m_bShowMessageBox = 0;
    globals->m_bRaiseException = 1;
    std::string text;
    try
    {
        call();
    }
    catch (const MXFatalErrorException& e)
    {
        text = e.GetText();
    }
    *globals = saved;
    return text;
}
// The call runs in a lambda that sees the test's locals, and its result is dropped. The match is a
// substring, so a call that was not fatal yields "" and fails the check. Commas in the call must
// sit inside parentheses, since braces do not shield them from the preprocessor.
#define EXPECT_FATAL(call, part)                                                                             \
    EXPECT_NE(FatalText([&] { call; }).find(part), std::string::npos) << "expected fatal: " << part

// Each test gets its own process. The lists hold plain pointers to what must be handed back at the
// end; actor and trigger slots may be null, controller slots may not. A test may run TearDown and
// SetUp itself to start again on an empty world.
class PhysicsTest : public testing::Test
{
public:
    void SetUp() override { m_pProcess = std::make_unique<MXPhysicsProcessBullet>(); }
    void TearDown() override
    {
        // These removals go through Actors(), which dereferences the process, so they come before
        // the reset below. Remove and Forget leave the null slots.
        for (MXPhysicsTrigger* trigger : m_apTriggers)
            if (trigger)
                Actors().RemoveTrigger(trigger);
        for (MXPhysicsActor*& actor : m_apActors)
            if (actor)
                Actors().RemoveActor(actor);
        for (MXPhysicsCharacterController* controller : m_apControllers)
            Actors().RemoveCharacterController(controller);
        // Emptied lists let TearDown run again, by the framework after a test has called it by
        // hand, without removing anything twice.
        m_apTriggers.clear();
        m_apActors.clear();
        m_apControllers.clear();
        m_pProcess.reset();
    }

    MXPhysicsActorInterfaceBullet& Actors() { return *m_pProcess->GetActorInterfaceBullet(); }
    MXPhysicsQueryInterface& Query(uint32_t scene = 0) { return *m_pProcess->CreateQuery(scene); }

    void Frames(int count, float delta = 1.0f / 60.0f)
    {
        // At the default delta 60 calls make one second, so Frames(240) simulates four.
        for (int i = 0; i < count; ++i)
            m_pProcess->UpdateWithDelta(delta);
    }

    // A box actor of the given half extents, kept until the test ends.
    MXPhysicsActor* AddBox(const MXVector3& centre, const MXVector3& halfExtents, int32_t movement,
                           int32_t group, MXActorEntry* entry = nullptr,
                           const MXQuaternion& rotation = MXQuaternion())
    {
        MXPhysicsActorDescriptor descriptor;
        descriptor.m_iKind = 1;
        descriptor.m_iMovementType = movement;
        auto* box = new MXPhysicsShapeBox;
        box->m_vHalfExtents = halfExtents;
        descriptor.m_apShapes.emplace_back(box);
        descriptor.m_vPosition = centre;
        descriptor.m_qRotation = rotation;
        descriptor.m_iGroup = group;
        descriptor.m_pOwnerActorEntry = entry;
        descriptor.m_pOwnerComponent = entry;
        MXPhysicsActor* actor = Actors().CreateActor(descriptor);
        m_apActors.push_back(actor);
        return actor;
    }
    MXPhysicsActor* AddFloor(float topZ = 0.0f, int32_t group = PHYSICSGROUP_WORLDGEOM)
    {
        // The centre lies one half height below the surface: topZ 0 gives a slab from -100 to 0.
        return AddBox({0.0f, 0.0f, topZ - 50.0f}, {5000.0f, 5000.0f, 50.0f},
                      MXPhysicsActorDescriptor::MOVEMENT_STATIC, group);
    }
    // Takes the actor out of the test's list and removes it.
    void Remove(MXPhysicsActor* actor)
    {
        // Blanked rather than erased, so TearDown skips the slot and the actor is not removed
        // twice.
        for (MXPhysicsActor*& held : m_apActors)
            if (held == actor)
                held = nullptr;
        Actors().RemoveActor(actor);
    }

    MXPhysicsCharacterController* AddController(const MXVector3& foot, float stepOffset = 25.0f,
                                                float slope = 60.0f)
    {
        MXPhysicsCharacterControllerDescriptor descriptor;
        descriptor.m_fStepOffset = stepOffset;
        descriptor.m_fSlopeLimit = slope;
        // 75.15 is half height 50, radius 25 and contact offset 0.15, which leads from the foot up
        // to the centre. It fits the descriptor's default sizes, so the two must change together.
        descriptor.m_vPosition = foot + MXVector3(0.0f, 0.0f, 75.15f);
        MXPhysicsCharacterController* controller = Actors().CreateCharacterController(descriptor);
        // Creation answers null for a bad description, and TearDown removes controllers without a
        // null check.
        if (controller)
            m_apControllers.push_back(controller);
        return controller;
    }

    MXPhysicsTrigger* AddTrigger(MXPhysicsTriggerDescriptor descriptor)
    {
        MXPhysicsTrigger* trigger = Actors().CreateTrigger(descriptor);
        m_apTriggers.push_back(trigger);
        return trigger;
    }
    // Removes the trigger now (or deferred) and forgets it.
    void Forget(MXPhysicsTrigger* trigger)
    {
        // Only the slot is blanked here; the caller makes the removing call itself.
        for (MXPhysicsTrigger*& held : m_apTriggers)
            if (held == trigger)
                held = nullptr;
    }

    static MXVector3 Position(MXPhysicsActor* actor)
    {
        MXVector3 position;
        MXQuaternion rotation;
        actor->GetPhysicsTransform(position, rotation);
        return position;
    }

    std::unique_ptr<MXPhysicsProcessBullet> m_pProcess;
    std::vector<MXPhysicsActor*> m_apActors;
    std::vector<MXPhysicsTrigger*> m_apTriggers;
    std::vector<MXPhysicsCharacterController*> m_apControllers;
};

// A mesh whose geometry is held in memory and may arrive only after some loading updates.
class MXTestMeshSource final : public MXPhysicsMeshSource
{
public:
    MXGuid GetGuid() const override { return m_Guid; }
    const char* GetName() const override { return m_strName.c_str(); }
    // Null stands for not loaded. m_bLoaded starts true, so a test of late loading has to clear it
    // first.
    const tPhysicsMeshGeometry* GetGeometry() const override { return m_bLoaded ? &m_Geometry : nullptr; }
    bool RequestGeometry() override
    {
        ++m_iRequests;
        return m_bHasResource;
    }
    bool UpdateLoading() override
    {
        // Failing calls are counted too. With m_iUpdatesUntilLoaded at 3, two updates answer true
        // without geometry and the third makes it available.
        ++m_iUpdates;
        if (m_bLoadFails)
            return false;
        if (m_iUpdates >= m_iUpdatesUntilLoaded)
            m_bLoaded = true;
        return true;
    }
    void SetGeometry(std::vector<float> positions, std::vector<uint32_t> indices,
                     std::vector<tPhysicsSubMeshRange> subMeshes)
    {
        m_afPositions = std::move(positions);
        m_aulIndices = std::move(indices);
        m_aSubMeshes = std::move(subMeshes);
        m_Geometry = {m_afPositions, m_aulIndices, m_aSubMeshes};
    }

    MXGuid m_Guid{1, 1};
    std::string m_strName = "test_mesh";
    bool m_bLoaded = true;
    bool m_bHasResource = true;
    bool m_bLoadFails = false;
    int m_iUpdatesUntilLoaded = 1;
    int m_iRequests = 0;
    int m_iUpdates = 0;

private:
    std::vector<float> m_afPositions;
    std::vector<uint32_t> m_aulIndices;
    std::vector<tPhysicsSubMeshRange> m_aSubMeshes;
    tPhysicsMeshGeometry m_Geometry;
};

// A flat grid of quads: (cells + 1)^2 vertices, cells^2 x 2 triangles, centred on the origin at height z.
inline void MakeGrid(MXTestMeshSource& mesh, uint32_t cells, float size, float z = 0.0f)
{
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    // cells must be at least 1. Four cells over a size of 100 give a step of 25 and coordinates
    // from -50 to 50.
    const float step = size / cells;
    for (uint32_t y = 0; y <= cells; ++y)
        for (uint32_t x = 0; x <= cells; ++x)
            positions.insert(positions.end(), {x * step - size / 2, y * step - size / 2, z, 1.0f});
    for (uint32_t y = 0; y < cells; ++y)
        for (uint32_t x = 0; x < cells; ++x)
        {
            // A row holds cells + 1 vertices. With 4 cells, x 1 and y 2 give corner 11 and
            // triangles 11, 12, 16 and 12, 17, 16, both counter-clockwise seen from above.
            const uint32_t a = y * (cells + 1) + x;
            indices.insert(indices.end(), {a, a + 1, a + cells + 1, a + 1, a + cells + 2, a + cells + 1});
        }
    // Counted before the vector is moved away. The single range spans the whole index list, 96
    // entries for 4 cells.
    const auto count = static_cast<uint32_t>(indices.size());
    mesh.SetGeometry(std::move(positions), std::move(indices), {{0, count}});
}
