// What the tests of the built game folder check the same way whether the data is loose or packed: the
// resources the data builder listed, the resources a start-up loaded, and the picture of the sample frame.
#pragma once

#include "Framework/MXFramework.h"
#include "Framework/MXTime.h"
#include "Interface/MXInterfaceProcess.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "RenderGL/MXRenderer_GL.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"
#include "TestLog.h"
#include "world/MXWorldImpl.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// "<short name> <name>" of every resource the data builder put in the game folder.
inline std::set<std::string> BuiltResourceNames(const std::string& gameFolder)
{
    std::set<std::string> written;
    std::ifstream list(gameFolder + "/databuild.list");
    for (std::string line; std::getline(list, line);)
        if (line.rfind("resource ", 0) == 0)
            written.insert(line.substr(9));
    return written;
}

// "<short name> <name>" of every resource the system knows, and of those whose raw part is loaded.
inline void ListResources(MXResourceSystem_Impl& resources, std::set<std::string>& present,
                          std::set<std::string>& loaded)
{
    for (uint32_t type = 0; type < resources.GetTypeCount(); ++type)
    {
        MXResourceDescriptor* descriptor = resources.GetTypeByIndex(type);
        for (uint32_t index = 0; index < resources.GetResourceCount(descriptor); ++index)
        {
            MXResource* resource = resources.GetResourceByIndex(descriptor, index);
            const std::string name = std::string(descriptor->GetShortName()) + " " + resource->GetName();
            present.insert(name);
            if (resource->GetPartState(RESOURCE_PART_RAW) == RESOURCE_STATE_LOADED)
                loaded.insert(name);
        }
    }
}

// On a machine without sound the audio process says so once; any other warning on the sample is a finding.
inline void ExpectOnlyKnownSampleWarnings(MXTestLog& log)
{
    std::lock_guard lock(log.m_Lock);
    for (const tLoggedMessage& message : log.m_aMessages)
        if (message.m_ulLevel == MX_LOG_WARNING)
        {
            EXPECT_NE(message.m_strText.find("No audio device could be opened"), std::string::npos)
                << message.m_strChannel << ": " << message.m_strText;
        }
}

// Runs the frame loop for that many frames, every frame a tick of the processes as at the display's rate.
inline void RunSampleFrames(MXFramework& framework, uint32_t frames)
{
    tTimeData& time = *MXTime::GetTimeData();
    const float fixedDelta = time.m_fFixedDelta;
    time.m_fFixedDelta = 1.0f / 60.0f;
    framework.SetFrameLimit(frames);
    framework.RunLoop();
    time.m_fFixedDelta = fixedDelta;
}

// What the sample pipeline draws without a world: the sky, black without a lighting preset to give it a
// cube map, with letterbox bars over the top and bottom tenth of the rows (72 of 720); the fade at 1 leaves
// it. The world's sky is read back by shadow_sky_tests.cpp.
inline void ExpectSampleFrame(const MXRenderWindow& swapChain)
{
    std::vector<uint8_t> texels(1280u * 720u * 4u);
    glGetTextureImage(swapChain.m_uBackBufferTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(texels.size()), texels.data());
    const std::vector<uint8_t> bar = {0, 0, 0, 255};
    const std::vector<uint8_t> sky = {0, 0, 0, 255};
    const std::tuple<uint32_t, uint32_t, const std::vector<uint8_t>*> expected[] = {
        {0, 0, &bar},      {1279, 71, &bar}, {0, 72, &sky},     {640, 360, &sky},
        {1279, 647, &sky}, {0, 648, &bar},   {1279, 719, &bar},
    };
    for (const auto& [x, y, pixel] : expected)
    {
        const uint8_t* texel = &texels[(static_cast<size_t>(y) * 1280u + x) * 4u];
        EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), *pixel) << "at " << x << "," << y;
    }
}

// The sample's interface panel among the playing movies; null when it does not play.
inline MXMovieInstance* SamplePanel(MXInterfaceProcess* interface)
{
    for (const MXRefPtr<MXMovieInstance>& movie : interface->GetInterfaces())
        if (movie->GetName() == "sample_panel.gfx")
            return movie.get();
    return nullptr;
}
