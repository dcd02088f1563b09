#include "Movie/MXMovieRecorder.h"

MXMovieRecorder::MXMovieRecorder(float stageWidth, float stageHeight)
    : m_fStageWidth(stageWidth), m_fStageHeight(stageHeight)
{
}

std::vector<tMovieRecordedCall> MXMovieRecorder::Take()
{
    std::vector<tMovieRecordedCall> calls;
    calls.swap(m_aCalls);
    return calls;
}

std::string MXMovieRecorder::RootPath(const char* path)
{
    const std::string p = path ? path : "";
    return p.empty() ? "_root" : p;
}

void MXMovieRecorder::Record(const char* call, const char* path, const char* name,
                             std::vector<MXMovieValue> args)
{
    m_aCalls.push_back({call, path ? RootPath(path) : std::string(), name ? name : "", std::move(args)});
}

bool MXMovieRecorder::Exists(const char* path) const
{
    const std::string p = RootPath(path);
    return p == "_root" || m_Objects.count(p) != 0;
}

void MXMovieRecorder::SetViewport(int32_t width, int32_t height)
{
    m_iViewportWidth = width;
    m_iViewportHeight = height;
    Record("SetViewport", nullptr, nullptr, {MXMovieValue::Int(width), MXMovieValue::Int(height)});
}

void MXMovieRecorder::GetViewport(int32_t& width, int32_t& height) const
{
    width = m_iViewportWidth;
    height = m_iViewportHeight;
}

void MXMovieRecorder::Advance(float seconds, uint32_t catchUp, bool capture)
{
    Record("Advance", nullptr, nullptr,
           {MXMovieValue::Number(seconds), MXMovieValue::UInt(catchUp), MXMovieValue::Bool(capture)});
}

bool MXMovieRecorder::Invoke(const char* path, const char* method, const MXMovieValue* args, uint32_t count,
                             MXMovieValue* result)
{
    Record("Invoke", path, method, std::vector<MXMovieValue>(args, args + count));
    if (result)
        *result = MXMovieValue();
    const std::string name = method ? method : "";
    return Exists(path) && !m_MissingMethods.count(":" + name) &&
           !m_MissingMethods.count(RootPath(path) + ":" + name);
}

bool MXMovieRecorder::HasMember(const char* path, const char* name)
{
    Record("HasMember", path, name);
    const std::string key = RootPath(path) + ":" + (name ? name : "");
    return m_Members.count(key) ||
           m_Objects.count(RootPath(path) == "_root" ? name : RootPath(path) + "." + name);
}

bool MXMovieRecorder::GetMember(const char* path, const char* name, MXMovieValue& out)
{
    Record("GetMember", path, name);
    auto it = m_Members.find(RootPath(path) + ":" + (name ? name : ""));
    if (it == m_Members.end())
        return false;
    out = it->second;
    return true;
}

bool MXMovieRecorder::SetMember(const char* path, const char* name, const MXMovieValue& value)
{
    Record("SetMember", path, name, {value});
    if (!Exists(path))
        return false;
    m_Members[RootPath(path) + ":" + (name ? name : "")] = value;
    return true;
}

bool MXMovieRecorder::AttachSymbol(const char* path, const char* symbol, const char* instanceName)
{
    Record("AttachSymbol", path, symbol, {MXMovieValue::String(instanceName ? instanceName : "")});
    if (!Exists(path) || !instanceName)
        return false;
    const std::string child = RootPath(path) == "_root" ? instanceName : RootPath(path) + "." + instanceName;
    return m_Objects.insert(child).second;
}

bool MXMovieRecorder::RemoveObject(const char* path)
{
    Record("RemoveObject", path, nullptr);
    return m_Objects.erase(RootPath(path)) != 0;
}

bool MXMovieRecorder::GotoFrame(const char* path, uint32_t frame, bool play)
{
    Record("GotoFrame", path, nullptr, {MXMovieValue::UInt(frame), MXMovieValue::Bool(play)});
    return Exists(path);
}

bool MXMovieRecorder::GotoLabel(const char* path, const char* label, bool play)
{
    Record("GotoLabel", path, label, {MXMovieValue::Bool(play)});
    return Exists(path);
}

bool MXMovieRecorder::GetDisplayInfo(const char* path, tMovieDisplayInfo& info)
{
    Record("GetDisplayInfo", path, nullptr);
    if (!Exists(path))
        return false;
    info = m_Infos[RootPath(path)];
    info.m_ulMask = 0xF;
    return true;
}

bool MXMovieRecorder::SetDisplayInfo(const char* path, const tMovieDisplayInfo& info)
{
    Record("SetDisplayInfo", path, nullptr,
           {MXMovieValue::UInt(info.m_ulMask), MXMovieValue::Bool(info.m_bVisible),
            MXMovieValue::Number(info.m_dX), MXMovieValue::Number(info.m_dY),
            MXMovieValue::Number(info.m_dRotation)});
    if (!Exists(path))
        return false;
    tMovieDisplayInfo& stored = m_Infos[RootPath(path)];
    if (info.m_ulMask & tMovieDisplayInfo::MASK_VISIBLE)
        stored.m_bVisible = info.m_bVisible;
    if (info.m_ulMask & tMovieDisplayInfo::MASK_X)
        stored.m_dX = info.m_dX;
    if (info.m_ulMask & tMovieDisplayInfo::MASK_Y)
        stored.m_dY = info.m_dY;
    if (info.m_ulMask & tMovieDisplayInfo::MASK_ROTATION)
        stored.m_dRotation = info.m_dRotation;
    return true;
}

bool MXMovieRecorder::SetText(const char* path, const char* utf8, bool html)
{
    Record(html ? "SetHtmlText" : "SetText", path, utf8);
    if (!Exists(path) || !utf8)
        return false;
    m_Texts[RootPath(path)] = html ? utf8 : MXMovieEscapeHtml(utf8);
    return true;
}

bool MXMovieRecorder::GetText(const char* path, bool html, std::string& out)
{
    Record(html ? "GetHtmlText" : "GetText", path, nullptr);
    if (!Exists(path))
        return false;
    out = m_Texts[RootPath(path)];
    return true;
}

void MXMovieRecorder::GetStageSize(float& width, float& height) const
{
    width = m_fStageWidth;
    height = m_fStageHeight;
}

void MXMovieRecorder::SetBackgroundAlpha(float alpha)
{
    Record("SetBackgroundAlpha", nullptr, nullptr, {MXMovieValue::Number(alpha)});
}

void MXMovieRecorder::HandleKey(uint32_t keyCode, bool down)
{
    Record(down ? "KeyDown" : "KeyUp", nullptr, nullptr, {MXMovieValue::UInt(keyCode)});
}

void MXMovieRecorder::HandleMouseMove(float x, float y)
{
    Record("MouseMove", nullptr, nullptr, {MXMovieValue::Number(x), MXMovieValue::Number(y)});
}

void MXMovieRecorder::HandleMouseButton(uint32_t button, bool down, float x, float y)
{
    Record(down ? "MouseDown" : "MouseUp", nullptr, nullptr,
           {MXMovieValue::UInt(button), MXMovieValue::Number(x), MXMovieValue::Number(y)});
}

void MXMovieRecorder::HandleMouseWheel(int32_t delta, float x, float y)
{
    Record("MouseWheel", nullptr, nullptr,
           {MXMovieValue::Int(delta), MXMovieValue::Number(x), MXMovieValue::Number(y)});
}
