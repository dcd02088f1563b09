// The game's tags and the project data that names them: tags form trees that filters read as carrying
// every ancestor, references to one tag, and the audio block of the global configuration.
#pragma once

#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"

#include <string>

class MXProjectData_Core_Raw_AudioSoundEntryCollection;

class GHProjectData_Tag : public MXXRefObject<GHProjectData_Tag>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Tag)
    GHProjectData_Tag() = default;
    GHProjectData_Tag(const GHProjectData_Tag&) = delete;
    GHProjectData_Tag& operator=(const GHProjectData_Tag&) = delete;
    virtual ~GHProjectData_Tag();

    std::string m_strName;
    std::string m_strDescription;
    MXArray<GHProjectData_Tag*> m_apChildTags; // owned
    GHProjectData_Tag* m_pParent = nullptr;    // run-time only, never declared; set while a session runs

    // Links every child below this tag to its parent, or clears those links.
    void LinkChildren();
    void UnlinkChildren();
    // Whether a filter naming `filter` takes this tag: it is the tag itself or one up its parent links.
    bool MatchesFilter(const GHProjectData_Tag* filter) const;
};

struct GHProjectData_TagRef
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_TagRef)
    GHProjectData_Tag* m_pTag = nullptr; // not owned
};

struct GHProjectData_ConfigAudio
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigAudio)
    MXProjectData_Core_Raw_AudioSoundEntryCollection* m_pAboveGroundAmbient = nullptr; // not owned
    MXProjectData_Core_Raw_AudioSoundEntryCollection* m_pBelowGroundAmbient = nullptr; // not owned
};
