/*
 * Passes a version number through a sink and resets the archive's object tables. Reset leaves the
 * sink alone, so an archive keeps it across resets.
 */
#include "IO/MXArchive.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringFormat.h"

MXArchive::MXArchive(MXArchiveSinkBase* sink)
{
    Reset();
    m_pSink = sink;
}

MXArchive::~MXArchive()
{
    m_apObjects.clear();
    m_apPendingObjects.clear();
    m_NamedObjects.clear();
}

void MXArchive::Reset()
{
    m_iMode = MODE_DEFAULT;
    m_apObjects.clear();
    // Slot 0 holds null, so real objects start at index 1.
    m_apObjects.emplace_back(nullptr);
    m_apPendingObjects.clear();
    m_NamedObjects.clear();
}

int32_t MXArchive::SerializeVersion(int32_t& version)
{
    // The preset is what gets written when saving, and what is returned when there is no sink.
    version = kCurrentVersion;
    if (m_pSink)
        m_pSink->Serialize32D(&version, "Version");
    // A newer version only causes a warning; it is still returned to the caller.
    if (m_iMode == MODE_LOADING && version > kCurrentVersion)
    {
        const std::string message = MXStringFormat(
            "Archive version (%i) is larger than current game version (%i)", version, kCurrentVersion);
        Error(message.c_str());
    }
    return version;
}

void MXArchive::Error(const char* message)
{
    MXWarning("Archive error: %s", message);
}

int MXTypedObject::Serialize(MXArchive& archive)
{
    int32_t version = 0;
    return archive.SerializeVersion(version);
}
