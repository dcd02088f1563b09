// Start-up of the engine: the framework and the framework instance the program always runs, built in
// code. The program's entry and the integration tests share it.
#pragma once

#include "Foundation/MXError.h"

#include <cstdint>

struct MXPluginInitContext;
class MXFramework;
class MXGameState;
class MXResourceSystem_Impl;
class MXRenderer_GL;
class MXRenderPipeline;
class MXPlatformServiceLan;

// The file system manager (made once per process), the engine's forced registrations (once per process)
// and the resource system on the project file "..\project.xml" beside the data folder, for platform "linux"
// and render API "ogl". Fills the context's resource views, registers the core resource types (core plug-in
// first) and lets the frame loop update the system. With withCodeLibraries it also registers the render
// API's plug-in and the code libraries' types; the program registers them itself after the message system
// and the platform services (RegisterRenderApiPlugin, RegisterCodeLibraries). The caller owns the system.
MXResourceSystem_Impl* CreateResourceSystem(MXPluginInitContext& context, bool withCodeLibraries = true);
// The resource plug-in of the system's current render API: its data types, cookers and importers.
void RegisterRenderApiPlugin(MXResourceSystem_Impl& system, const MXPluginInitContext& context);
// The engine code library's types, then the game code library's: the bootstrap's last registrations.
void RegisterCodeLibraries(MXPluginInitContext& context);

// Brings the project's data into memory through the resource system's start-up phases: the resource table,
// import of the types that import at start-up, the raw data of every resource (through the raw-data cache)
// and the critical and static data. Call once every type is registered.
void InitializeResources(MXResourceSystem_Impl* resources);
// The same in two halves around the render device's creation: Start runs what needs no device on a thread
// of its own (nothing else may use the resource system until it is waited for: WaitForResourceThread);
// Finish, once the device and the renderer process exist (InitializeGame calls it), waits likewise and
// loads the critical and static data. Call Start once every type is registered.
void StartInitializeResources(MXResourceSystem_Impl* resources);
void WaitForResourceThread(MXResourceSystem_Impl* resources);
void FinishInitializeResources(MXResourceSystem_Impl* resources);

// The GL renderer plug-in: bound to "ogl" in the context's resource system (RegisterRenderer), then
// initialised (device, render interface, default textures) on the calling thread, which renders from then
// on (CreateRenderDevice; fatal before RegisterRenderer). Before CreateFramework, so the renderer process
// finds it. One per process, living until the process ends: a second start-up (tests) binds the same
// plug-in to its own resource system. CreateRenderer does both.
MXRenderer_GL* RegisterRenderer(const MXPluginInitContext& context);
MXRenderer_GL* CreateRenderDevice();
MXRenderer_GL* CreateRenderer(const MXPluginInitContext& context);

// The picture. With a game session, its player settings first: each quality set takes the config of the
// stored order, the anisotropy and the texture quality's "MipSkip" go to the renderer, and the stored
// display mode is repaired (CheckAndFixResolution). Then the main swap chain "Main Swap Chain" in the stored
// mode and window style (1280x720 captioned without a session; an offscreen target without a display) bound
// to the pin "SwapChain" of the render pipeline "deferred_pipeline", the renderer's camera to its pin
// "Camera", and the pipeline initialised. After CreateFramework and InitializeResources, so the template
// and the quality sets are loaded. Returns the pipeline (owned by the renderer), or null without renderer.
MXRenderPipeline* InitializeRendering();

// Builds the instance "Kelvaran_GameSession" (the game session process alone) and activates it after
// "Kelvaran": the session is updated after the renderer and loads the profile and settings as it is made.
void ActivateGameSessionInstance(MXFramework* framework);

// The interface's language: the platform's, handed to the interface's localisation (the string table of
// that language, once the data is loaded).
void SetInterfaceLanguage();

// The game's part of the start-up, after CreateFramework: the data (InitializeResources, or
// FinishInitializeResources after StartInitializeResources), the interface's
// language (SetInterfaceLanguage), the game session (ActivateGameSessionInstance), then the picture with the
// player's settings (InitializeRendering).
MXRenderPipeline* InitializeGame(MXResourceSystem_Impl* resources, MXFramework* framework);

// Start-up steps as they run, for whoever checks their order (null: nobody listens). Main thread.
using MXStartupStepListener = void (*)(const char* step);
void MXSetStartupStepListener(MXStartupStepListener listener);

// The platform services, initialised with the program's command line (the arguments joined by spaces),
// before the input providers announce their devices. Prints the user's name and language. One per process,
// living until the process ends: a second start-up (tests) gets the same services.
MXPlatformServiceLan* CreatePlatformServices(const char* commandLine);

// Builds the instance "Kelvaran" (the engine's processes in update order), publishes the global
// information record, constructs and publishes the framework and activates "Kelvaran". The instance
// lives until the next call; the caller owns the framework (Shutdown ends it). The game-logic process it
// attaches looks for no "initial" state: StartGame pushes the first one once the data is in.
MXFramework* CreateFramework(const MXPluginInitContext& context);

// Ends the start-up once the data is in: binds the reflected types to their classes, queues a clone of the
// start state "initial" (the front end) on the game-state stack (fatal without it), closes the splash, lets
// every frame update the processes and runs the frame loop. Returns when the loop stops (a frame limit or a
// stop request); the first frame enters the start state. With KELVARAN_PREVIEW on, the start state is the
// sample preview "Morvane_Start"; with KELVARAN_MISSION on, the mission state (see MakeMissionStartState).
void StartGame(MXResourceSystem_Impl* resources, MXFramework* framework);

// The mission the player's profile draws next becomes the session's selected mission; the
// answer is a clone of "game_mission" (loading screen, level entry, then play). Fatal when no mission can
// be drawn or the definition is missing. Needs the game session.
constexpr const char* kMissionStateName = "game_mission";
MXGameState* MakeMissionStartState();

// Reads the value of KELVARAN_FRAME_LIMIT: a plain decimal number of frames (digits only, no sign, space or
// other character) that fits 64 bits; 0 means no limit. False for anything else, frames then unchanged.
[[nodiscard]] bool MXParseFrameLimit(const char* text, uint64_t& frames);

// Warnings reach standard error as "channel::text": nothing fails silently. A fatal text is printed there
// by the fatal path itself, once.
class MXStandardErrorLogListener final : public MXLogListener
{
public:
    void OnLog(const char* channel, uint32_t level, const char* message) override;
};
