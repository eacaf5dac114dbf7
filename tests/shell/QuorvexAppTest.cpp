// The application object: start-up loads the simplified-Chinese module, language switches
// load by full path (a missing module changes nothing, the current language reloads nothing,
// a switch reloads the market-price column titles), and shutdown frees waiting workers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <atomic>
#include <filesystem>
#include <thread>

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

// Runs the application object inside the one QApplication that the test main creates. The fixture
// starts an app before each test and shuts it down afterwards, then clears the message-box and
// language pointers, which are shared by the whole process. Tests switch languages and read texts
// back through the app, the loaded module and Qt's own buttons. Others put worker threads against
// a GUI thread that handles no events, or start a second app with hooks in place of the real main
// frame and login.
QApplication &application() {
    return *static_cast<QApplication *>(QCoreApplication::instance());
}

class QuorvexAppTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs, so ExitInstance also
        // follows a failed start.
        ASSERT_TRUE(app_.InitInstance(application()));
        platform::ui::setMessageBoxes(&boxes_);
    }
    void TearDown() override {
        app_.ExitInstance();
        // boxes_ dies with the fixture, so the shared pointer to it must be cleared first.
        platform::ui::setMessageBoxes(nullptr);
        platform::ui::resources().setLanguage(nullptr);
    }
    std::u16string resString(uint32_t id) { return LoadResString(id); }

    CQuorvexApp app_;
    platform::ui::RecordingMessageBoxes boxes_;
};

} // namespace

TEST_F(QuorvexAppTest, StartUpLoadsSimplifiedChineseAndTheDefaults) {
    EXPECT_EQ(app_.GetLanguage(), 2052u);
    EXPECT_EQ(resString(756), u"买");
    EXPECT_EQ(app_.m_generalSettings.reloginSeconds, 60);
    EXPECT_EQ(app_.m_gridFont.lfHeight, 15);
    EXPECT_EQ(app_.m_gridFont.lfWeight, 30);
    EXPECT_EQ(app_.m_tickerFont.lfCharSet, 1);
    EXPECT_EQ(std::u16string(app_.m_gridFont.lfFaceName), u"SimSun");
    EXPECT_EQ(app_.m_colours[COLOUR_TABLE_BASE], 0xFFFFFFu);
    EXPECT_EQ(app_.m_colours[COLOUR_ORDER_ENTRY], 0x80FFFFu);
    EXPECT_EQ(app_.m_autoRelogin, 0);
    EXPECT_NE(app_.Bridge(), nullptr);
}

TEST_F(QuorvexAppTest, SwitchingLanguageChangesTheTexts) {
    struct Row {
        uint32_t language;
        std::u16string buy;
        std::u16string windowName;
    };
    // The last row goes back to the start-up language, so returning to a module used before is
    // covered too.
    const Row rows[] = {{1033, u"Buy", u"Market Price"}, {1028, u"買", u"價格資訊"}, {2052, u"买", u"价格资讯"}};
    for (const Row &row : rows) {
        app_.LoadResourceDll(row.language);
        EXPECT_EQ(app_.GetLanguage(), row.language);
        EXPECT_EQ(resString(756), row.buy);
        // This member takes the bare number, while the free function of the same name wants
        // kMessageIdBase added.
        EXPECT_EQ(app_.LoadMessageTableString(6000), row.windowName);
    }
}

TEST_F(QuorvexAppTest, QtsOwnButtonTextsFollowTheLanguage) {
    // Builds a new box on each call, so the text read is the one in force at that moment.
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().toStdU16String();
    };
    EXPECT_EQ(cancelText(), u"取消"); // start-up loads 2052
    struct Row {
        uint32_t language;
        std::u16string cancel;
    };
    // Both Chinese rows expect the same word, so the English row is the one that proves a change.
    // 1041 comes after 2052 and must keep its text.
    const Row rows[] = {{1033, u"Cancel"}, {1028, u"取消"}, {2052, u"取消"}, {1041, u"取消"}};
    for (const Row &row : rows) {
        app_.LoadResourceDll(row.language); // 1041 is missing: the texts stay
        EXPECT_EQ(cancelText(), row.cancel) << row.language;
    }
}

TEST_F(QuorvexAppTest, AMissingModuleLeavesThePreviousOneInUse) {
    app_.LoadResourceDll(1033);
    app_.LoadResourceDll(1041); // no such module beside the program
    EXPECT_EQ(app_.GetLanguage(), 1033u);
    EXPECT_EQ(resString(756), u"Buy");
}

TEST_F(QuorvexAppTest, ProgramStringsStandBehindTheModule) {
    EXPECT_EQ(resString(100).substr(0, 26), u"OLE initialization failed.");
    EXPECT_EQ(resString(99999), u"");
}

TEST_F(QuorvexAppTest, ASwitchReloadsTheColumnTitlesAndTheSameLanguageReloadsNothing) {
    EXPECT_EQ(std::u16string(app_.m_store.columns[0].title), u"*代码");
    app_.LoadResourceDll(1033);
    EXPECT_EQ(std::u16string(app_.m_store.columns[0].title), u"*ID");
    EXPECT_EQ(std::u16string(app_.m_store.columns[8].title), u"Last");
    // A title changed by hand survives a "switch" to the language already loaded.
    app_.m_store.columns[0].title[0] = u'#';
    app_.LoadResourceDll(1033);
    EXPECT_EQ(app_.m_store.columns[0].title[0], u'#');
}

TEST_F(QuorvexAppTest, ExitReleasesAWorkerWaitingOnTheGuiThread) {
    std::atomic<bool> queued{false};
    // Starts as true so that only a false returned by send can pass the check at the end.
    std::atomic<bool> sent{true};
    std::thread worker([&] {
        queued = true;
        sent = app_.Bridge()->send([] {});
    });
    // The flag is set just before send, so the worker may be waiting already or still about to
    // call. Shutdown must make send return false in both cases, since this thread never runs the
    // queued call.
    while (!queued)
        std::this_thread::yield();
    // TearDown calls ExitInstance again, so a second call must do no harm.
    app_.ExitInstance();
    worker.join();
    EXPECT_FALSE(sent);
}

TEST_F(QuorvexAppTest, SessionMessagesWithoutAMainFrameAreSkipped) {
    CSessionGuiBridge *gui = app_.SessionGui();
    ASSERT_NE(gui, nullptr);
    EXPECT_FALSE(gui->hasMainFrame());
    session::PushBatch batch;
    batch.add(CAST_TRADE, session::push::OrderPush{CAST_TRADE, {}});
    std::thread worker([&] { gui->sendPushes(batch); }); // returns without the GUI thread's help
    // This thread blocks here without handling events; a sendPushes that waited for it would hang
    // the test.
    worker.join();
    EXPECT_FALSE(gui->hasLoginDialog());
}

TEST_F(QuorvexAppTest, StartUpMakesTheMainFrameAndSendsTheLoginCommand) {
    CQuorvexApp app;
    bool loginSent = false;
    AppStartHooks hooks;
    hooks.createMainFrame = [](CQuorvexApp &) { return std::make_unique<QWidget>(); };
    hooks.sendLoginCommand = [&](QWidget &) { loginSent = true; };
    ASSERT_TRUE(app.InitInstance(application(), hooks));
    EXPECT_TRUE(loginSent);
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    // TearDown only ends app_, so this second app has to be ended here.
    app.ExitInstance();
}

TEST_F(QuorvexAppTest, AMainFrameThatCannotBeMadeEndsStartUp) {
    CQuorvexApp app;
    AppStartHooks hooks;
    hooks.createMainFrame = [](CQuorvexApp &) { return std::unique_ptr<QWidget>(); };
    EXPECT_FALSE(app.InitInstance(application(), hooks));
    // Shutdown must also cope with a start that stopped halfway, with no main frame.
    app.ExitInstance();
}

TEST(LoadResString, LongTextsAreCutTo2047Characters) {
    static const std::u16string longText(3000, u'x');
    static const QxResString strings[] = {{5, longText.c_str()}};
    QxResourceTable table{};
    table.version = kQxResourceVersion;
    table.strings = strings;
    table.stringCount = 1;
    platform::ui::ResourceSet &set = platform::ui::resources();
    set.setLanguage(&table);
    EXPECT_EQ(LoadResString(5).size(), 2047u);
    EXPECT_EQ(LoadResString(6), u"");
    // The table is a local and this test has no fixture to clean up, so the shared set must let go
    // of it before the function returns.
    set.setLanguage(nullptr);
}
