/*
 * Paints one row of an owner-drawn list view from its draw-item notice. The whole row is filled
 * white, then highlighted when selected while the dialog or the list has focus. Each column is
 * then drawn in turn from the list's own column format, image and text, until the column query
 * fails. The first column gets the item's image before its text, and a focused item gets a focus
 * rectangle last.
 */
#include "framework/gui/ListViewRows.h"

#include "framework/gui/GdiHelpers.h"
#include "platform/ui/Window.h"

namespace zv::fw {

namespace {

constexpr int kTextIndent = 6;
constexpr int kImageWidth = 16;
constexpr int kTextBuffer = 256;

ui::Rect SubItemRect(ui::Hwnd control, uint32_t item, int subItem, int part) {
    // The sub-item rectangle query reads its inputs from the rectangle itself: the part in left
    // and the column in top.
    ui::Rect r{part, subItem, 0, 0};
    ui::SendMessage(control, LVM_GETSUBITEMRECT, item, reinterpret_cast<ui::LParam>(&r));
    return r;
}

}  // namespace

void DrawOwnerDrawItem(ui::Hwnd dialog, int controlId, const DrawItemStruct* item, int textSize) {
    if (item == nullptr || item->ctlType != ODT_LISTVIEW) return;
    const ui::Hwnd control = ui::GetDlgItem(dialog, controlId);
    ui::Canvas* dc = ui::GetDC(control);
    if (dc == nullptr) return;

    ui::Rect client;
    ui::GetClientRect(control, &client);
    // The row spans the client width, not just the item's, so the area right of the last column is
    // painted too.
    const ui::Rect row{client.left, item->rcItem.top, client.right, item->rcItem.bottom};
    FillRectColorDC(dc, row.left, row.top, row.right, row.bottom, ui::Rgb(255, 255, 255));

    const uint32_t state = uint32_t(
        ui::SendMessage(control, LVM_GETITEMSTATE, item->itemId, LVIS_SELECTED | LVIS_FOCUSED));
    const ui::Hwnd focus = ui::GetFocus();
    const bool selected = (state & LVIS_SELECTED) != 0;
    const bool focused = focus && (focus == dialog || focus == control);
    // A disabled list takes no choice: its rows say so in grey.
    ui::ColorRef textColor =
        (item->itemState & ODS_DISABLED) ? ui::Rgb(128, 128, 128) : ui::Rgb(0, 0, 0);
    if (selected && focused) {
        // The highlight is inset by one pixel on every side, so the selected row keeps a white
        // border.
        dc->FillRect({row.left + 1, row.top + 1, row.right - 1, row.bottom - 1},
                     ui::Brush::SolidColor(kHighlightColor));
        textColor = kHighlightTextColor;
    }
    const auto* images = reinterpret_cast<const ImageList*>(
        ui::SendMessage(control, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));

    for (int column = 0;; ++column) {
        char heading[kTextBuffer] = {};
        LvColumn col;
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.pszText = heading;
        col.cchTextMax = kTextBuffer;
        col.iSubItem = column;
        if (!ui::SendMessage(control, LVM_GETCOLUMNA, ui::WParam(column),
                             reinterpret_cast<ui::LParam>(&col))) {
            break;  // past the last column
        }
        char itemText[kTextBuffer] = {};
        LvItem lv;
        lv.mask = LVIF_TEXT | LVIF_IMAGE;
        lv.iItem = int(item->itemId);
        lv.iSubItem = column;
        lv.pszText = itemText;
        lv.cchTextMax = kTextBuffer;
        ui::SendMessage(control, LVM_GETITEMA, 0, reinterpret_cast<ui::LParam>(&lv));

        ui::Rect rect = SubItemRect(control, item->itemId, column, LVIR_BOUNDS);
        // A column scrolled wholly out on the left has a negative right edge, and it is not drawn.
        if (rect.right < 0) continue;
        int indent = kTextIndent;
        if (column == 0) {
            const ui::Rect label = SubItemRect(control, item->itemId, 0, LVIR_LABEL);
            if (lv.iImage != -1) {
                // The image is drawn only when the label reaches past 16 pixels. The label already
                // starts after the image, so the text needs no indent.
                if (label.right > kImageWidth && images != nullptr) {
                    ImageList_Draw(images, lv.iImage, dc, rect.left, rect.top + 1,
                                   selected && focused ? ILD_SELECTED : ILD_NORMAL);
                    indent = 0;
                }
                rect = label;
            } else {
                rect = label;
                // Without an image, the text takes the image's place: a label starting at 20 moves
                // to 4, and the text then starts at 10.
                rect.left -= kImageWidth;
            }
        }
        uint32_t align = ui::DT_LEFT;
        if (col.fmt & LVCFMT_RIGHT) {
            align = ui::DT_RIGHT;
        } else if (col.fmt & LVCFMT_CENTER) {
            align = ui::DT_CENTER;
        }
        char cellText[kTextBuffer] = {};
        LvItem textQuery;
        textQuery.iSubItem = column;
        textQuery.pszText = cellText;
        textQuery.cchTextMax = kTextBuffer;
        // The text is fetched again into its own buffer, and its last byte is forced to end the
        // string, whatever the list returned.
        ui::SendMessage(control, LVM_GETITEMTEXTA, item->itemId,
                        reinterpret_cast<ui::LParam>(&textQuery));
        cellText[kTextBuffer - 1] = '\0';
        // A column the list's side cuts (scrolled partly out of sight) is drawn cut there, as
        // the list control's own rows are: the scroll bar brings the rest in.
        DrawTextPlain(dc, {rect.left + indent, rect.top, rect.right - kTextIndent, rect.bottom},
                      cellText, textSize, 1, textColor, align | ui::DT_END_ELLIPSIS);
    }
    if (item->itemState & ODS_FOCUS) dc->DrawFocusRect(row);
    ui::ReleaseDC(control, dc);
}

}  // namespace zv::fw
