// The versioned archive that typed objects and resources see while they are loaded or saved: a mode and
// a sink. Every MXTypedObject exchanges one version number through it. Not the reflection archive format.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Foundation/MXTypedObject.h"
#include "IO/MXArchiveSink.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MXArchive
{
public:
    static constexpr int32_t kCurrentVersion = 1;

    enum eMode : int32_t
    {
        MODE_DEFAULT = 0,
        MODE_LOADING = 1,
    };

    explicit MXArchive(MXArchiveSinkBase* sink);
    virtual ~MXArchive();

    // Mode back to default; the object tables hold only their null entry.
    void Reset();

    // Writes the current version, or reads the stored one into version and returns it. A stored version
    // newer than this program's is reported and loading goes on.
    int32_t SerializeVersion(int32_t& version);

    // A warning, not fatal: the caller decides what a damaged archive means.
    void Error(const char* message);

    int32_t GetMode() const { return m_iMode; }
    void SetMode(int32_t mode) { m_iMode = mode; }
    MXArchiveSinkBase* GetSink() const { return m_pSink.get(); }

private:
    int32_t m_iMode = MODE_DEFAULT;
    MXRefPtr<MXArchiveSinkBase> m_pSink;
    // Object tables; index 0 of the first is the null object.
    std::vector<MXRefPtr<MXTypedObject>> m_apObjects;
    std::vector<MXRefPtr<MXTypedObject>> m_apPendingObjects;
    std::map<std::string, MXRefPtr<MXTypedObject>> m_NamedObjects;
};
