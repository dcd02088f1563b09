// A stand-in movie for screen tests: it records every call made on it (name, display-object path,
// arguments, in order) and answers from what the test set up, without a script engine.
#pragma once

#include "Movie/MXMovie.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct tMovieRecordedCall
{
    std::string m_strCall; // the MXMovie operation: "Invoke", "SetText", "HandleKey", ...
    std::string m_strPath; // display object, when the operation names one
    std::string m_strName; // method, member, symbol, label or text
    std::vector<MXMovieValue> m_aArgs;
};

class MXMovieRecorder final : public MXMovie
{
public:
    explicit MXMovieRecorder(float stageWidth = 1280.0f, float stageHeight = 720.0f);

    std::vector<tMovieRecordedCall> m_aCalls;
    // Methods Invoke reports missing ("path:method" or ":method" for any path).
    std::set<std::string> m_MissingMethods;
    // Members by "path:name"; SetMember writes here, GetMember and HasMember read.
    std::map<std::string, MXMovieValue> m_Members;
    // Display objects that exist; the root always does.
    std::set<std::string> m_Objects;

    // Calls made since the last Take, then forgotten.
    std::vector<tMovieRecordedCall> Take();

    void SetViewport(int32_t width, int32_t height) override;
    void GetViewport(int32_t& width, int32_t& height) const override;
    void Advance(float seconds, uint32_t catchUp, bool capture) override;
    bool Invoke(const char* path, const char* method, const MXMovieValue* args, uint32_t count,
                MXMovieValue* result) override;
    bool HasMember(const char* path, const char* name) override;
    bool GetMember(const char* path, const char* name, MXMovieValue& out) override;
    bool SetMember(const char* path, const char* name, const MXMovieValue& value) override;
    bool AttachSymbol(const char* path, const char* symbol, const char* instanceName) override;
    bool RemoveObject(const char* path) override;
    bool GotoFrame(const char* path, uint32_t frame, bool play) override;
    bool GotoLabel(const char* path, const char* label, bool play) override;
    bool GetDisplayInfo(const char* path, tMovieDisplayInfo& info) override;
    bool SetDisplayInfo(const char* path, const tMovieDisplayInfo& info) override;
    bool SetText(const char* path, const char* utf8, bool html) override;
    bool GetText(const char* path, bool html, std::string& out) override;
    void GetStageSize(float& width, float& height) const override;
    void SetBackgroundAlpha(float alpha) override;
    void HandleKey(uint32_t keyCode, bool down) override;
    void HandleMouseMove(float x, float y) override;
    void HandleMouseButton(uint32_t button, bool down, float x, float y) override;
    void HandleMouseWheel(int32_t delta, float x, float y) override;
    MXMovieDisplayHandle& GetDisplayHandle() override { return m_DisplayHandle; }
    const MXMovieDefinition* GetDefinition() const override { return nullptr; }
    void* GetUserData() const override { return m_pUserData; }
    void SetUserData(void* data) override { m_pUserData = data; }

private:
    void Record(const char* call, const char* path, const char* name, std::vector<MXMovieValue> args = {});
    bool Exists(const char* path) const;
    static std::string RootPath(const char* path);

    float m_fStageWidth, m_fStageHeight;
    int32_t m_iViewportWidth = 0, m_iViewportHeight = 0;
    std::map<std::string, std::string> m_Texts;
    std::map<std::string, tMovieDisplayInfo> m_Infos;
    MXMovieDisplayHandle m_DisplayHandle;
    void* m_pUserData = nullptr;
};
