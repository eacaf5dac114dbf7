// The margin-check window (type 18, one at a time): the directory of groups left of the
// clients of the chosen group, in a splitter the frame builds itself. No caption buttons, no
// help page; its saved state is the layout alone. Its title is string 700 of the language
// resource module.
#pragma once

#include <vector>

#include "Quorvex/session/StoreChanges.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"

class CMarginCheckDirView;
class CMarginCheckUserView;
class QSplitter;

class CMarginCheckFrm : public CMDIChildFrame {
public:
    explicit CMarginCheckFrm(CWindowManager &manager);

    CMarginCheckDirView *DirView() const { return m_dir; }
    CMarginCheckUserView *UserView() const { return m_users; }

    void UpdateTitle() override;

private:
    QSplitter *m_splitter;
    CMarginCheckDirView *m_dir;
    CMarginCheckUserView *m_users;
    std::vector<store::Subscription> m_changes;
};

// The view the window type names, never created: the frame builds its own panes. Its commands
// 32838 and 32839 do nothing.
class CMarginCheckView {
public:
    void OnCommand(uint32_t) {}
};
