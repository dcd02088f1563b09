// mxdatabuild <sources folder> <game folder>: builds the game folder the program runs on (see
// DataBuild/MXDataBuilder.h) and its data as a pack (DataBuild/MXGamePack.h). Exit code 0 when the folder
// is complete, 1 on the first bad source.
#include "DataBuild/MXDataBuilder.h"
#include "DataBuild/MXGamePack.h"
#include "Foundation/MXError.h"
#include "Framework/MXPluginInitContext.h"
#include "MXBootstrap.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// The engine lists every type it declares on standard output, from static initialisers on; the builder
// reports its own work there instead, through a copy of the stream set aside before any of them runs.
FILE* g_pReport = nullptr;

__attribute__((constructor(101))) void SetStandardOutputAside()
{
    std::fflush(stdout);
    const int report = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (report >= 0 && null >= 0 && dup2(null, STDOUT_FILENO) >= 0)
        g_pReport = fdopen(report, "w");
    if (null >= 0)
        close(null);
    if (g_pReport)
        std::setvbuf(g_pReport, nullptr, _IOLBF, 0);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: mxdatabuild <sources folder> <game folder>\n");
        return 2;
    }
    // A build step shows no window: the resource system's start-up splash goes to SDL's offscreen driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::error_code code;
    const std::filesystem::path sources = std::filesystem::absolute(argv[1], code);
    const std::filesystem::path game = std::filesystem::absolute(argv[2], code);
    std::filesystem::create_directories(game / "data", code);
    // The engine takes the folder it starts in as its data root, as the program does.
    if (code || chdir((game / "data").c_str()) != 0)
    {
        std::fprintf(stderr, "databuild: error: cannot make the game folder '%s'\n", game.c_str());
        return 1;
    }

    FILE* report = g_pReport;
    if (!report)
    {
        std::fprintf(stderr, "databuild: error: cannot set up standard output\n");
        return 1;
    }

    MXSetFatalErrorOutput(stderr);
    MXInstallDefaultLogInterface();
    static MXStandardErrorLogListener s_Listener;
    MXGetLogContainer()->m_apInterfaces.front()->AddListener(&s_Listener);
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    MXResourceSystem_Impl* resources = CreateResourceSystem(context);

    MXDataBuilder builder(*resources, sources, game);
    builder.SetReport([report](const std::string& line)
                      { std::fprintf(report, "databuild: %s\n", line.c_str()); });
    std::string error;
    const bool built = builder.Build(error);
    for (const std::string& note : builder.GetNotes())
        std::fprintf(stderr, "databuild: note: %s\n", note.c_str());
    if (!built)
    {
        std::fprintf(stderr, "databuild: error: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(report, "databuild: %zu built, %u up to date\n", builder.GetBuiltFiles().size(),
                 builder.GetUpToDateCount());
    delete resources;
    std::fprintf(report, "databuild: packing the data\n");
    if (!MXWriteGamePack(context, game, error,
                         [report](const std::string& line)
                         { std::fprintf(report, "databuild: %s\n", line.c_str()); }))
    {
        std::fprintf(stderr, "databuild: error: the pack: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(report, "databuild: packed the data into %s\n", (game / kGamePackPath).c_str());
    return 0;
}
