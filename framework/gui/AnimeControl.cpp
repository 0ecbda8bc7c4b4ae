/*
 * Runs an animated child control. CreateAnimeControl copies the caller's parameters into the
 * owner's block, creates the window and calls InitAnimeControl. InitAnimeControl loads the frame
 * strip, makes a work surface and a background surface that share its colour table, and fills the
 * background with the parent's pixels under the control. Each timer tick, DrawAnimeFrame rebuilds
 * the work surface from that background plus the current strip frame, shows it and advances the
 * frame. Paints copy the work surface, a click goes to the parent as a command, and destruction
 * stops the timer.
 */
#include "framework/gui/AnimeControl.h"

#include <algorithm>

#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"

namespace zv::fw {

namespace {

constexpr int kBackgroundKey = 0xF5;  // background pixels of this index are not copied
constexpr int kFrameKey = 0;          // the strip's transparent index

// Splits the strip evenly: a 640-pixel strip of 8 frames gives 80-pixel frames. A frame count of 0
// gives 0 rather than dividing by zero.
int FrameWidth(const AnimeControlParams& p) {
    return p.frameCount ? p.stripWidth / p.frameCount : 0;
}

// A control's window: it works on the block its creator owns.
class AnimeControl final : public ui::WindowBase<AnimeControl, AnimeControlBlock> {
  public:
    static constexpr ui::WindowDesc kDesc{
        .className = kAnimeControlClass,
        .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW,
        .windowExtraBytes = 4,
        .style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS};
    using WindowBase::WindowBase;

    AnimeControlBlock& Block() const { return Context(); }

  private:
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        PaintFromBitmap(canvas, dirty, Context().work.get());
    }
    void OnTimer(uintptr_t id) override {
        AnimeControlBlock& block = Context();
        // Only the timer CreateAnimeControl started, whose id is the control id, animates the
        // control.
        if (id != uintptr_t(block.params.controlId)) return;
        DrawAnimeFrame(Handle());
        // The frame just drawn is the current one. The count wraps to 0 after the last, so with 8
        // frames the order runs 0 to 7, then 0 again.
        ++block.currentFrame;
        if (block.currentFrame >= block.params.frameCount) block.currentFrame = 0;
    }
    void OnLButtonDown(ui::Point /*at*/, uint32_t /*keys*/) override {
        const AnimeControlParams& p = Context().params;
        // The parent gets the control id in wParam and 0 in lParam.
        ui::SendMessage(p.parent, ui::WM_COMMAND, ui::WParam(p.controlId), 0);
    }
    void OnDestroy() override {
        const AnimeControlParams& p = Context().params;
        if (p.interval != 0) ui::KillTimer(Handle(), uintptr_t(p.controlId));
    }
};

AnimeControlBlock* BlockOf(ui::Hwnd window) {
    const AnimeControl* control = AnimeControl::Of(window);
    return control ? &control->Block() : nullptr;
}

}  // namespace

int RegisterAnimeControlClass(AnimeControlOwner* /*owner*/) {
    return AnimeControl::Register() ? 1 : 0;
}

ui::Hwnd CreateAnimeControl(AnimeControlOwner* owner, const AnimeControlParams& params) {
    if (!owner || !owner->block) return {};
    owner->window = {};
    if (!RegisterAnimeControlClass(owner)) return {};
    AnimeControlBlock* block = owner->block;
    block->params = params;
    // The name is forced to end inside its array, however the caller filled it, before the strip
    // is loaded from it.
    block->params.fileName[sizeof block->params.fileName - 1] = '\0';
    block->currentFrame = 0;
    const ui::Hwnd window = AnimeControl::Create(*block, params.parent, params.controlId, params.x,
                                                 params.y, params.width, params.height);
    if (!window) return {};
    owner->window = window;
    if (!InitAnimeControl(window)) return {};
    if (params.interval != 0) {
        // The timer starts only after the surfaces exist, so the first tick has something to draw.
        // An interval of 0 leaves the control still.
        ui::SetTimer(window, uintptr_t(params.controlId), params.interval);
    }
    return window;
}

int InitAnimeControl(ui::Hwnd window) {
    AnimeControlBlock* block = BlockOf(window);
    if (!block) return 0;
    const AnimeControlParams& p = block->params;
    block->strip = std::make_unique<Dib>(p.fileName);
    // The surfaces share the strip's colour table, so that frames copy index for index.
    const ui::RgbQuad* table = nullptr;
    // Only a strip with pixels and at least 256 colours lends its table, the one after the info
    // header. Otherwise the surfaces are made without one.
    if (block->strip->HasBits() && block->strip->GetColorCount() >= 256) {
        table = reinterpret_cast<const ui::RgbQuad*>(block->strip->GetBitmapInfo() + 40);
    }
    block->work = Dib::CreateBlank(window, p.width, p.height, table);
    block->background = Dib::CreateBlank(window, p.width, p.height, table);
    // What lies under the control: the parent's picture at the control's place.
    ui::Canvas* parentDc = ui::GetDC(p.parent);
    // p.x and p.y are the control's place in the parent's coordinates. When the parent's DC is not
    // available, the background is left as created.
    if (parentDc) {
        ui::Canvas bg = CanvasOnDib(block->background.get());
        bg.BitBlt(0, 0, p.width, p.height, *parentDc, p.x, p.y, ui::SRCCOPY);
        ui::ReleaseDC(p.parent, parentDc);
    }
    HvDIBitBltOpaque(block->work.get(), 0, 0, p.width, p.height, block->background.get(), 0, 0);
    return 1;
}

int DrawAnimeFrame(ui::Hwnd window) {
    AnimeControlBlock* block = BlockOf(window);
    if (!block || !block->work) return 0;
    const AnimeControlParams& p = block->params;
    // Each frame starts from the background, so nothing of the previous frame survives. Background
    // pixels of the key index are skipped in the copy.
    HvDIBitBlt(block->work.get(), 0, 0, p.width, p.height, block->background.get(), 0, 0,
               kBackgroundKey);
    const int fw = FrameWidth(p);
    HvDIBitBlt(block->work.get(), p.frameX, p.frameY, fw, p.frameHeight, block->strip.get(),
               block->currentFrame * fw, p.stripY, kFrameKey);
    if (ui::Canvas* dc = ui::GetDC(window)) {
        dc->BitBlt(0, 0, p.width, p.height, CanvasOnDib(block->work.get()), 0, 0, ui::SRCCOPY);
        ui::ReleaseDC(window, dc);
    }
    return 1;
}

ui::LResult AnimeControlProc(ui::Hwnd window, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return AnimeControl::Proc(window, msg, wp, lp);
}

}  // namespace zv::fw
