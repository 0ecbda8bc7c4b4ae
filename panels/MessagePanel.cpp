/*
 * Runs a child panel that shows up to three lines of Shift-JIS text over a copy of message.bmp. A
 * text message copies the text into a fixed 256-byte buffer, cut on a character boundary, and then
 * redraws the panel; a layout message only redraws. Each draw restores the working picture from
 * the untouched file picture, wraps the text with BreakMessageLines and paints the lines.
 * GetMessagePanelText reads the stored text back through the shell's window registry.
 */
#include <cstring>
#include <memory>

#include "framework/Dib.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/PanelClasses.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWindows.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "shell/MessageTypes.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

constexpr const char* kMessageClass = "MessageWindow";
constexpr const char* kMessagePicture = "message.bmp";
// Width of a message line in bytes: a single-byte character takes one and a double-byte character
// two.
constexpr int kLineBytes = 30;
constexpr size_t kTextBuffer = 256;

// The panel's window: the picture it paints from (and the picture it keeps to draw it again) and
// the last text it was sent.
class MessagePanel final : public PicturePanel<MessagePanel> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kMessageClass, ui::WS_CHILD);
    static constexpr int kCloseCommand = IDM_MESSAGE_PANEL;
    using Messages = ui::Handles<msg::LayoutPanels, msg::MessagePanelText>;
    using PicturePanel::PicturePanel;

    void On(msg::LayoutPanels) { Draw(); }
    // A null text clears the panel, because the buffer is emptied before the copy.
    void On(msg::MessagePanelText, const char* text) {
        text_[0] = 0;
        if (text != nullptr) {
            // A longer text is cut on a character boundary so the buffer always holds a whole
            // string.
            const std::string_view view(text, strnlen(text, kTextBuffer));
            // At most 255 bytes are kept, which leaves room for the terminating zero.
            const size_t n = core::SjisCutLength(view, kTextBuffer - 1);
            std::memcpy(text_, text, n);
            text_[n] = 0;
        }
        Draw();
    }

    const char* Text() const { return text_; }

  private:
    bool OnCreate() override {
        // A copy of the file's picture is drawn on, so RestorePicture can always bring back the
        // clean original before each draw.
        picture_ = pictures_.Get(kMessagePicture)->Duplicate();
        text_[0] = 0;
        SizePanelToClient(Handle(), picture_->GetWidth(), picture_->GetHeight());
        Draw();
        return true;
    }
    void Draw() {
        fw::Dib* dib = picture_.get();
        RestorePicture(dib, pictures_.Get(kMessagePicture));
        const auto lines = BreakMessageLines(text_);
        // The three lines are painted at x 8 and y 6, 24 and 42, 18 pixels apart, in 12-point
        // white text.
        for (int i = 0; i < 3; ++i)
            PanelTextSjis(Handle(), dib, 8, 6 + 18 * i, lines[size_t(i)].c_str(), 12, kWhite);
        InvalidateAndUpdate(Handle());
    }

    fw::DibFiles pictures_;
    char text_[kTextBuffer] = {};
};

}  // namespace

// Wraps at 30 bytes per line. A double-byte character needs column + 1 < 30, so with 29 bytes
// already on a line it moves to the next one; a line ends once it reaches 30 bytes. Text after the
// third line is dropped. A lead byte followed by the terminator is copied as a single byte, so the
// scan never reads past the end.
std::array<std::string, 3> BreakMessageLines(const char* sjis) {
    std::array<std::string, 3> lines;
    if (sjis == nullptr) return lines;
    int line = 0, column = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(sjis);
    while (*p != 0 && line < 3) {
        if (core::IsSjisLeadByte(*p) && p[1] != 0) {
            if (column + 1 < kLineBytes) {
                lines[size_t(line)].append(reinterpret_cast<const char*>(p), 2);
                p += 2;
                column += 2;
                if (column > kLineBytes - 2) {
                    ++line;
                    column = 0;
                }
            } else {
                // The pair does not fit: close the line and try it on the next.
                ++line;
                column = 0;
            }
        } else {
            lines[size_t(line)].push_back(char(*p));
            ++p;
            ++column;
            if (column > kLineBytes - 1) {
                ++line;
                column = 0;
            }
        }
    }
    return lines;
}

bool RegisterMessageClass() {
    return MessagePanel::Register();
}

ui::Hwnd CreateMessageWindow(void* instance, ui::Hwnd parent, intptr_t menu, uint32_t style) {
    (void)instance;
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    return CreatePanel<MessagePanel>(*world, "メッセージウィンドウ", parent, menu, style);
}

}  // namespace zv::panels

namespace zv::panels {
// Returns an empty string when no message panel is registered.
const char* GetMessagePanelText() {
    const auto* panel = MessagePanel::Of(shell::GetWindowOfKind(shell::WindowKind::MessageWnd));
    return panel ? panel->Text() : "";
}
}  // namespace zv::panels
