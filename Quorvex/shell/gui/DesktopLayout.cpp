// Desktop save and restore over the window manager's open-window table.
#include "Quorvex/shell/gui/DesktopLayout.h"

#include <QMdiSubWindow>
#include <QString>
#include <QWidget>

#include "Quorvex/shell/gui/CommonFrame.h"
#include "Quorvex/shell/desktop/DataFilePaths.h"
#include "Quorvex/shell/gui/MainFrameSettings.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/desktop/SettingsFileAccess.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "platform/ui/MessageBoxes.h"

namespace fs = std::filesystem;

namespace {

// The settings library's errors as the program's message boxes: no owner, empty caption, OK.
class ProgramMessageBox final : public tarnwick::MessageBoxSink {
public:
    void ShowMessageBox(std::u16string_view text, std::u16string_view caption) override {
        // The views carry a length and need not end in a null character, so the sizes are passed
        // along.
        platform::ui::messageBoxes().show(nullptr, QString::fromUtf16(text.data(), qsizetype(text.size())),
                                          QString::fromUtf16(caption.data(), qsizetype(caption.size())),
                                          platform::ui::MB_OK);
    }
};

ProgramMessageBox g_messageBox;

// Hands the file's items to the main frame and to newly opened windows.
class WindowRestorer final : public IDesktopRestorer {
public:
    // Both references are borrowed; the restorer lives only for the duration of one LoadDesktop
    // call.
    WindowRestorer(CWindowManager &windows, const CDesktopLayout::Hooks &hooks) : m_windows(windows), m_hooks(hooks) {}

    void RestoreGlobalSettings(const uint8_t *blob, size_t size) override {
        // Each hook may be empty, and calling an empty std::function would throw. A missing
        // account hook counts as no account control.
        if (m_hooks.restoreGlobalSettings)
            m_hooks.restoreGlobalSettings(blob, size);
    }
    bool HasAccountControl() const override { return m_hooks.hasAccountControl && m_hooks.hasAccountControl(); }
    void RestoreWindow(uint32_t type, const CTagValueStore &state) override {
        QMdiSubWindow *frame = m_windows.OpenWindowByType(type);
        auto *common = dynamic_cast<ICommonFrame *>(frame);
        // The state goes only to a frame that reports the requested type, so a blob never reaches
        // another kind of window. A null frame also ends here, as the cast of null gives null.
        if (common && static_cast<uint32_t>(common->GetWindowType()) == type)
            common->LoadWindowState(state);
    }

private:
    CWindowManager &m_windows;
    const CDesktopLayout::Hooks &m_hooks;
};

} // namespace

CDesktopLayout::CDesktopLayout(CWindowManager &windows, Hooks hooks, QObject *parent)
    : QObject(parent), m_windows(windows), m_hooks(std::move(hooks)) {
    // The window manager holds this pointer until the destructor clears it, so the manager must
    // outlive the layout.
    m_windows.SetDesktopFiles(this);
}

CDesktopLayout::~CDesktopLayout() {
    m_windows.SetDesktopFiles(nullptr);
}

fs::path CDesktopLayout::DefaultDesktopFile() {
    return GetUserDataFilePath(kDesktopFileName);
}

std::vector<DesktopWindowState> CDesktopLayout::CollectWindowStates() const {
    std::vector<DesktopWindowState> windows;
    for (uint32_t n = 0; n < m_windows.OpenWindowCount(); ++n) {
        const tagOPENWINDOW &entry = m_windows.OpenWindow(n);
        auto *common = dynamic_cast<ICommonFrame *>(entry.frame);
        // Frames without the common interface have no state to ask for, and types the desktop file
        // does not keep are passed over.
        if (!common || !IsDesktopWindowType(entry.type))
            continue;
        CTagValueStore store;
        common->SaveWindowState(store);
        // The bytes are copied into the result because the store ends with this loop turn.
        // WriteBlob runs before WriteSize is read, and a window whose store yields no blob is left
        // out.
        const uint8_t *blob = store.WriteBlob();
        if (blob)
            windows.push_back({entry.type, std::vector<uint8_t>(blob, blob + store.WriteSize())});
    }
    return windows;
}

int CDesktopLayout::SaveDesktop(const fs::path &path, int *error) {
    // A given path is used as it stands; only an empty one is replaced by the default.
    const fs::path target = path.empty() ? DefaultDesktopFile() : path;
    const std::vector<uint8_t> settings =
        m_hooks.saveGlobalSettings ? m_hooks.saveGlobalSettings() : std::vector<uint8_t>();
    // The work file is always the one in the user data folder, even when the target lies
    // elsewhere.
    return WriteDesktopFile(target, GetUserDataFilePath(kDesktopWorkFileName), settings, CollectWindowStates(), error);
}

int CDesktopLayout::LoadDesktop(const fs::path &path) {
    // Naming the default file explicitly must act like an empty path, so both go through the
    // lookup by file name. Any other path is read directly, with no second place to try.
    const fs::path source = path.empty() || path == DefaultDesktopFile() ? ResolveDataFilePath(kDesktopFileName) : path;
    WindowRestorer restorer(m_windows, m_hooks);
    // The result tells only whether the file was opened, not whether each window in it came back.
    return ReadDesktopFile(source, restorer).opened ? 1 : 0;
}

CDesktopLayout *AttachDesktopLayout(QWidget &mainFrame, CQuorvexApp &app) {
    // The sink is a static object, so the pointer handed over stays valid after this function
    // returns.
    desktop::SetSettingsMessageBoxSink(&g_messageBox);
    CDesktopLayout::Hooks hooks;
    // The hooks capture the frame and the application by reference, so both must exist whenever a
    // save or load runs.
    hooks.saveGlobalSettings = [&mainFrame, &app] { return SaveMainFrameSettings(mainFrame, DisplaySettingsOf(app)); };
    hooks.restoreGlobalSettings = [&mainFrame, &app](const uint8_t *blob, size_t size) {
        RestoreMainFrameSettings(mainFrame, DisplaySettingsOf(app), blob, size);
    };
    hooks.hasAccountControl = [&app] { return app.m_store.HasAccountControl(); };
    // The frame owns the layout as its Qt parent and deletes it; the caller gets a pointer to use,
    // not to own.
    return new CDesktopLayout(app.m_windowManager, std::move(hooks), &mainFrame);
}
