// The window manager's desktop save and load: collects the main frame's settings and every open
// window's state into the desktop file, and reopens the windows from it in their saved order.
// It lives as a child of the main frame and serves the window manager while the frame exists.
#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "Quorvex/shell/desktop/DesktopFile.h"
#include "Quorvex/shell/gui/WindowManager.h"

class CQuorvexApp;
class QWidget;

class CDesktopLayout : public QObject, public IDesktopFiles {
public:
    // What the layout asks of the main frame and the data store.
    struct Hooks {
        std::function<std::vector<uint8_t>()> saveGlobalSettings;
        std::function<void(const uint8_t *blob, size_t size)> restoreGlobalSettings;
        std::function<bool()> hasAccountControl;
    };

    // Serves `windows` until destroyed.
    CDesktopLayout(CWindowManager &windows, Hooks hooks, QObject *parent = nullptr);
    ~CDesktopLayout() override;

    // An empty path saves to "wndData.xml" in the user data folder; 1 when the file was replaced,
    // 0 with the system's reason in `error` (when given) otherwise.
    int SaveDesktop(const std::filesystem::path &path, int *error = nullptr) override;
    // An empty path (or the default file) reads the user data folder's file, else the program's.
    // 1 when the file was read.
    int LoadDesktop(const std::filesystem::path &path) override;
    std::filesystem::path DefaultDesktopFile() override;

    // The state blobs of the open windows that the desktop file keeps, oldest first.
    std::vector<DesktopWindowState> CollectWindowStates() const;

private:
    CWindowManager &m_windows;
    Hooks m_hooks;
};

// Makes the main frame's desktop layout (a child of the frame) over the application's window
// manager, settings and data store, and routes the settings library's message boxes to the
// program's boxes.
CDesktopLayout *AttachDesktopLayout(QWidget &mainFrame, CQuorvexApp &app);
