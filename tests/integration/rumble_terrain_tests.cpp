// Rumble and terrain in the sample world, on the real engine offscreen. A virtual SDL pad reads what
// reaches its motors: vibration requests add up per pad, the force-feedback world code plays the sample
// rumbles (the strongest running one per motor) and an actor's vibration component drives its own pad. The
// terrain actor holds the sample terrain's atlas and height data.
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServices.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_ForceFeedback.h"
#include "ProjectData/MXProjectData_Core_Terrain.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actor/MXActorEntry.h"
#include "actorcodes/MXActorCode_Terrain.h"
#include "actorcomponents/MXActorComponent_ControllerVibration.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorldImpl.h"
#include "worldcomponents/MXWorldComponent_ForceFeedback.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace
{
// What the virtual pad's motors were last told, 0..1.
struct tMotors
{
    float m_fLow = -1.0f;  // the big motor
    float m_fHigh = -1.0f; // the small motor
};
tMotors s_Motors;

int RecordRumble(void*, Uint16 low, Uint16 high)
{
    s_Motors = {low / 65535.0f, high / 65535.0f};
    return 0;
}

int32_t AttachRumblePad()
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = 15;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5777;
    desc.name = "Virtual Rumble Pad";
    desc.Rumble = &RecordRumble;
    return SDL_JoystickAttachVirtualEx(&desc);
}

MXProjectData_Core_ForceFeedback* SampleRumble(const char* name)
{
    return MXProjectData_Core_ForceFeedback::FindByName(name);
}
} // namespace

TEST(RumbleAndTerrainTest, ThePadFeelsTheMixedRequestsTheSampleRumblesAndItsActorsEffects)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXTestLog log;
    // The platform services' user file goes to a scratch folder.
    tScratchFolder userFolder;
    tScopedEnv userData{"XDG_DATA_HOME", userFolder.Path().string()};
    tSampleEngine engine = BootSampleEngine(true);
    MXFramework* framework = engine.m_pFramework;
    framework->SetFrameLimit(1);
    StartGame(engine.m_pResources, framework);
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    auto* forceFeedback = static_cast<MXWorldComponent_ForceFeedback*>(
        world->GetWorldCode(*MXWorldComponent_ForceFeedback::GetStaticType()));
    ASSERT_NE(forceFeedback, nullptr) << "the sample world has no force-feedback world code";

    const int32_t device = AttachRumblePad();
    ASSERT_GE(device, 0) << SDL_GetError();
    RunSampleFrames(*framework, 6);

    // Two requests for every pad add up.
    MXVibrationRequest* a = MXWorldComponent_ForceFeedback::CreateVibrationRequest(nullptr);
    MXVibrationRequest* b = MXWorldComponent_ForceFeedback::CreateVibrationRequest(nullptr);
    a->m_fSmallMotor = 0.3f;
    b->m_fSmallMotor = 0.4f;
    b->m_fBigMotor = 0.25f;
    RunSampleFrames(*framework, 1);
    EXPECT_NEAR(s_Motors.m_fHigh, 0.7f, 1e-4f);
    EXPECT_NEAR(s_Motors.m_fLow, 0.25f, 1e-4f);
    MXWorldComponent_ForceFeedback::ReleaseVibrationRequest(a);
    MXWorldComponent_ForceFeedback::ReleaseVibrationRequest(b);

    // The sample rumbles, started as an effect starts them: per motor the strongest wins.
    MXProjectData_Core_ForceFeedback* hit = SampleRumble("hit");
    MXProjectData_Core_ForceFeedback* thud = SampleRumble("thud");
    ASSERT_NE(hit, nullptr) << "the sample force-feedback library is not loaded";
    ASSERT_NE(thud, nullptr);
    forceFeedback->GetRunningForceFeedbacks().push_back({hit, 0.0f});
    forceFeedback->GetRunningForceFeedbacks().push_back({thud, 0.0f});
    RunSampleFrames(*framework, 1);
    EXPECT_NEAR(s_Motors.m_fHigh, 0.6f, 1e-3f) << "the hit's small motor, above the thud's 0.2";
    EXPECT_NEAR(s_Motors.m_fLow, 0.9f, 0.01f) << "the thud's big motor at its start";
    // At half time the thud is halfway down its curve and not fading yet; the hit is over.
    RunSampleFrames(*framework, 29);
    EXPECT_NEAR(s_Motors.m_fHigh, 0.2f, 1e-3f);
    EXPECT_NEAR(s_Motors.m_fLow, 0.9f * 0.75f, 0.02f);
    RunSampleFrames(*framework, 40);
    EXPECT_TRUE(forceFeedback->GetRunningForceFeedbacks().empty());
    EXPECT_EQ(s_Motors.m_fLow, 0.0f);
    EXPECT_EQ(s_Motors.m_fHigh, 0.0f);

    // An actor's vibration component on the pad: an exclusive effect stops the pad first, a fading one is
    // at half strength at half time.
    std::vector<MXRefPtr<MXPlatform_Controller>> pads;
    engine.m_pServices->GetInputService()->GetControllers(pads);
    MXPlatform_Controller* pad = nullptr;
    for (const auto& controller : pads)
        if (controller->GetDeviceKind() == 1 && controller->IsConnected())
            pad = controller.get();
    ASSERT_NE(pad, nullptr);
    auto vibration = std::make_unique<MXActorComponent_ControllerVibration>();
    vibration->SetController(pad);
    MXActorComponent_ControllerVibration::VibrationEffect steady, fading;
    steady.m_fPriority = 1.0f;
    steady.m_fVibrationStrength_BigMotor = 0.5f;
    steady.m_fVibrationTime = 10.0f;
    fading.m_fPriority = 2.0f;
    fading.m_fVibrationStrength_SmallMotor = 0.8f;
    fading.m_fVibrationTime = 1.0f;
    fading.m_bFadeOut = true;
    fading.m_bExclusive = true;
    vibration->PlayVibration(&steady);
    vibration->Update(1.0f / 60.0f);
    RunSampleFrames(*framework, 1);
    EXPECT_NEAR(s_Motors.m_fLow, 0.5f, 1e-3f);
    vibration->PlayVibration(&fading);
    EXPECT_EQ(s_Motors.m_fLow, 0.0f) << "an exclusive effect silences the pad before it starts";
    EXPECT_EQ(s_Motors.m_fHigh, 0.0f);
    vibration->Update(0.5f);
    EXPECT_NEAR(s_Motors.m_fHigh, 0.4f, 1e-3f);
    vibration.reset();
    EXPECT_EQ(s_Motors.m_fHigh, 0.0f) << "a component going away stops its pad";

    // The terrain actor holds the sample terrain: three atlas layers, the height file's bytes.
    MXActorEntry* terrain = FindActorOfEntry(*world, "terrain");
    ASSERT_NE(terrain, nullptr);
    auto* code = terrain->GetActorCode<MXActorCode_Terrain>();
    ASSERT_NE(code, nullptr);
    ASSERT_NE(code->m_pTerrainInfo, nullptr);
    ASSERT_NE(code->m_pTerrainData, nullptr);
    EXPECT_NE(code->m_pDiffuseTexture, nullptr);
    EXPECT_NE(code->m_pNormalTexture, nullptr);
    const MXProjectData_Core_Raw_TerrainInfo& info = *code->m_pTerrainInfo;
    ASSERT_EQ(info.m_aTiles.size(), 32u);
    EXPECT_EQ(info.m_aTiles[0].m_strDiffuseTexture, "checker");
    EXPECT_EQ(info.m_aTiles[2].m_vTiling.x, 3);
    EXPECT_EQ(info.m_vTerrainSize.x, 2000);
    const std::string heights(code->m_pTerrainData->m_acData.begin(), code->m_pTerrainData->m_acData.end());
    EXPECT_EQ(heights.rfind("# sample terrain heights", 0), 0u);

    ExpectOnlyKnownSampleWarnings(log);
    for (int32_t index = SDL_NumJoysticks() - 1; index >= 0; --index)
        if (SDL_JoystickIsVirtual(index))
            SDL_JoystickDetachVirtual(index);
    ShutdownWithPads(engine);
    delete engine.m_pResources;
}
