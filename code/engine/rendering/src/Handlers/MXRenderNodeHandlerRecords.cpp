/*
 * Describes the input and output records of the render node handlers to the reflection system, so
 * that tools and loaded data can reach their fields by name. Small helpers sort pointer members
 * into two groups: pins, whose target belongs to someone else, and assets, which are chosen by
 * name and kept as cross-references. Plain settings are declared as ordinary members. Output
 * records differ from input records in that their constructors allocate the pin data they publish.
 * MXDeclareRenderNodeRecordTypes goes through the input and output records and requests their
 * types, so a new record needs both a declaration block and a line there.
 */
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

namespace
{
// Shader passes, textures and meshes are picked in the editor by name and stored as cross-references;
// they are not graph pins.
template <typename T, typename U, typename C>
void Reference(MXReflectedTypeDeclaration<T>& declaration, U* C::*member, const char* name,
               const char* typeName, int32_t iDropDownFlag = 1)
{
    // The target type is given as a string and forward-declared, so its definition is not needed
    // here. The price is that a misspelt type name still compiles. The word template before With
    // is required because the type of the declaration depends on T.
    declaration.Pointer(member, name, MXForwardDeclareReflectedDataType(typeName))
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_XRef>()
        .With(new MXAttribute_ColumnDropDownEditor("m_strName", "", "", iDropDownFlag));
}

// Fixes the target type to compiled shader passes and passes the drop-down flag through, so a
// single record can ask for a different list behaviour without repeating the attributes set up in
// Reference.
template <typename T, typename U, typename C>
void ShaderRef(MXReflectedTypeDeclaration<T>& declaration, U* C::*member, const char* name,
               int32_t iDropDownFlag = 1)
{
    Reference(declaration, member, name, "MXCompiledShaderPass_Ref", iDropDownFlag);
}

// Offers no flag parameter, unlike ShaderRef, so texture members get the default of 1 from
// Reference.
template <typename T, typename U, typename C>
void TextureRef(MXReflectedTypeDeclaration<T>& declaration, U* C::*member, const char* name)
{
    Reference(declaration, member, name, "MXProjectData_Core_Raw_Texture");
}

// The member pointer type limits this helper to tRenderNodeColor fields, so passing another kind
// of field fails to compile.
template <typename T, typename C>
void Color(MXReflectedTypeDeclaration<T>& declaration, tRenderNodeColor C::*member, const char* name)
{
    // The reflected type is passed by hand here, whereas the two-argument Member call in PinRef
    // leaves it to be found from the field.
    declaration.Member(member, name, REFLECTED_COLOR);
}

// A node's input names pin data that a global pin or another node's output owns.
template <typename T, typename U, typename C>
void PinRef(MXReflectedTypeDeclaration<T>& declaration, U* C::*member, const char* name)
{
    // Without the attribute the pointer would look like data the record holds itself. Output
    // records leave it off, because their constructors create the pin objects they point to.
    declaration.Member(member, name).template With<MXAttribute_MemberDataNotOwned>();
}

// Fixed arrays are declared element by element, the index in the name: "m_pTexture[ 0 ]".
template <typename T, std::size_t N>
void TexturePinArray(MXReflectedTypeDeclaration<T>& declaration, tPinTexture* (T::*member)[N])
{
    // The literals and the table live as long as the program, so the name pointers stay valid
    // however long the builder holds on to them.
    static const char* const kNames[] = {"m_pTexture[ 0 ]", "m_pTexture[ 1 ]", "m_pTexture[ 2 ]",
                                         "m_pTexture[ 3 ]", "m_pTexture[ 4 ]", "m_pTexture[ 5 ]",
                                         "m_pTexture[ 6 ]", "m_pTexture[ 7 ]"};
    // The table has eight names, so an array of nine pins stops the build here until a name is
    // added, instead of reading past the table.
    static_assert(N <= std::size(kNames));
    // N comes from the field's own type, so the loop follows the array when its length changes.
    // Element offsets are the array's offset plus a whole number of pointers: with 8-byte
    // pointers, element 3 lies at base + 24.
    const auto base = static_cast<uint32_t>(MXGetMemberOffset<T>(member));
    for (std::size_t i = 0; i < N; ++i)
    {
        const auto offset = base + static_cast<uint32_t>(i * sizeof(tPinTexture*));
        // C++ has no pointer-to-member for a single array element, so the typed helpers cannot be
        // used. The elements go straight to the builder with an offset and size worked out by
        // hand.
        declaration.GetBuilder().AddMemberPointer(tPinTexture::GetReflectedDataType(), kNames[i], offset,
                                                  sizeof(tPinTexture*));
        // Uses the same name and offset as the member registered just above, so this element gets
        // the mark that PinRef gives to a single pointer.
        declaration.GetBuilder().AddAttributeMember(kNames[i], offset, new MXAttribute_MemberDataNotOwned);
    }
}

// Sets a label on the type and leaves the type's own name as it was. Labels are not unique, since
// the mesh and light pawn records share one, so a label cannot serve to identify a record.
template <typename T> void DisplayName(MXReflectedTypeDeclaration<T>& declaration, const char* text)
{
    declaration.TypeAttribute(new MXAttribute_DisplayName(text));
}
} // namespace

// --- Pin data of the handlers ---------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_ActorCode, declaration) {}
// As with the type above, the empty body registers the type without members. Records can point at
// it, but reflection sees none of its fields, so values placed in them at run time do not show up
// as reflected data.
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_ShadowData, declaration) {}

// --- Inputs and outputs ---------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_DrawFullscreenQuad_Input, declaration)
{
    DisplayName(declaration, "Draw Fullscreen Quad");
    // tReflectedSelf stands for the record named in the macro. The string is the name reflection
    // knows the member by, and the compiler does not compare it with the field, so a renamed field
    // needs its string changed too.
    PinRef(declaration, &tReflectedSelf::m_pTexture, "m_pTexture");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pDepthStencil, "m_pDepthStencil");
    // The shader is an asset picked in the editor, so it goes through ShaderRef. The three
    // pointers above are filled from the graph and go through PinRef.
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
}

// Has two parallel arrays, textures and sampler names, and both are registered element by element.
// The texture helper takes its length from the field, while the string loop below uses a literal
// 4, so a change of length has to be made in the loop and its name table by hand.
MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input, declaration)
{
    DisplayName(declaration, "Draw Fullscreen Quad - 4 Texture Reads");
    TexturePinArray(declaration, &tReflectedSelf::m_pTexture);
    static const char* const kNames[] = {"m_pstrSamplerName[ 0 ]", "m_pstrSamplerName[ 1 ]",
                                         "m_pstrSamplerName[ 2 ]", "m_pstrSamplerName[ 3 ]"};
    // Takes the offset of the whole array, and the loop adds i string sizes to it. If a
    // std::string takes 32 bytes, element 2 lies at base + 64. The size comes from sizeof because
    // it differs between standard libraries.
    const auto base =
        static_cast<uint32_t>(MXGetMemberOffset<tReflectedSelf>(&tReflectedSelf::m_pstrSamplerName));
    // The strings are stored inside the record itself, so unlike the texture pins they get no
    // not-owned attribute. The bound must match both the name table above and the length of the
    // array.
    for (uint32_t i = 0; i < 4; ++i)
        declaration.GetBuilder().AddMember(REFLECTED_STRING, 0, nullptr, kNames[i],
                                           base + i * static_cast<uint32_t>(sizeof(std::string)),
                                           sizeof(std::string), nullptr);
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pDepthStencil, "m_pDepthStencil");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
}

// Takes its textures through the same helper as the four-texture record and declares no sampler
// names.
MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input, declaration)
{
    DisplayName(declaration, "Draw Fullscreen Quad - 8 Texture Reads");
    TexturePinArray(declaration, &tReflectedSelf::m_pTexture);
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pDepthStencil, "m_pDepthStencil");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_PresentSwapChain_Input, declaration)
{
    DisplayName(declaration, "Present Swap Chain");
    PinRef(declaration, &tReflectedSelf::m_pSwapChain, "m_pSwapChain");
}

// The camera, the four colour targets and the depth target arrive through pins. The clear flag is
// the one value stored in the record itself.
MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_Draw_MeshShape_EditorPawns_Input, declaration)
{
    DisplayName(declaration, "Render Editor Pawns");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_RT1, "m_pRenderTarget_RT1");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_RT2, "m_pRenderTarget_RT2");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_RT3, "m_pRenderTarget_RT3");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_RT4, "m_pRenderTarget_RT4");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_Depth, "m_pRenderTarget_Depth");
    MX_MEMBER(declaration, m_bClearRenderTargets);
}

// Mixes pins with assets: targets, camera and the two G-buffer inputs come from the graph, while
// the sphere meshes and shaders are assets. Meshes and shaders come in pairs, a plain one and a
// _Negative one, with a shader pair for point lights and another for spot lights.
MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_Draw_LightShape_EditorPawns_Input, declaration)
{
    DisplayName(declaration, "Render Editor Pawns");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_RT1, "m_pRenderTarget_RT1");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_RT2, "m_pRenderTarget_RT2");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_RT3, "m_pRenderTarget_RT3");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_RT4, "m_pRenderTarget_RT4");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_Depth, "m_pRenderTarget_Depth");
    PinRef(declaration, &tReflectedSelf::m_pGBuffer_Depth, "m_pGBuffer_Depth");
    PinRef(declaration, &tReflectedSelf::m_pGBuffer_Normal, "m_pGBuffer_Normal");
    // Calls Reference directly, because ShaderRef and TextureRef each fix a different target type.
    // The drop-down flag is left at its default.
    Reference(declaration, &tReflectedSelf::m_pDefaultSphereMesh, "m_pDefaultSphereMesh",
              "MXProjectData_Core_Raw_RenderShapeMesh");
    Reference(declaration, &tReflectedSelf::m_pDefaultSphereMesh_Negative, "m_pDefaultSphereMesh_Negative",
              "MXProjectData_Core_Raw_RenderShapeMesh");
    ShaderRef(declaration, &tReflectedSelf::m_pShaderPass_PointLight, "m_pShaderPass_PointLight");
    ShaderRef(declaration, &tReflectedSelf::m_pShaderPass_PointLight_Negative,
              "m_pShaderPass_PointLight_Negative");
    ShaderRef(declaration, &tReflectedSelf::m_pShaderPass_SpotLight, "m_pShaderPass_SpotLight");
    ShaderRef(declaration, &tReflectedSelf::m_pShaderPass_SpotLight_Negative,
              "m_pShaderPass_SpotLight_Negative");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_Draw_ParticleShape_EditorPawns_Input, declaration)
{
    DisplayName(declaration, "Render Editor Pawns");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    PinRef(declaration, &tReflectedSelf::m_pParticleOutputBuffer, "m_pParticleOutputBuffer");
    PinRef(declaration, &tReflectedSelf::m_pParticleAccumBuffer, "m_pParticleAccumBuffer");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_Depth, "m_pRenderTarget_Depth");
    PinRef(declaration, &tReflectedSelf::m_pGBuffer_Depth, "m_pGBuffer_Depth");
    PinRef(declaration, &tReflectedSelf::m_pDistortionBuffer, "m_pDistortionBuffer");
    // Colours go through the Color helper to be registered as REFLECTED_COLOR. The range,
    // parameter, position and strength settings below are plain members.
    Color(declaration, &tReflectedSelf::m_blood_col, "m_blood_col");
    Color(declaration, &tReflectedSelf::m_specular_col, "m_specular_col");
    MX_MEMBER(declaration, m_opacity_range);
    MX_MEMBER(declaration, m_darkening_params);
    MX_MEMBER(declaration, m_fake_light_pos);
    MX_MEMBER(declaration, m_specular_strength);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_DrawDebug_Input, declaration)
{
    DisplayName(declaration, "Render Editor Pawns");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_Depth, "m_pRenderTarget_Depth");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_LPP_Materials_Input, declaration)
{
    DisplayName(declaration, "Deferred Material Table");
    PinRef(declaration, &tReflectedSelf::m_pBufferTarget, "m_pBufferTarget");
}

// The clear flags and clear colour sit in the record as settings, while the buffers and the preset
// are pins. Two shader assets are declared, m_pShader and m_pLowQualityShader, and both can be
// picked separately.
MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_LPP_DirectionalLight_Input, declaration)
{
    DisplayName(declaration, "LPP Directional Light");
    PinRef(declaration, &tReflectedSelf::m_pBufferTarget, "m_pBufferTarget");
    PinRef(declaration, &tReflectedSelf::m_pDepthStencil, "m_pDepthStencil");
    PinRef(declaration, &tReflectedSelf::m_pGBuffer_Depth, "m_pGBuffer_Depth");
    PinRef(declaration, &tReflectedSelf::m_pGBuffer_Normal, "m_pGBuffer_Normal");
    PinRef(declaration, &tReflectedSelf::m_pGBuffer_Ambient, "m_pGBuffer_Ambient");
    PinRef(declaration, &tReflectedSelf::m_pShadowMask, "m_pShadowMask");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    MX_MEMBER(declaration, m_bClearStencil);
    MX_MEMBER(declaration, m_bClearTarget);
    Color(declaration, &tReflectedSelf::m_ClearColor, "m_ClearColor");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
    ShaderRef(declaration, &tReflectedSelf::m_pLowQualityShader, "m_pLowQualityShader");
    PinRef(declaration, &tReflectedSelf::m_pLightPreset, "m_pLightPreset");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_DrawInterface_Input, declaration)
{
    DisplayName(declaration, "Draw Interface");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_Depth, "m_pRenderTarget_Depth");
}

// The handler looks up the render camera behind m_pCamera once, in Init, so a pin pointed at
// another camera later has no effect until Init runs again.
MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_CalculateVisiblePawns_Input, declaration)
{
    DisplayName(declaration, "Render Editor Pawns");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    // Read each time the physics mirrors are updated, so a change is picked up without a new Init.
    // It applies to mirrors created from then on; an existing mirror keeps its mesh.
    MX_MEMBER(declaration, m_bUseCollisionMesh);
}

// Creates the three pins up front so that other nodes can point at them before the first run.
// PublishLighting overwrites their contents in place and does not replace the objects, so those
// pointers stay good from frame to frame.
MXRenderNodeHandler_CalculateVisiblePawns_Output::MXRenderNodeHandler_CalculateVisiblePawns_Output()
    : m_pMainLight(new tPinActorCode), m_pSecondaryLight(new tPinActorCode),
      m_pGradientRegion(new tPinActorCode)
{
}

// Declared with MX_MEMBER and not PinRef, because this record is the source of the pin data rather
// than a borrower of it.
MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_CalculateVisiblePawns_Output, declaration)
{
    MX_MEMBER(declaration, m_pMainLight);
    MX_MEMBER(declaration, m_pSecondaryLight);
    MX_MEMBER(declaration, m_pGradientRegion);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_SSAO_Input, declaration)
{
    DisplayName(declaration, "SSAO");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    PinRef(declaration, &tReflectedSelf::m_pGBufferDepth, "m_pGBufferDepth");
    PinRef(declaration, &tReflectedSelf::m_pGBufferNormal, "m_pGBufferNormal");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pDepthStencil, "m_pDepthStencil");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
    // From here on the members are numbers stored with the node, so they can be edited for one
    // node without affecting another.
    MX_MEMBER(declaration, m_fAmbientOcclusionPower);
    MX_MEMBER(declaration, m_fAORadiusInShader);
    MX_MEMBER(declaration, m_fInvAmbientOcclusionDistance);
    MX_MEMBER(declaration, m_fAmbientOcclusionIntensity);
    MX_MEMBER(declaration, m_fAmbientOcclusionBias);
    MX_MEMBER(declaration, m_fScaleFactor);
}

// The blur target and the scratch buffer are two separate pins, so the graph has to supply both.
MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_SSAO_Blur_Input, declaration)
{
    DisplayName(declaration, "SSAO_Blur");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    PinRef(declaration, &tReflectedSelf::m_pGBufferDepth, "m_pGBufferDepth");
    PinRef(declaration, &tReflectedSelf::m_pGBufferNormal, "m_pGBufferNormal");
    PinRef(declaration, &tReflectedSelf::m_pBlurTarget, "m_pBlurTarget");
    PinRef(declaration, &tReflectedSelf::m_pBlurScratch, "m_pBlurScratch");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
    MX_MEMBER(declaration, m_fStepMul);
    MX_MEMBER(declaration, m_ulNumPasses);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_DepthOfField_Input, declaration)
{
    // Shown under the name of the pass it was copied from.
    DisplayName(declaration, "SSAO");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    PinRef(declaration, &tReflectedSelf::m_pGBufferDepth, "m_pGBufferDepth");
    PinRef(declaration, &tReflectedSelf::m_pInputImage, "m_pInputImage");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
    ShaderRef(declaration, &tReflectedSelf::m_pShader_Passthrough, "m_pShader_Passthrough");
    MX_MEMBER(declaration, m_fFocusDistanceStart);
    MX_MEMBER(declaration, m_fFocusDistanceEnd);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_Trails_Input, declaration)
{
    DisplayName(declaration, "Draw Interface");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_CubeSky_Input, declaration)
{
    DisplayName(declaration, "Cubemap sky");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pDepthTarget, "m_pDepthTarget");
    PinRef(declaration, &tReflectedSelf::m_pLightPreset, "m_pLightPreset");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_AA_Input, declaration)
{
    DisplayName(declaration, "AA");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    PinRef(declaration, &tReflectedSelf::m_pInputImage, "m_pInputImage");
    PinRef(declaration, &tReflectedSelf::m_pLightPreset, "m_pLightPreset");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
    ShaderRef(declaration, &tReflectedSelf::m_pShader_OnlyToneMapping, "m_pShader_OnlyToneMapping");
    // A pin can carry a plain value as well as a texture or camera. The record holds a pointer to
    // the value, so a change made by its owner is seen without writing to this record. m_pbActive
    // and m_pfFadeAmount further down work the same way.
    PinRef(declaration, &tReflectedSelf::m_pfBrightnessModifier, "m_pfBrightnessModifier");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_LPP_Ambient_Input, declaration)
{
    DisplayName(declaration, "LPP Ambient");
    PinRef(declaration, &tReflectedSelf::m_pGBufferAmbient, "m_pGBufferAmbient");
    PinRef(declaration, &tReflectedSelf::m_pGBufferDiffuse, "m_pGBufferDiffuse");
    PinRef(declaration, &tReflectedSelf::m_pGBufferNormal, "m_pGBufferNormal");
    PinRef(declaration, &tReflectedSelf::m_pGBufferDepth, "m_pGBufferDepth");
    PinRef(declaration, &tReflectedSelf::m_pLPP_Result, "m_pLPP_Result");
    PinRef(declaration, &tReflectedSelf::m_pShadowResult, "m_pShadowResult");
    PinRef(declaration, &tReflectedSelf::m_pLPP_Material, "m_pLPP_Material");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pLightPreset, "m_pLightPreset");
    PinRef(declaration, &tReflectedSelf::m_pGradientRegion, "m_pGradientRegion");
    // Three shader assets are declared side by side for this pass, each with its own name in the
    // data, so one can be replaced without touching the other two.
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
    ShaderRef(declaration, &tReflectedSelf::m_pLowQShader, "m_pLowQShader");
    ShaderRef(declaration, &tReflectedSelf::m_pMediumQShader, "m_pMediumQShader");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_BindLightingConstants_Input, declaration)
{
    DisplayName(declaration, "Bind Lighting Constants");
    PinRef(declaration, &tReflectedSelf::m_pLightPreset, "m_pLightPreset");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_LPP_LightExclusionVolumes_Input, declaration)
{
    DisplayName(declaration, "Render Editor Pawns");
    PinRef(declaration, &tReflectedSelf::m_pCamera, "m_pCamera");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget_Depth, "m_pRenderTarget_Depth");
    // Passes 0 for the drop-down flag, where the other shader references in these records keep the
    // default of 1.
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader", 0);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_CalculateShadowCameras_Input, declaration)
{
    DisplayName(declaration, "Calculate Shadow Cameras (Input)");
    PinRef(declaration, &tReflectedSelf::m_pViewCamera, "m_pViewCamera");
    PinRef(declaration, &tReflectedSelf::m_pDepthStencil, "m_pDepthStencil");
    PinRef(declaration, &tReflectedSelf::m_pMainLight, "m_pMainLight");
    // The cascade count and the four partitions are separate fields and not an array, so MX_MEMBER
    // is enough and no offsets need working out.
    MX_MEMBER(declaration, m_u32NumCascades);
    MX_MEMBER(declaration, m_u32CascadePartition0);
    MX_MEMBER(declaration, m_u32CascadePartition1);
    MX_MEMBER(declaration, m_u32CascadePartition2);
    MX_MEMBER(declaration, m_u32CascadePartition3);
    MX_MEMBER(declaration, m_vDefaultSceneAABBMin);
    MX_MEMBER(declaration, m_vDefaultSceneAABBMax);
    MX_MEMBER(declaration, m_u32PCFBlurSize);
}

// One shadow data object is allocated per output record and kept. The shadow pawn and shadow mask
// records below take shadow data through a not-owned pin, so they rely on that object staying at
// its address.
MXRenderNodeHandler_CalculateShadowCameras_Output::MXRenderNodeHandler_CalculateShadowCameras_Output()
    : m_pShadowData(new tPinShadowData)
{
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_CalculateShadowCameras_Output, declaration)
{
    DisplayName(declaration, "Calculate Shadow Cameras (Output)");
    MX_MEMBER(declaration, m_pShadowData);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns_Input, declaration)
{
    DisplayName(declaration, "Render Editor Shadow Pawns");
    PinRef(declaration, &tReflectedSelf::m_pDepthStencil, "m_pDepthStencil");
    // Borrowed shadow data: this record must not free it.
    PinRef(declaration, &tReflectedSelf::m_pShadowData, "m_pShadowData");
    PinRef(declaration, &tReflectedSelf::m_pTEMPRenderViewCamera, "m_pTEMPRenderViewCamera");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_UpdateShadowmask_Input, declaration)
{
    DisplayName(declaration, "Update Shadowmask");
    PinRef(declaration, &tReflectedSelf::m_pRenderViewCamera, "m_pRenderViewCamera");
    PinRef(declaration, &tReflectedSelf::m_pRenderViewDepthStencil, "m_pRenderViewDepthStencil");
    PinRef(declaration, &tReflectedSelf::m_pShadowData, "m_pShadowData");
    PinRef(declaration, &tReflectedSelf::m_pShadowDepthStencil, "m_pShadowDepthStencil");
    PinRef(declaration, &tReflectedSelf::m_pShadowMask, "m_pShadowMask");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_CopyRenderTarget_Input, declaration)
{
    DisplayName(declaration, "Copy RenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pSource, "m_pSource");
    PinRef(declaration, &tReflectedSelf::m_pTarget, "m_pTarget");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_Letterbox_Input, declaration)
{
    DisplayName(declaration, "Letterbox");
    PinRef(declaration, &tReflectedSelf::m_pbActive, "m_pbActive");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    // The texture is an asset of the node, while the active flag and the target above come from
    // the graph. The fade time and height below are settings stored in the record.
    TextureRef(declaration, &tReflectedSelf::m_pTexture, "m_pTexture");
    MX_MEMBER(declaration, m_fFadeTime);
    MX_MEMBER(declaration, m_fHeight);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_Fade_Input, declaration)
{
    DisplayName(declaration, "Fade");
    PinRef(declaration, &tReflectedSelf::m_pfFadeAmount, "m_pfFadeAmount");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    TextureRef(declaration, &tReflectedSelf::m_pTexture, "m_pTexture");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXRenderNodeHandler_DrawFullscreenSplashScreen_Input, declaration)
{
    DisplayName(declaration, "Draw Fullscreen Splashscreen");
    // Both textures and the shader are assets chosen on the node, so the graph has to deliver just
    // the render target and the depth stencil.
    TextureRef(declaration, &tReflectedSelf::m_pBackgroundTexture, "m_pBackgroundTexture");
    TextureRef(declaration, &tReflectedSelf::m_pSpinnerTexture, "m_pSpinnerTexture");
    ShaderRef(declaration, &tReflectedSelf::m_pShader, "m_pShader");
    PinRef(declaration, &tReflectedSelf::m_pRenderTarget, "m_pRenderTarget");
    PinRef(declaration, &tReflectedSelf::m_pDepthStencil, "m_pDepthStencil");
    MX_MEMBER(declaration, m_vSpinnerPos);
    MX_MEMBER(declaration, m_vSpinnerSize);
    MX_MEMBER(declaration, m_fSpinnerSpeed);
    MX_MEMBER(declaration, m_fFadeInTime);
    MX_MEMBER(declaration, m_fFadeOutTime);
}

// The calls are made for their effect, and the returned types are dropped. A record left out of
// this list would not be declared by this function, and data naming it could then be read before
// the type is known.
void MXDeclareRenderNodeRecordTypes()
{
    MXRenderNodeHandler_DrawFullscreenSplashScreen_Input::GetReflectedDataType();
    MXRenderNodeHandler_DrawFullscreenQuad_Input::GetReflectedDataType();
    MXRenderNodeHandler_DrawFullscreenQuad_4Sampler_Input::GetReflectedDataType();
    MXRenderNodeHandler_DrawFullscreenQuad_8Sampler_Input::GetReflectedDataType();
    MXRenderNodeHandler_PresentSwapChain_Input::GetReflectedDataType();
    MXRenderNodeHandler_Draw_MeshShape_EditorPawns_Input::GetReflectedDataType();
    MXRenderNodeHandler_Draw_LightShape_EditorPawns_Input::GetReflectedDataType();
    MXRenderNodeHandler_Draw_ParticleShape_EditorPawns_Input::GetReflectedDataType();
    MXRenderNodeHandler_DrawDebug_Input::GetReflectedDataType();
    MXRenderNodeHandler_LPP_Materials_Input::GetReflectedDataType();
    MXRenderNodeHandler_LPP_DirectionalLight_Input::GetReflectedDataType();
    MXRenderNodeHandler_DrawInterface_Input::GetReflectedDataType();
    MXRenderNodeHandler_CalculateVisiblePawns_Input::GetReflectedDataType();
    MXRenderNodeHandler_CalculateVisiblePawns_Output::GetReflectedDataType();
    MXRenderNodeHandler_SSAO_Input::GetReflectedDataType();
    MXRenderNodeHandler_SSAO_Blur_Input::GetReflectedDataType();
    MXRenderNodeHandler_DepthOfField_Input::GetReflectedDataType();
    MXRenderNodeHandler_Trails_Input::GetReflectedDataType();
    MXRenderNodeHandler_CubeSky_Input::GetReflectedDataType();
    MXRenderNodeHandler_LPP_LightExclusionVolumes_Input::GetReflectedDataType();
    MXRenderNodeHandler_Fade_Input::GetReflectedDataType();
    MXRenderNodeHandler_AA_Input::GetReflectedDataType();
    MXRenderNodeHandler_Letterbox_Input::GetReflectedDataType();
    MXRenderNodeHandler_LPP_Ambient_Input::GetReflectedDataType();
    MXRenderNodeHandler_BindLightingConstants_Input::GetReflectedDataType();
    MXRenderNodeHandler_CalculateShadowCameras_Input::GetReflectedDataType();
    MXRenderNodeHandler_CalculateShadowCameras_Output::GetReflectedDataType();
    MXRenderNodeHandler_Draw_MeshShape_EditorShadowPawns_Input::GetReflectedDataType();
    MXRenderNodeHandler_UpdateShadowmask_Input::GetReflectedDataType();
    MXRenderNodeHandler_CopyRenderTarget_Input::GetReflectedDataType();
}
