/*
 * Implements the organisation windows' single drag. DragState keeps the registered drop targets,
 * the capture owner, the drag's type, value and payload, and a drag cursor it builds from the
 * parts sheet on first use. A source may call SetDragPayload, then calls BeginDrag, which swaps in
 * the drag cursor and gives the mouse capture to the owner. On the release the owner finds the
 * target under the point with FindDropTarget and forwards the button-up to it. The trash box
 * registers itself as a target when it is created, ends the drag on a release and, for member and
 * troop drags, returns the payload to the source through DeliverDragPayload.
 */
#include "organize/DragDrop.h"

#include <array>
#include <memory>
#include <vector>

#include "framework/Dib.h"
#include "framework/gui/WindowUtilities.h"
#include "organize/OrganizeWorld.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "shell/MessageTypes.h"

namespace zv::organize {

namespace {

// The trash box: a drop here gives the dragged member or troop back to its source as discarded.
class TrashBox final : public ui::WindowBase<TrashBox, OrganizeWorld> {
  public:
    static constexpr ui::WindowDesc kDesc{
        .className = kTrashBoxClass, .cursor = ui::IDC_ARROW, .windowExtraBytes = 4};
    using WindowBase::WindowBase;

  private:
    bool OnCreate() override;
    void OnPaint(ui::Canvas&, const ui::Rect&) override;
    void OnLButtonUp(ui::Point, std::uint32_t) override;

    std::unique_ptr<fw::Dib> picture_;
};

// The picture is built once, as a blank bitmap the size of the client area with the sheet's
// 256-entry palette, and the trash box cell is copied to its top-left corner. Without the sheet
// the bitmap stays blank and its palette stays all zero.
bool TrashBox::OnCreate() {
    fw::Dib sheet("orgparts.bmp");
    ui::Rect client{};
    ui::GetClientRect(Handle(), &client);
    std::vector<ui::RgbQuad> table(256);
    if (sheet.HasBits()) sheet.GetColorEntries(0, 256, table.data());
    picture_ = fw::Dib::CreateBlank(client.right, client.bottom, table.data());
    if (sheet.HasBits()) {
        const OrgPartRect r = kTrashBoxPicture;
        fw::HvDIBitBltOpaque(picture_.get(), 0, 0, r.width, r.height, &sheet, r.x, r.y);
    }
    // RegisterDropTarget returns 0 when all kDropTargetCount slots are taken, and the box is then
    // never found by FindDropTarget.
    Context().drag.RegisterDropTarget(Handle());
    return true;
}

void TrashBox::OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) {
    fw::PaintFromBitmap(canvas, dirty, picture_.get());
}

// Reached through the owner's forwarded button-up. A unit drag ends here with nothing delivered;
// member and troop drags go back to their source as discarded.
void TrashBox::OnLButtonUp(ui::Point, std::uint32_t) {
    DragState& drag = Context().drag;
    if (!drag.IsDragging()) return;
    int value = 0;
    const int type = drag.EndDrag(&value);
    if (type == kDragMember || type == kDragTroop) drag.DeliverDragPayload();
}

}  // namespace

// The cursor is cached in cursor_ after the first success. When the sheet is missing or the
// conversion fails, the standard arrow is returned uncached, so the next call tries again.
ui::Hcursor DragState::DragCursor() {
    if (cursor_) return cursor_;
    fw::Dib sheet("orgparts.bmp");
    if (!sheet.HasBits()) return ui::LoadCursor(nullptr, ui::IDC_ARROW);
    const OrgPartRect r = kDragCursorPicture;
    std::vector<ui::RgbQuad> table(256);
    sheet.GetColorEntries(0, 256, table.data());
    fw::Dib cell(r.width, r.height, table.data());
    fw::HvDIBitBltOpaque(&cell, 0, 0, r.width, r.height, &sheet, r.x, r.y);
    ui::CursorImage image;
    if (!ui::MakeCursorImageFromIndexed(cell.GetBitmapHandle(), 0, 2, 2, image)) {
        return ui::LoadCursor(nullptr, ui::IDC_ARROW);
    }
    cursor_ = ui::CreateCursor(image);
    return cursor_;
}

// The first empty slot wins. Returns 1 on success and 0 when every slot is used; the same window
// registered twice takes two slots.
int DragState::RegisterDropTarget(ui::Hwnd window) {
    for (ui::Hwnd& slot : targets_) {
        if (!slot) {
            slot = window;
            return 1;
        }
    }
    return 0;
}

void DragState::ClearDropTargets() {
    targets_.fill({});
    owner_ = previousOwner_;
}

// Only one level of history is kept, so after two calls in a row ClearDropTargets restores the
// second owner, not the first.
void DragState::SetDragOwner(ui::Hwnd window) {
    previousOwner_ = owner_;
    owner_ = window;
}

// Screen coordinates are tested against window rectangles in registration order, so where windows
// overlap the earliest registered one wins. Slots of destroyed windows are skipped but keep their
// place.
ui::Hwnd DragState::FindDropTarget(int x, int y) const {
    for (ui::Hwnd t : targets_) {
        if (!t || !ui::IsWindow(t)) continue;
        ui::Rect r{};
        ui::GetWindowRect(t, &r);
        // Strictly inside: a release on the border is no drop.
        if (r.left < x && x < r.right && r.top < y && y < r.bottom) return t;
    }
    return {};
}

// A type outside kDragUnit..kDragTroop is ignored and no state changes. The capture goes to the
// owner rather than to the source, so a release anywhere still reaches the owner.
void DragState::BeginDrag(ui::Hwnd source, int type, int value) {
    if (type < kDragUnit || type > kDragTroop) return;
    value_ = value;
    type_ = type;
    source_ = source;
    savedCursor_ = ui::SetCursor(DragCursor());
    if (owner_ && ui::IsWindow(owner_)) ui::SetCapture(owner_);
    dragging_ = 1;
}

// The saved cursor comes back, or the arrow when none was saved, and the capture is released. With
// a null outValue the drag still ends but 0 is returned; OrganizeDialog::OnLButtonUp relies on
// this to end whatever is left after forwarding.
int DragState::EndDrag(int* outValue) {
    if (!dragging_) return 0;
    ui::SetCursor(savedCursor_ ? savedCursor_ : ui::LoadCursor(nullptr, ui::IDC_ARROW));
    ui::ReleaseCapture();
    dragging_ = 0;
    if (!outValue) return 0;
    *outValue = value_;
    return type_;
}

void DragState::SetDragPayload(const void* data, std::size_t length) {
    // A payload whose drag ended without a delivery is dropped here.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Any earlier payload is replaced; a length of 0 leaves an empty payload that still counts as
    // present.
    payload_.assign(bytes, bytes + length);
    hasPayload_ = true;
}

void DragState::DeliverDragPayload() {
    // The message may begin another drag: hand over a copy and forget ours first.
    const bool hadPayload = hasPayload_;
    std::vector<std::uint8_t> payload = std::move(payload_);
    payload_.clear();
    hasPayload_ = false;
    // The payload is cleared even when the source window is gone, so it can never be delivered
    // twice.
    if (!source_ || !ui::IsWindow(source_)) return;
    msg::OrganizeDiscard::Send(source_,
                               hadPayload ? static_cast<const void*>(payload.data()) : nullptr);
}

void DragState::Reset() {
    // The capture is released only if the owner still holds it, so another window's capture is
    // left alone.
    if (dragging_ && ui::GetCapture() == owner_) ui::ReleaseCapture();
    // The cursor belongs to the window manager it was made with.
    *this = DragState{};
}

int RegisterTrashBoxWindow() {
    return TrashBox::Register() ? 1 : 0;
}

ui::Hwnd CreateTrashBoxWindow(OrganizeWorld& world, ui::Hwnd parent, int id, int x, int y,
                              int width, int height) {
    return TrashBox::Create(world, parent, id, x, y, width, height);
}

}  // namespace zv::organize
