// A started application object with its main frame, stub frames for any window type, and
// helpers that set the store's rights and account the way the session would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/gui/FrameCommands.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/shell/gui/MainFrame.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "platform/core/Paths.h"
#include "platform/core/Utf16.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace mainframe_test {

// A frame of any type that records what the window manager asked of it.
class StubFrame : public CMDIChildFrame, public IHotKeyFrame {
public:
    // The frame gets a child widget and a size of its own, so that a test can open, move and hide
    // it without the contents of a real window.
    StubFrame(CWindowManager &manager, uint32_t type) : CMDIChildFrame(manager, type) {
        setWidget(new QWidget);
        resize(200, 120);
    }
    void SetProductCode(const char16_t *code) override { product = code; }
    bool IsProductLocked() const override { return locked; }
    void OnHotKey(uint32_t value) override { hotKeys.push_back(value); }
    void ApplyDisplaySettings() override { ++styleRefreshes; }
    intptr_t OnHitCaptionButton(uint32_t button, uint32_t pressed) override {
        hits.push_back({button, pressed});
        return 0;
    }

    std::u16string product;
    // A test sets this to choose what IsProductLocked() reports.
    bool locked = false;
    std::vector<uint32_t> hotKeys;
    int styleRefreshes = 0;
    std::vector<std::pair<uint32_t, uint32_t>> hits;
};

inline void registerStubs(CWindowManager &manager) {
    // Types 12, 13, 14 and 17 get no stub. The factory captures type by value because it is called
    // long after this loop has moved on. Tests call this before open(), which expects the manager
    // to create stubs.
    for (uint32_t type = 0; type < kWindowTypeCount; ++type)
        if (type < 12 || type == 15 || type == 16 || type >= 18)
            manager.RegisterFrameFactory(type, [type](CWindowManager &m) { return new StubFrame(m, type); });
}

inline std::vector<tagRIGHTNAME> rightNames(std::initializer_list<std::u16string_view> names) {
    // The vector is sized first, so its records are value-initialised before the names are copied
    // in. An empty list gives an empty vector, which setRights() passes on with size 0 and count
    // 0.
    std::vector<tagRIGHTNAME> rights(names.size());
    size_t n = 0;
    for (std::u16string_view name : names)
        platform::copyField(rights[n++].name, name);
    return rights;
}

// Dialogs on their own, in English, with recording message boxes.
class EnglishDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The resources use the module's table from here on, so module_ has to stay loaded for the
        // whole test. If loading fails, the assertion ends SetUp and the test body is skipped.
        module_ = platform::ui::ResourceModule::load(platform::programFile("libQuorvexRes1033.so"));
        ASSERT_NE(module_, nullptr);
        platform::ui::resources().setLanguage(module_->table());
        platform::ui::setMessageBoxes(&boxes_);
    }
    void TearDown() override {
        // Both globals point into members of this fixture, so they are reset before boxes_ and
        // module_ are destroyed.
        platform::ui::setMessageBoxes(nullptr);
        platform::ui::resources().setLanguage(nullptr);
    }
    static QString resourceText(uint32_t id) {
        const char16_t *text = platform::ui::resources().string(id);
        // An id without a string gives an empty QString, not a null pointer passed to fromUtf16.
        return text ? QString::fromUtf16(text) : QString();
    }
    std::vector<QString> shownTexts() const {
        // The texts keep the order in which the boxes were shown. Tests compare the whole vector,
        // so an extra box fails as surely as a missing one.
        std::vector<QString> texts;
        for (const auto &box : boxes_.shown)
            texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<platform::ui::ResourceModule> module_;
    platform::ui::RecordingMessageBoxes boxes_;
};

class MainFrameTest : public testing::Test {
protected:
    void SetUp() override {
        // The application object needs a running QApplication. The cast relies on main() having
        // created exactly that type before the tests start.
        ASSERT_TRUE(app_.InitInstance(*static_cast<QApplication *>(QCoreApplication::instance())));
        platform::ui::setMessageBoxes(&boxes_);
        frame_ = std::make_unique<CMainFrame>(app_);
        // Replaces the network test with one that reports 1 at once, so the result does not depend
        // on the machine's network.
        frame_->SetNetworkTest([] { return 1; });
        frame_->resize(800, 600);
        frame_->show();
    }
    void TearDown() override {
        // The frame was built on app_, so it goes before ExitInstance(). The recording boxes stay
        // installed until both are finished, which keeps a message during shutdown from opening a
        // real box.
        frame_.reset();
        app_.ExitInstance();
        platform::ui::setMessageBoxes(nullptr);
        platform::ui::resources().setLanguage(nullptr);
    }

    CWindowManager &windows() { return app_.m_windowManager; }
    CTradingDataStore &store() { return app_.m_store; }

    void setRights(int list, std::initializer_list<std::u16string_view> names) {
        auto rights = rightNames(names);
        // The size is in bytes, the count in records. List 1 goes to ApplyRightsA and any other
        // number to ApplyRightsB.
        const size_t size = rights.size() * sizeof(tagRIGHTNAME);
        if (list == 1)
            store().ApplyRightsA(rights.data(), size, static_cast<uint32_t>(rights.size()));
        else
            store().ApplyRightsB(rights.data(), size, static_cast<uint32_t>(rights.size()));
    }
    void logIn(std::u16string_view user, std::u16string_view account) {
        // Sets the logged-in state directly, without the login dialog or its after-login steps.
        // The store's fields are written under its lock. The frame's title is not refreshed here;
        // a test that needs it calls UpdateTitle().
        app_.m_session.SetEstablished(true);
        std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
        store().loggedIn = 1;
        platform::copyField(store().ownUserId, user);
        platform::copyField(store().currentAccount, account);
    }
    // Web pages go to `browsed` instead of the system browser; help pages come from `helpBase`.
    void recordBrowsing(std::vector<QUrl> &browsed, std::u16string_view helpBase) {
        // The callback keeps a reference to browsed, so the caller's vector must live as long as
        // pages can be opened. Returning true reports the page as opened.
        windows().SetBrowser([&browsed](const QUrl &url) {
            browsed.push_back(url);
            return true;
        });
        std::lock_guard<std::recursive_mutex> guard(store().StoreLock());
        platform::copyField(store().account.helpBase, helpBase);
    }
    // Gives null both when no window was opened and when the window is not a StubFrame.
    StubFrame *open(uint32_t type) { return dynamic_cast<StubFrame *>(windows().OpenWindowByType(type)); }

    CQuorvexApp app_;
    platform::ui::RecordingMessageBoxes boxes_;
    // Declared after app_ and boxes_, so it is also destroyed before them if TearDown has not
    // already reset it.
    std::unique_ptr<CMainFrame> frame_;
};

} // namespace mainframe_test
