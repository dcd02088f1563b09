// HLSL stages into GLSL 450 for the GL device: glslang reads the HLSL (D3D constant packing, semantics
// kept), the SPIR-V optimiser legalises it, SPIRV-Cross writes GLSL with combined image samplers and
// reflects what the engine binds by name. Only the cooker's code links the compilers.
//
// What the GLSL relies on, shared with the GL render interface:
// - vertex inputs sit at the location of their stream bit (MXGetVertexInputLocation);
// - varyings sit at a location fixed by their semantic, the same in every stage, so stages compiled apart
//   meet: TEXCOORDn n, COLORn 16 + n, NORMALn 20 + n, TANGENTn 22 + n, BINORMALn/BITANGENTn 24 + n,
//   POSITIONn 26 + n;
// - a constant buffer at register bN is a uniform block at binding N holding its registers as vec4s with
//   the D3D packing, so the bytes the engine builds are uploaded as they are;
// - texture tN of the pixel, vertex and geometry stage samples on texture unit N, 16 + N and 32 + N.
#pragma once

#include "Rendering/MXProjectData_Core_Shader.h"

#include <cstdint>
#include <string>
#include <vector>

struct tShaderStageSource
{
    std::string m_strCode; // HLSL
    eShaderStageType m_eType = VERTEX_SHADER;
    std::string m_strEntryPoint;
    bool m_bDebug = false;
    bool m_bOptimized = true;
    // Engine path ending in '\'; includes are read below it only. Empty: no includes.
    std::string m_strIncludeFolder;
    std::string m_strSourceName; // for messages
};

struct tCompiledShaderStage
{
    struct tBinding
    {
        uint32_t m_ulIndex = 0; // byte offset of a constant, bind point of a texture
        std::string m_strName;
    };
    struct tInclude
    {
        std::string m_strName;
        uint64_t m_uqContentHash = 0;
    };

    std::string m_strGLSL;
    uint32_t m_ulStreamMask = 0; // vertex stage
    std::vector<tBinding> m_aRegisters;
    std::vector<tBinding> m_aTextures;
    std::vector<tInclude> m_aIncludes; // what the stage read, for the cook cache
};

// Nanoseconds spent in each step of the compiles timed with it, summed.
struct tShaderCompileTimes
{
    uint64_t m_uqGlslang = 0;
    uint64_t m_uqLegalise = 0;
    uint64_t m_uqCross = 0;
};

// False with the compiler's messages in `error`.
[[nodiscard]] bool MXCompileShaderStage_GL(const tShaderStageSource& source, tCompiledShaderStage& out,
                                           std::string& error, tShaderCompileTimes* times = nullptr);

// Only the HLSL front end, for measuring the floor of a compile.
[[nodiscard]] bool MXParseShaderStage_GL(const tShaderStageSource& source, std::string& error);

// 64-bit FNV-1a.
uint64_t MXShaderHash(const void* data, size_t size, uint64_t hash = 0xCBF29CE484222325ull);

// Reads an include below the folder: a relative name without ".." steps out of it; false for anything else.
[[nodiscard]] bool MXReadShaderInclude(const std::string& folder, const std::string& name, std::string& text);
