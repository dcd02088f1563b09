// Procedural sources of the data builder: resources made by code from a few numbers, for data that no
// importer makes from a file.
//
//   procedural/<short name>/<name>.xml  ->  the raw part and the payload of resource <name>. The root element
//                                           names the generator, its attributes are the generator's numbers;
//                                           nothing else may appear.
//
// Generators:
//   <cube halfsize="..."/>
//       short name "mesh": a cube of that half size around the origin (24 vertices, four per face, 36
//       indices, one sub-mesh), named after the resource; its one material slot names the material of the
//       same name.
//   <SwayingChain skeleton="..." bones="..." boneLength="..." seconds="..." framerate="..." degrees="..."/>
//       short name "animclip": an animation clip carrying its skeleton, a chain of `bones` bones standing
//       up along +z, each `boneLength` above its parent; bone 0 is "Root", bone j "Link<j>". The clip lasts
//       `seconds` and has n = seconds x framerate frames; in frame k every bone but the root is turned about
//       its x axis by degrees x sin(2 pi k / n), so the clip loops.
//   <wave kind="tone|noise" rate="..." channels="..." seconds="..." frequency="..." amplitude="..."/>
//       short name "audiosamples": a sample whose payload is a 16-bit PCM WAVE file of `rate` Hz (8000 to
//       48000) and 1 or 2 channels lasting `seconds`: a sine tone of `frequency` Hz, or a burst of noise
//       (the same on every build) that decays to silence; `amplitude` 0 to 1 is its peak.
//   <skycube size="..." zenith="r,g,b" horizon="r,g,b" ground="r,g,b"/>
//       short name "texture": a cube map of six `size` x `size` RGBA faces (1 to 1024), the usual face order
//       +x, -x, +y, -y, +z, -z; world z is up. Each texel shades from the horizon colour to the zenith
//       colour above the horizon, to the ground colour below it, by the height of its direction.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class MXReflectedDataType;
class MXProjectData_Core_Raw_AnimationClip;
struct MXProjectData_Core_Raw_AnimationClip_Payload;

struct tSwayingChain
{
    std::string m_strSkeleton;
    uint32_t m_ulBones = 1;      // 1 to 512
    float m_fBoneLength = 1.0f;  // above 0
    float m_fSeconds = 1.0f;     // above 0
    uint32_t m_ulFramerate = 30; // frames per second, 1 to 1000
    float m_fDegrees = 0.0f;     // amplitude, -180 to 180
    uint32_t GetFrameCount() const;
};

// The clip (with its skeleton) and its keyframes; the caller owns both.
MXProjectData_Core_Raw_AnimationClip*
MXMakeSwayingChain(const tSwayingChain& chain, MXProjectData_Core_Raw_AnimationClip_Payload*& payload);

struct tProceduralWave
{
    bool m_bNoise = false;
    uint32_t m_ulRate = 22050;
    uint32_t m_ulChannels = 1;
    float m_fSeconds = 1.0f;
    float m_fFrequency = 440.0f;
    float m_fAmplitude = 0.5f;
};

// The bytes of the WAVE file the generator describes.
std::vector<uint8_t> MXMakeProceduralWave(const tProceduralWave& wave);

struct tProceduralSkyCube
{
    uint32_t m_ulSize = 16;
    std::array<uint8_t, 3> m_aucZenith{};
    std::array<uint8_t, 3> m_aucHorizon{};
    std::array<uint8_t, 3> m_aucGround{};
};

class MXProjectData_Core_Raw_Texture;
struct MXProjectData_Core_Raw_Texture_Payload;

// The direction (not unit length) through face texel (s, t), both -1 to 1, of the cube's face (0 to 5).
std::array<float, 3> MXSkyCubeDirection(uint32_t ulFace, float s, float t);
// The sky texture and its six faces; the caller owns both.
MXProjectData_Core_Raw_Texture* MXMakeSkyCube(const tProceduralSkyCube& sky, const std::string& name,
                                              MXProjectData_Core_Raw_Texture_Payload*& payload);

struct tProceduralResource
{
    void* m_pRaw = nullptr;
    MXReflectedDataType* m_pRawType = nullptr;
    void* m_pPayload = nullptr; // null when the generator makes no payload
    MXReflectedDataType* m_pPayloadType = nullptr;
};

// Makes the data a procedural source describes for resource `name` of the type with that short name. False
// with
// "<file>:<line>: <what>" in `error` for an unknown generator, one of another type, an unknown, missing or
// malformed attribute, or a number out of its range; the caller owns what `out` holds.
[[nodiscard]] bool MXMakeProceduralResource(const std::string& fileName, const std::string& text,
                                            const std::string& shortName, const std::string& name,
                                            tProceduralResource& out, std::string& error);
