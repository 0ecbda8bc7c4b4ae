// The SDL2 backend, once, through SDL's offscreen video driver: events pushed into SDL's queue
// come out as window messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/OutOfMemory.h"
#include "platform/core/Sanitizers.h"
#include "platform/core/tests/MemoryShortage.h"
#if ZV_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/ui/Messages.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/SdlEvents.h"

namespace zv::ui {
namespace {

std::vector<Msg> gSeen;

LResult Proc(Hwnd h, uint32_t msg, WParam w, LParam l) {
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
        msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_CHAR || msg == WM_CLOSE) {
        gSeen.push_back({h, msg, w, l, 0, {}});
        if (msg == WM_CLOSE) return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

void Pump() {
    Msg m;
    while (PeekMessage(&m, {}, 0, 0, PM_REMOVE)) {
        TranslateMessage(m);
        DispatchMessage(m);
    }
}

using testing::PushButton;
using testing::PushKey;

// A backend on SDL's offscreen video driver.
std::unique_ptr<SdlBackend> OffscreenBackend(int width, int height, std::string* error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return SdlBackend::Create("test", width, height, error);
}

TEST(SdlBackend, PushedEventsBecomeMessagesThroughTheOffscreenDriver) {
#if ZV_ADDRESS_SANITIZER
    // The video driver's own libraries keep allocations past their unloading; they are not
    // this program's to free.
    __lsan::ScopedDisabler sdlKeepsItsOwn;
#endif
    std::string error;
    auto backend = OffscreenBackend(320, 240, &error);
    ASSERT_TRUE(backend) << error;
    WindowManager wm(std::move(backend));
    WindowClass wc;
    wc.name = "SdlTest";
    wc.proc = Proc;
    ASSERT_TRUE(RegisterClass(wc));
    const Hwnd w = CreateWindowEx(0, "SdlTest", "t", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, {}, 0,
                                  nullptr, nullptr);
    ASSERT_TRUE(IsWindow(w));
    wm.Flush();  // presents through the renderer
    Pump();
    gSeen.clear();

    PushButton(SDL_BUTTON_LEFT, 10, 20);
    PushButton(SDL_BUTTON_X1, 11, 21);  // side buttons are not clicks
    PushButton(SDL_BUTTON_X2, 12, 22);
    PushButton(SDL_BUTTON_RIGHT, 13, 23);
    PushKey(SDLK_LALT, true);
    Pump();
    EXPECT_NE(wm.GetKeyState(VK_MENU), 0);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    Pump();
    EXPECT_EQ(wm.GetKeyState(VK_MENU), 0);  // no Alt stuck after switching away
    PushKey(SDLK_a, true);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xE3\x81\x82");  // "あ"
    SDL_PushEvent(&text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Pump();
    Pump();  // the close request is posted while the first round runs

    std::vector<std::pair<uint32_t, WParam>> got;
    for (const Msg& m : gSeen)
        got.emplace_back(m.message, m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN
                                        ? static_cast<WParam>(m.lParam)
                                        : m.wParam);
    const std::vector<std::pair<uint32_t, WParam>> expected = {
        {WM_LBUTTONDOWN, static_cast<WParam>(MakeLParam(10, 20))},
        {WM_RBUTTONDOWN, static_cast<WParam>(MakeLParam(13, 23))},
        {WM_SYSKEYDOWN, VK_MENU},
        {WM_KEYDOWN, 'A'},  // a plain key: Alt was released with the focus
        {WM_CHAR, 0x82},
        {WM_CHAR, 0xA0},
        {WM_CLOSE, 0},
    };
    EXPECT_EQ(got, expected);
}

TEST(SdlBackend, ALargeWindowShowsTheDesktopScaledAndMapsTheMouseBack) {
#if ZV_ADDRESS_SANITIZER
    __lsan::ScopedDisabler sdlKeepsItsOwn;
#endif
    std::string error;
    auto backend = OffscreenBackend(1600, 1200, &error);
    ASSERT_TRUE(backend) << error;
    // 1600 x 1200 holds the 800 x 600 desktop twice over.
    EXPECT_EQ(backend->ScreenScale(), 2);
    EXPECT_EQ(backend->Screen().width, 800);
    EXPECT_EQ(backend->Screen().height, 600);
    BackendEvent e;
    while (backend->PollEvent(e)) {
    }
    PushButton(SDL_BUTTON_LEFT, 301, 201);
    ASSERT_TRUE(backend->PollEvent(e));
    EXPECT_EQ(e.kind, BackendEventKind::MouseDown);
    EXPECT_EQ(e.x, 150);
    EXPECT_EQ(e.y, 100);
    while (backend->PollEvent(e)) {
    }
    // The player's setting: one to one; the desktop grows and the layer hears of it.
    backend->SetScreenScale(1);
    EXPECT_EQ(backend->ScreenScale(), 1);
    ASSERT_TRUE(backend->PollEvent(e));
    EXPECT_EQ(e.kind, BackendEventKind::ScreenResized);
    EXPECT_EQ(backend->Screen().width, 1600);
    backend->Present({{0, 0, 10, 10}});
    // Focus and the pointer leaving the window come through as their own events.
    SDL_Event we{};
    we.type = SDL_WINDOWEVENT;
    we.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&we);
    we.window.event = SDL_WINDOWEVENT_LEAVE;
    SDL_PushEvent(&we);
    std::vector<BackendEventKind> kinds;
    while (backend->PollEvent(e)) kinds.push_back(e.kind);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), BackendEventKind::FocusGained), kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), BackendEventKind::MouseLeft), kinds.end());
}

// The window the backend made: the last one SDL knows of.
SDL_Window* BackendWindow() {
    SDL_Window* found = nullptr;
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) found = w;
    return found;
}

uint32_t WindowPixel(SDL_Surface* s, int x, int y) {
    Uint32 raw = 0;
    std::memcpy(
        &raw, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
        s->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// With the software renderer (no GPU here) a present copies the dirty rectangles, scaled, into
// the window's surface and leaves the rest of it as it was; the first present fills it all.
TEST(SdlBackend, TheSoftwareRendererGetsOnlyTheDirtyRectangles) {
#if ZV_ADDRESS_SANITIZER
    __lsan::ScopedDisabler sdlKeepsItsOwn;
#endif
    std::string error;
    auto backend = OffscreenBackend(1600, 1200, &error);
    ASSERT_TRUE(backend) << error;
    ASSERT_EQ(backend->ScreenScale(), 2);
    SDL_Renderer* renderer = SDL_GetRenderer(BackendWindow());
    SDL_RendererInfo info{};
    ASSERT_TRUE(renderer && SDL_GetRendererInfo(renderer, &info) == 0);
    ASSERT_TRUE(info.flags & SDL_RENDERER_SOFTWARE) << info.name;
    Surface32 screen = backend->Screen();
    auto paint = [&](const Rect& r, uint32_t colour) {
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(screen.Row(y) + r.left, screen.Row(y) + r.right, colour);
    };
    paint({0, 0, 800, 600}, 0x102030);
    backend->Present({{0, 0, 1, 1}});  // the first present sends the whole window
    SDL_Surface* window = SDL_GetWindowSurface(BackendWindow());
    ASSERT_TRUE(window);
    EXPECT_EQ(WindowPixel(window, 1599, 1199), 0x102030u);
    paint({10, 10, 20, 20}, 0xC0FFEE);
    paint({700, 500, 710, 510}, 0xABCDEF);  // drawn, but not in the dirty list
    backend->Present({{10, 10, 20, 20}});
    EXPECT_EQ(WindowPixel(window, 20, 20), 0xC0FFEEu);
    EXPECT_EQ(WindowPixel(window, 39, 39), 0xC0FFEEu);
    EXPECT_EQ(WindowPixel(window, 40, 40), 0x102030u);
    EXPECT_EQ(WindowPixel(window, 1400, 1000), 0x102030u) << "only the dirty rectangle is sent";
    backend->Present({{700, 500, 710, 510}});
    EXPECT_EQ(WindowPixel(window, 1400, 1000), 0xABCDEFu);
}

// SDL reports a refused allocation as whatever failed next ("Couldn't find matching render
// driver"): a screen that cannot be made for want of memory is running out of memory, not a
// display to go and look for.
TEST(OutOfMemoryExit, AScreenThatCannotBeMadeForWantOfMemoryEndsAsRunningOutOfMemory) {
    if (ZV_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's allocator ends the process itself";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            core::InstallOutOfMemoryExit("zvtest");
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            zv::testing::ExhaustMemory(256 * 1024);
            [&]() noexcept {
                std::string error;
                const bool made = bool(SdlBackend::Create("test", 1024, 768, &error));
                std::fprintf(stderr, "made=%d %s\n", int(made), error.c_str());
            }();
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(core::kExitOutOfMemory), "^zvtest: out of memory; the program ends");
}

// With memory to spare, a screen that cannot be made is what SDL says it is.
TEST(SdlBackend, AScreenThatCannotBeMadeWithMemoryToSpareSaysWhy) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    std::unique_ptr<SdlBackend> backend;
    EXPECT_NO_THROW(backend = SdlBackend::Create("test", 320, 240, &error));
    EXPECT_FALSE(backend);
    EXPECT_NE(error.find("SDL could not start"), std::string::npos) << error;
    if (before) {
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

}  // namespace
}  // namespace zv::ui
