#pragma once

// Drag and drop between the organisation windows: one drag at a time, carried by the windows
// themselves. The source begins a drag (a unit of the unit list, a member of the troop display,
// a troop or template of the lists); the capture owner (the organisation dialog) gets the mouse
// and, on the release, hands the point to the registered drop target under it, which ends the
// drag and acts. The trash box gives a discarded item back to its source.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/Cursor.h"
#include "platform/ui/WindowTypes.h"

namespace zv::organize {

struct OrganizeWorld;

// The source hears of a drop on the trash box by msg::OrganizeDiscard (the payload or null,
// valid only during the call).
constexpr int kDropTargetCount = 30;

// Drag types.
constexpr int kDragUnit = 1;    // value: UnitInfo index
constexpr int kDragMember = 2;  // value: formation slot of the troop display
constexpr int kDragTroop = 3;   // value: list row; payload: u16 force troop index

// The drag of the organisation windows (OrganizeWorld::drag): the registered drop targets, the
// capture owner, the drag under way and its payload, and the drag cursor, made once per window
// manager.
class DragState {
  public:
    int RegisterDropTarget(ui::Hwnd window);
    // Forgets the targets; the capture owner before the last SetDragOwner comes back.
    void ClearDropTargets();
    void SetDragOwner(ui::Hwnd window);
    ui::Hwnd FindDropTarget(int screenX, int screenY) const;
    int IsDragging() const { return dragging_; }
    void BeginDrag(ui::Hwnd source, int type, int value);
    int EndDrag(int* outValue);
    void SetDragPayload(const void* data, std::size_t length);
    void DeliverDragPayload();
    ui::Hwnd GetDragOwner() const { return owner_; }
    ui::Hwnd GetDragSource() const { return source_; }
    // Forgets everything: targets, owners, drag, payload and the cursor.
    void Reset();

  private:
    ui::Hcursor DragCursor();

    std::array<ui::Hwnd, kDropTargetCount> targets_{};
    int dragging_ = 0;
    int value_ = 0;
    ui::Hwnd owner_{};
    ui::Hwnd previousOwner_{};
    ui::Hwnd source_{};
    int type_ = 0;
    ui::Hcursor savedCursor_{};
    ui::Hcursor cursor_{};
    std::vector<std::uint8_t> payload_;
    bool hasPayload_ = false;
};

// The trash box: control 1151 of the organisation dialog.
inline constexpr const char* kTrashBoxClass = "TrashBoxWindow";
int RegisterTrashBoxWindow();
ui::Hwnd CreateTrashBoxWindow(OrganizeWorld& world, ui::Hwnd parent, int id, int x, int y,
                              int width, int height);

// Pictures of the organisation parts sheet "orgparts.bmp".
struct OrgPartRect {
    int x, y, width, height;
};
inline constexpr OrgPartRect kTrashBoxPicture{0, 0, 68, 80};
inline constexpr OrgPartRect kDragCursorPicture{72, 0, 32, 32};
inline constexpr OrgPartRect kNewEntryIcon{108, 0, 16, 16};
inline constexpr OrgPartRect kNewUnitIcon{108, 16, 16, 16};

}  // namespace zv::organize
