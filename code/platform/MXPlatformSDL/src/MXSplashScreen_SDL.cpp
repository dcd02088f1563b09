#include "PlatformSDL/MXSplashScreen_SDL.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "PlatformSDL/MXSDLEventDispatcher.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <future>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kTextAreaHeight = 40;
constexpr uint32_t kTextPixelSize = 16;
constexpr int64_t kMaxBitmapBytes = 64 << 20; // a splash bitmap larger than any screen is refused

std::string ToOSPath(const char* path)
{
    std::string out = path ? path : "";
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Code points of UTF-8 text; a broken sequence gives U+FFFD and resumes at the next byte.
std::vector<uint32_t> DecodeUTF8(const std::string& text)
{
    std::vector<uint32_t> points;
    for (std::size_t at = 0; at < text.size();)
    {
        const uint8_t lead = static_cast<uint8_t>(text[at]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        uint32_t point = length == 1   ? lead
                         : length == 2 ? lead & 0x1F
                         : length == 3 ? lead & 0x0F
                                       : lead & 0x07;
        bool valid = length > 0 && at + length <= text.size();
        for (int i = 1; valid && i < length; ++i)
        {
            const uint8_t next = static_cast<uint8_t>(text[at + i]);
            valid = (next & 0xC0) == 0x80;
            point = point << 6 | (next & 0x3F);
        }
        points.push_back(valid ? point : 0xFFFD);
        at += valid ? static_cast<std::size_t>(length) : 1;
    }
    return points;
}

// The file of the system's sans-serif face, looked up once. Through a configuration of its own, released
// again after the lookup: the process-wide one is never touched, so the lookup may run beside other
// fontconfig users (the interface's font library).
std::string FindSansSerifFont()
{
    static const std::string s_strFile = []
    {
        std::string file;
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config)
            return file;
        if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")))
        {
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(config, pattern, &result))
            {
                FcChar8* path = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                    file = reinterpret_cast<const char*>(path);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        FcConfigDestroy(config);
        return file;
    }();
    return s_strFile;
}

void PutGray(SDL_Surface* surface, int32_t x, int32_t y, uint8_t value)
{
    const SDL_PixelFormat* format = surface->format;
    const Uint32 mapped = SDL_MapRGB(format, value, value, value);
    uint8_t* pixel = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * format->BytesPerPixel;
    std::memcpy(pixel, &mapped, format->BytesPerPixel);
}
} // namespace

// The system's sans-serif face at a fixed pixel size; empty when fontconfig or FreeType finds none. The
// lookup parses every fontconfig file, so it runs on its own thread from construction: the window shows and
// start-up goes on meanwhile, and the first line of text waits for it.
class MXSplashScreenPCWindow::tTextRenderer
{
    struct tFace
    {
        FT_Library m_pLibrary = nullptr;
        FT_Face m_pFace = nullptr;
    };
    // A rendered glyph: the progress lines share most of their letters, and hinting one costs more than
    // drawing it.
    struct tGlyph
    {
        int32_t m_iLeft = 0, m_iTop = 0, m_iAdvance = 0, m_iWidth = 0, m_iRows = 0;
        std::vector<uint8_t> m_aCoverage; // m_iRows rows of m_iWidth
    };

public:
    tTextRenderer() : m_Opening(std::async(std::launch::async | std::launch::deferred, &OpenFace)) {}
    ~tTextRenderer()
    {
        Wait();
        if (m_Face.m_pFace)
            FT_Done_Face(m_Face.m_pFace);
        if (m_Face.m_pLibrary)
            FT_Done_FreeType(m_Face.m_pLibrary);
    }
    tTextRenderer(const tTextRenderer&) = delete;
    tTextRenderer& operator=(const tTextRenderer&) = delete;

    // One line centred at the top of the box: white glyphs on a black band as wide as the text.
    void Draw(SDL_Surface* surface, const SDL_Rect& box, const std::string& text)
    {
        if (text.empty())
            return;
        Wait();
        const FT_Face face = m_Face.m_pFace;
        if (!face)
            return;
        std::vector<const tGlyph*> glyphs;
        int32_t width = 0;
        for (uint32_t point : DecodeUTF8(text))
            if (const tGlyph* glyph = FindGlyph(face, point))
            {
                glyphs.push_back(glyph);
                width += glyph->m_iAdvance;
            }
        const int32_t lineHeight = static_cast<int32_t>(face->size->metrics.height >> 6);
        const int32_t ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
        const int32_t left = box.x + (box.w - width) / 2;

        SDL_Rect band = {left, box.y, width, lineHeight};
        SDL_Rect clipped;
        if (SDL_IntersectRect(&band, &box, &clipped))
            SDL_FillRect(surface, &clipped, SDL_MapRGB(surface->format, 0, 0, 0));

        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        int32_t pen = left;
        for (const tGlyph* glyph : glyphs)
        {
            for (int32_t row = 0; row < glyph->m_iRows; ++row)
                for (int32_t column = 0; column < glyph->m_iWidth; ++column)
                {
                    const uint8_t coverage =
                        glyph->m_aCoverage[static_cast<size_t>(row * glyph->m_iWidth + column)];
                    const int32_t x = pen + glyph->m_iLeft + column;
                    const int32_t y = box.y + ascender - glyph->m_iTop + row;
                    if (coverage && x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h &&
                        x < surface->w && y < surface->h && x >= 0 && y >= 0)
                        PutGray(surface, x, y, coverage);
                }
            pen += glyph->m_iAdvance;
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
    }

private:
    // On the lookup's thread: the library is its own until the face is handed over.
    static tFace OpenFace()
    {
        tFace face;
        if (FT_Init_FreeType(&face.m_pLibrary) != 0)
            return tFace();
        const std::string file = FindSansSerifFont();
        if (!file.empty() && FT_New_Face(face.m_pLibrary, file.c_str(), 0, &face.m_pFace) != 0)
            face.m_pFace = nullptr;
        if (face.m_pFace && FT_Set_Pixel_Sizes(face.m_pFace, 0, kTextPixelSize) != 0)
        {
            FT_Done_Face(face.m_pFace);
            face.m_pFace = nullptr;
        }
        return face;
    }

    void Wait()
    {
        if (m_Opening.valid())
            m_Face = m_Opening.get();
    }

    // Null for a character the face cannot render; that answer is kept too.
    const tGlyph* FindGlyph(FT_Face face, uint32_t point)
    {
        const auto [at, added] = m_Glyphs.try_emplace(point);
        if (added)
        {
            if (FT_Load_Char(face, point, FT_LOAD_RENDER) == 0)
            {
                const FT_GlyphSlot slot = face->glyph;
                const FT_Bitmap& bitmap = slot->bitmap;
                tGlyph glyph;
                glyph.m_iLeft = slot->bitmap_left;
                glyph.m_iTop = slot->bitmap_top;
                glyph.m_iAdvance = static_cast<int32_t>(slot->advance.x >> 6);
                glyph.m_iWidth = static_cast<int32_t>(bitmap.width);
                glyph.m_iRows = static_cast<int32_t>(bitmap.rows);
                glyph.m_aCoverage.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
                for (uint32_t row = 0; row < bitmap.rows; ++row)
                    std::memcpy(glyph.m_aCoverage.data() + static_cast<size_t>(row) * bitmap.width,
                                bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, bitmap.width);
                at->second = std::move(glyph);
            }
        }
        return at->second ? &*at->second : nullptr;
    }

    std::future<tFace> m_Opening;
    tFace m_Face;
    std::unordered_map<uint32_t, std::optional<tGlyph>> m_Glyphs;
};

namespace
{
// Through the file system where there is one, so that a path relative to the data folders also finds a
// member of the mounted packs; else from the disk.
SDL_Surface* LoadBitmap(const char* path)
{
    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    if (!files || !path || !*path)
        return SDL_LoadBMP(ToOSPath(path).c_str());
    MXRefPtr<MXIOStream> stream = files->OpenFile(path, MXFileSystemInterface::FLAG_ALL);
    const int64_t size = stream ? stream->GetSize() : -1;
    if (size <= 0 || size > kMaxBitmapBytes)
    {
        SDL_SetError("no such file");
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (stream->Read(bytes.data(), bytes.size()) != size)
    {
        SDL_SetError("the file could not be read");
        return nullptr;
    }
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

MXSplashScreen* CreateWindowSplash(const char* bitmapPath, const char* iconPath)
{
    return new MXSplashScreenPCWindow(bitmapPath, iconPath);
}
// The resource system makes its window splash through this once the layer is linked in.
const bool s_bFactoryInstalled = (MXSetWindowSplashFactory(&CreateWindowSplash), true);
} // namespace

MXSplashScreenPCWindow::MXSplashScreenPCWindow(const char* bitmapPath, const char* iconPath)
{
    MXSDLEventDispatcher::Get().Initialize();
    if (MXSDLEventDispatcher::Get().IsVideoAvailable())
    {
        m_pBitmap = LoadBitmap(bitmapPath);
        if (m_pBitmap)
        {
            m_iBitmapWidth = m_pBitmap->w;
            m_iBitmapHeight = m_pBitmap->h;
        }
        else
        {
            // The window still shows, at its default size, with the text only.
            // Named as the user finds it on disk, not in the engine's '\' form.
            MXWarning("Splash bitmap '%s' could not be loaded: %s", ToOSPath(bitmapPath).c_str(),
                      SDL_GetError());
        }
        m_pText = std::make_unique<tTextRenderer>();
    }
    // SDL reads no icon files; a borderless splash shows none anyway.
    m_strIconPath = iconPath ? iconPath : "";
    Hide();
    CreateSplashWindow();
}

MXSplashScreenPCWindow::~MXSplashScreenPCWindow()
{
    Hide();
    if (m_pBitmap)
        SDL_FreeSurface(m_pBitmap);
}

void MXSplashScreenPCWindow::GetCentredPosition(const SDL_Rect& area, int32_t width, int32_t height,
                                                int32_t& x, int32_t& y)
{
    x = area.x + std::max(0, (area.w - width) / 2);
    y = area.y + std::max(0, (area.h - height) / 2);
}

bool MXSplashScreenPCWindow::CreateSplashWindow()
{
    if (!MXSDLEventDispatcher::Get().IsVideoAvailable())
        return false;
    SDL_Rect area = {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0)
        SDL_GetDisplayBounds(0, &area);
    int32_t x = 0, y = 0;
    GetCentredPosition(area, m_iBitmapWidth, m_iBitmapHeight, x, y);
    // A bitmap and a line of text need no GPU: the driver's own framebuffer keeps the GL stack unloaded.
    // The hint counts when the window's surface is made (the first paint); other windows keep theirs.
    const char* previous = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    const std::string kept = previous ? previous : "";
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_pWindow = SDL_CreateWindow(m_strClassName.c_str(), x, y, m_iBitmapWidth, m_iBitmapHeight,
                                 SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN | SDL_WINDOW_SKIP_TASKBAR);
    if (m_pWindow)
        Paint();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, previous ? kept.c_str() : nullptr);
    MXGetErrorGlobals()->m_pSplashWindow = m_pWindow;
    return m_pWindow != nullptr;
}

bool MXSplashScreenPCWindow::Show()
{
    Hide();
    return CreateSplashWindow();
}

bool MXSplashScreenPCWindow::Hide()
{
    if (!m_pWindow)
        return false;
    // The fatal-error path must never see a destroyed window.
    if (MXGetErrorGlobals()->m_pSplashWindow == m_pWindow)
        MXGetErrorGlobals()->m_pSplashWindow = nullptr;
    SDL_DestroyWindow(m_pWindow);
    m_pWindow = nullptr;
    return true;
}

void MXSplashScreenPCWindow::Paint()
{
    SDL_Surface* surface = m_pWindow ? SDL_GetWindowSurface(m_pWindow) : nullptr;
    if (!surface)
        return;
    if (m_pBitmap)
    {
        SDL_Rect at = {0, 0, m_iBitmapWidth, m_iBitmapHeight};
        SDL_BlitSurface(m_pBitmap, nullptr, surface, &at);
    }
    if (m_pText)
    {
        const SDL_Rect box = {0, m_iBitmapHeight - kTextAreaHeight, m_iBitmapWidth, kTextAreaHeight};
        m_pText->Draw(surface, box, m_strProgressText);
    }
    SDL_UpdateWindowSurface(m_pWindow);
}

void MXSplashScreenPCWindow::SetProgressText(const char* text)
{
    const std::string previous = std::exchange(m_strProgressText, text ? text : "");
    if (!m_pWindow)
        return;
    // Waits report their count again and again while it stands still: the window already shows it.
    const bool changed = m_strProgressText != previous;
    if (changed)
        Paint();
    // Take only the splash window's events off the queue; the main window's stay for its own pump.
    SDL_PumpEvents();
    struct tFilter
    {
        Uint32 m_ulWindowId;
        bool m_bExposed;
    } filter = {SDL_GetWindowID(m_pWindow), false};
    SDL_FilterEvents(
        [](void* data, SDL_Event* event) -> int
        {
            auto* state = static_cast<tFilter*>(data);
            Uint32 windowId = 0;
            switch (event->type)
            {
            case SDL_WINDOWEVENT:
                windowId = event->window.windowID;
                if (windowId == state->m_ulWindowId && event->window.event == SDL_WINDOWEVENT_EXPOSED)
                    state->m_bExposed = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                windowId = event->key.windowID;
                break;
            case SDL_MOUSEMOTION:
                windowId = event->motion.windowID;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                windowId = event->button.windowID;
                break;
            case SDL_MOUSEWHEEL:
                windowId = event->wheel.windowID;
                break;
            default:
                return 1;
            }
            return windowId == state->m_ulWindowId ? 0 : 1;
        },
        &filter);
    if (filter.m_bExposed)
        Paint();
}
