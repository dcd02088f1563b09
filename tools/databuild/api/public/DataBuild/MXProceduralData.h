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
//   <splitcube halfsize="..." split="..."/>
//       short name "mesh": the cube broken into split x split x split blocks (split 1 to 6), each block a
//       sub-mesh of its own with its own bounds, a narrow gap between them; one material slot named like
//       the cube's. A broken prop's render shape draws one block per layer.
//   <chain bones="..." boneLength="..." halfwidth="..."/>
//       short name "mesh": a skinned column for a chain skeleton of `bones` (1 to 255) bones standing up
//       along +z, one square box `boneLength` long and 2 x `halfwidth` wide per bone, box j bound to bone j
//       with full weight; one sub-mesh and one material slot named like the cube's.
//   <figure> <box centre="x,y,z" half="x,y,z" [part="n"] [bone="n"] [turn="degrees" axis="x|y|z"]/> ...
//   </figure>
//       short name "mesh": a figure put together from boxes (the one generator with child elements): each
//       box around its centre, turned about the axis through its centre, drawn in sub-mesh `part` (0 to 15;
//       parts numbered from 0 without a gap), bound wholly to `bone` (0 to 254) when every box names one,
//       unskinned when none does. A render shape draws each part with a material of its own.
//   <dds pattern="stripes|disc" size="..." colour="r,g,b,a" [colour2="r,g,b,a" stripes="..."]/>
//       short name "texture" (or "scaleform_texture", a movie's texture): a square uncompressed 32-bit DDS
//       image of `size` (1 to 1024) texels a side,
//       imported by the engine's DDS importer: `stripes` horizontal bands alternating `colour` and
//       `colour2` (stripes only), or a disc of `colour` whose alpha falls from full at the middle to none
//       at the rim (a soft particle).
//   <SwayingChain skeleton="..." bones="..." boneLength="..." seconds="..." framerate="..." degrees="..."/>
//       short name "animclip": an animation clip carrying its skeleton, a chain of `bones` bones standing
//       up along +z, each `boneLength` above its parent; bone 0 is "Root", bone j "Link<j>". The clip lasts
//       `seconds` and has n = seconds x framerate frames; in frame k every bone but the root is turned about
//       its x axis by degrees x sin(2 pi k / n), so the clip loops. Optional `bob` and `spin` move the
//       root: it rises bob x (1 - cos(2 pi k / n)) / 2 above its rest and turns spin x k / n degrees about
//       z (a pickup that hovers and turns; both also on the leaning chain).
//   <LeaningChain skeleton="..." bones="..." boneLength="..." seconds="..." framerate="..." degrees="..."
//                 lean="forward|back|left|right" leanDegrees="..."/>
//       short name "animclip": the swaying chain with every bone but the root also leaning `leanDegrees`
//       toward the side: forward and back about x, left and right about y (the directional sets of the
//       animation tasks). Optional, for the poses a whole body takes (a lunge, a fall, getting up):
//       `rootDegrees` leans the root itself toward the side, and with `rootDegreesEnd` the root's lean
//       goes from the one to the other over the clip, easing in and out, the last frame at the end value;
//       `stretch` sets every link that much further from its parent; `sink` sets the root that far down.
//   <wave kind="tone|noise" rate="..." channels="..." seconds="..." frequency="..." amplitude="..."/>
//       short name "audiosamples": a sample whose payload is a 16-bit PCM WAVE file of `rate` Hz (8000 to
//       48000) and 1 or 2 channels lasting `seconds`: a sine tone of `frequency` Hz, or a burst of noise
//       (the same on every build) that decays to silence; `amplitude` 0 to 1 is its peak.
//   <movie width="..." height="..." frames="..." fps="..." tone="..."/>
//       in videos/<name>.xml: the movie "videos/<name>.ogg" in the game folder's data, Theora pictures of
//       `width` x `height` (even) at `fps` frames a second, a gradient with a white bar sweeping across once,
//       and a stereo sine tone of `tone` Hz (0: no sound).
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
    enum eLean : uint8_t
    {
        LEAN_FORWARD = 0,
        LEAN_BACK = 1,
        LEAN_LEFT = 2,
        LEAN_RIGHT = 3,
    };
    eLean m_eLean = LEAN_FORWARD;
    float m_fLeanDegrees = 0.0f; // constant lean of every bone but the root, -180 to 180
    float m_fBob = 0.0f;         // height the root rises and falls once a loop, 0 to 1000
    float m_fSpinDegrees = 0.0f; // turn of the root about z once a loop, -3600 to 3600
    // Leaning chains only; a chain without them is made as before, bit for bit.
    bool m_bRootLean = false;
    float m_fRootLeanDegrees = 0.0f;    // the root's lean toward the side in the first frame, -180 to 180
    float m_fRootLeanEndDegrees = 0.0f; // and in the last frame
    float m_fStretch = 0.0f;            // added to each link's distance from its parent, 0 to 1000
    float m_fSink = 0.0f;               // how far the root sits below its rest, 0 to 1000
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

struct tProceduralDDS
{
    enum ePattern
    {
        PATTERN_STRIPES,
        PATTERN_DISC,
    };
    ePattern m_ePattern = PATTERN_STRIPES;
    uint32_t m_ulSize = 1;    // texels a side, 1 to 1024
    uint32_t m_ulStripes = 1; // bands, 1 to size
    uint8_t m_aucColour[4] = {255, 255, 255, 255};
    uint8_t m_aucColour2[4] = {0, 0, 0, 255};
};

// The bytes of the DDS file the generator describes.
std::vector<uint8_t> MXMakeProceduralDDS(const tProceduralDDS& dds);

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

// The Ogg bytes of the movie a videos/<name>.xml source describes; false with "<file>:<line>: <what>".
bool MXMakeProceduralMovie(const std::string& fileName, const std::string& text, std::vector<uint8_t>& out,
                           std::string& error);
