/*
 * Finds the organisation world through the installed program services and routes the module's
 * message boxes through it. A hook set on that world answers the boxes with the texts still in
 * UTF-8; otherwise the platform box shows them converted to Shift-JIS.
 */
#include "organize/OrganizeWorld.h"

#include "platform/core/Sjis.h"
#include "platform/ui/MessageBox.h"
#include "shell/ProgramServices.h"

namespace zv::organize {

OrganizeWorld* CurrentOrganizeWorld() {
    const shell::ProgramServices* services = shell::CurrentServices();
    return services != nullptr ? services->organize : nullptr;
}

void SetOrganizeMessageBoxHook(OrganizeMessageBoxHook hook) {
    // With no installed world the hook is dropped, so a test must install its world before setting
    // the hook.
    if (OrganizeWorld* world = CurrentOrganizeWorld()) world->messageBoxHook = std::move(hook);
}

int OrganizeMessageBox(ui::Hwnd owner, const std::string& text, const std::string& caption,
                       std::uint32_t type) {
    if (const OrganizeWorld* world = CurrentOrganizeWorld(); world && world->messageBoxHook) {
        return world->messageBoxHook(owner, text, caption, type);
    }
    return ui::MessageBox(owner, ToSjis(text), ToSjis(caption), type);
}

void Tell(ui::Hwnd dialog, const std::string& text) {
    OrganizeMessageBox(dialog, text, kOrganizeCaption, ui::MB_OK);
}

std::string ToSjis(const std::string& utf8) { return core::Utf8ToSjis(utf8); }
std::string ToUtf8(const std::string& sjis) { return core::SjisToUtf8(sjis); }

}  // namespace zv::organize
