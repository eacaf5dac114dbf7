// The trading windows' place in the program: the frame factory of each window type, the dialogs
// their commands run, and the start-up that registers them. A window joins by one row in the
// factory table of TradingWindows.cpp (and, when its commands open dialogs, its entries in
// InstallWindowDialogs).
#pragma once

#include <cstdint>

#include "Quorvex/shell/gui/WindowManager.h"

class CMDIChildFrame;
class CQuorvexApp;
class QWidget;
struct AppStartHooks;
struct MainFrameDialogs;

// Registers the frame factory of every trading window (start-up, before the document templates).
void RegisterTradingWindows(CWindowManager &windows);

// One window type's factory: `make` builds the frame (its view inside); the frame is then given
// its row of the frame table, which the window manager applies when it shows the frame.
void RegisterTradingFrame(CWindowManager &windows, uint32_t type, CWindowManager::FrameFactory make);

// The main frame's dialog entries that the trading windows serve, and the account-information
// dialog the window manager makes once, owned by `owner` (the application's main frame when null).
void InstallWindowDialogs(MainFrameDialogs &dialogs, CQuorvexApp &app, QWidget *owner = nullptr);

// The program's start-up hooks: the main frame's, plus the trading windows and their dialogs.
AppStartHooks TradingWindowStartHooks();
