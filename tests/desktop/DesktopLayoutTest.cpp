// The window manager's desktop save and restore with stub frames: which windows are saved and in
// which order, restore with and without "Account Control", the stop at the first bad item, a
// failed save, and the main frame's own settings.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <cstring>
#include <memory>

#include "Quorvex/session/TradingDataStore.h"
#include "Quorvex/shell/desktop/DataFilePaths.h"
#include "Quorvex/shell/gui/DesktopLayout.h"
#include "Quorvex/shell/gui/MDIChildFrame.h"
#include "Quorvex/shell/gui/MainFrameSettings.h"
#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/shell/gui/WindowManager.h"
#include "tests/desktop/DesktopTestSupport.h"

namespace fs = std::filesystem;
using namespace desktop_test;

namespace {

// Keeps a marker and its geometry under the tags the real frames use.
class StubFrame : public CMDIChildFrame {
public:
    StubFrame(CWindowManager &manager, uint32_t type) : CMDIChildFrame(manager, type) {}

    // Adding nothing at all is how a frame reports an empty state, and the layout then leaves that
    // window out of the save.
    void SaveWindowState(CTagValueStore &store) override {
        if (emptyState)
            return;
        const QRect g = geometry();
        // The order must match the tags: the loop writes entry i under WST_LEFT + i, so left, top,
        // width and height need consecutive tag values in exactly this order.
        const int32_t values[] = {g.x(), g.y(), g.width(), g.height()};
        for (uint32_t i = 0; i < 4; ++i)
            store.Add(WST_LEFT + i, &values[i], 4);
        store.Add(WST_PRODUCT_LOCK, &marker, 4);
    }
    void LoadWindowState(const CTagValueStore &store) override {
        ++loads;
        FindExact(store, WST_PRODUCT_LOCK, marker);
        int32_t left = 0, top = 0, width = 0, height = 0;
        // The place is applied only when all four values are present. A blob that carries just the
        // marker restores the marker and leaves the geometry as it is.
        if (FindExact(store, WST_LEFT, left) && FindExact(store, WST_TOP, top) && FindExact(store, WST_WIDTH, width) &&
            FindExact(store, WST_HEIGHT, height))
            setGeometry(left, top, width, height);
    }

    int32_t marker = 0;
    int loads = 0;
    bool emptyState = false;
};

// Joins a real window manager and a real layout to stub frames. The hooks take the place of the
// main frame: they supply the settings blob on a save, keep a copy of it on a load and answer the
// question about account control.
class DesktopLayoutTest : public UserFolderTest {
protected:
    void SetUp() override {
        UserFolderTest::SetUp();
        windows.SetMdiArea(&area);
        // Every type gets a factory, so open() and a restore can create any window as a StubFrame.
        // The type is captured by value because each factory runs long after its loop round is
        // over.
        for (uint32_t type = 0; type < kWindowTypeCount; ++type)
            windows.RegisterFrameFactory(type, [type](CWindowManager &m) { return new StubFrame(m, type); });
        CDesktopLayout::Hooks hooks;
        hooks.saveGlobalSettings = [this] { return settingsBlob; };
        hooks.restoreGlobalSettings = [this](const uint8_t *blob, size_t size) {
            restoredSettings.assign(blob, blob + size);
        };
        hooks.hasAccountControl = [this] { return accountControl; };
        // Constructing the layout is the only step here that connects it to the window manager,
        // whose own save and load calls are tested through it.
        layout = std::make_unique<CDesktopLayout>(windows, hooks);
    }
    void TearDown() override {
        // Windows are closed while the manager, the area and the layout all still exist. Members
        // are destroyed in reverse order of declaration, so without this the area would go before
        // the manager with frames still open.
        windows.CloseAllWindows();
        layout.reset();
        UserFolderTest::TearDown();
    }

    // Opens a window whose place follows from its marker, so each frame can be told apart after a
    // restore. Marker 3 gives x 30, y 15, width 203 and height 103.
    StubFrame *open(uint32_t type, int32_t marker) {
        auto *frame = static_cast<StubFrame *>(windows.OpenWindowByType(type));
        frame->marker = marker;
        frame->setGeometry(10 * marker, 5 * marker, 200 + marker, 100 + marker);
        return frame;
    }
    std::vector<uint32_t> openTypes() const {
        std::vector<uint32_t> types;
        for (uint32_t n = 0; n < windows.OpenWindowCount(); ++n)
            types.push_back(windows.OpenWindow(n).type);
        return types;
    }
    // The cast holds because the factories registered in SetUp create nothing but StubFrame
    // objects.
    StubFrame *frameAt(uint32_t n) const { return static_cast<StubFrame *>(windows.OpenWindow(n).frame); }

    // Must be declared before the window manager, which is constructed with a reference to it.
    CTradingDataStore store;
    CWindowManager windows{store};
    QMdiArea area;
    std::unique_ptr<CDesktopLayout> layout;
    // The number 1000 followed by a length of 0, so an entry without payload. It may not be left
    // empty, because a save without settings is refused.
    std::vector<uint8_t> settingsBlob = {0xE8, 3, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> restoredSettings;
    bool accountControl = true;
};

TEST_F(DesktopLayoutTest, WindowManagerSavesThroughTheLayout) {
    for (auto [type, marker] :
         {std::pair{WT_MARKETPRICE, 1}, {WT_CLOCK, 2}, {WT_ORDER, 3}, {WT_HTML, 4}, {WT_MARGINCHECK, 5}})
        open(type, marker);
    ASSERT_EQ(windows.SaveDesktopToDefault(), 1);
    const std::vector<DesktopWindowState> states = layout->CollectWindowStates();
    // Five windows are open, but the clock and the HTML window are not among the saved ones.
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].type, WT_MARKETPRICE);
    EXPECT_EQ(states[1].type, WT_ORDER);
    EXPECT_EQ(states[2].type, WT_MARGINCHECK);
    EXPECT_TRUE(fs::exists(dataFile("wndData.xml")));
    EXPECT_FALSE(fs::exists(dataFile("tempData.xml")));
}

TEST_F(DesktopLayoutTest, RestoreReopensSavedWindowsInOrderWithTheirState) {
    for (auto [type, marker] :
         {std::pair{WT_MARKETPRICE, 1}, {WT_CLOCK, 2}, {WT_ORDER, 3}, {WT_HTML, 4}, {WT_MARGINCHECK, 5}})
        open(type, marker);
    ASSERT_EQ(windows.SaveDesktopToDefault(), 1);
    // Everything is closed first, so the windows found after the load can only come from the file.
    windows.CloseAllWindows();

    ASSERT_EQ(windows.LoadDesktop(layout->DefaultDesktopFile()), 1);
    EXPECT_EQ(restoredSettings, settingsBlob);
    ASSERT_EQ(openTypes(), (std::vector<uint32_t>{WT_MARKETPRICE, WT_ORDER, WT_MARGINCHECK}));
    EXPECT_EQ(frameAt(0)->marker, 1);
    EXPECT_EQ(frameAt(1)->marker, 3);
    EXPECT_EQ(frameAt(2)->marker, 5);
    // The geometry that open() derived from marker 3, now carried through the file.
    EXPECT_EQ(frameAt(1)->geometry(), QRect(30, 15, 203, 103));
}

TEST_F(DesktopLayoutTest, MarginCheckStaysClosedWithoutAccountControl) {
    open(WT_MARGINCHECK, 5);
    open(WT_TICKER, 6);
    // An empty path stands for the default desktop file in the user folder, for a save and for a
    // load alike.
    ASSERT_EQ(layout->SaveDesktop({}), 1);
    windows.CloseAllWindows();
    // Changed only after the save, so the margin check window is in the file and has to be held
    // back by the load.
    accountControl = false;
    ASSERT_EQ(layout->LoadDesktop({}), 1);
    ASSERT_EQ(openTypes(), (std::vector<uint32_t>{WT_TICKER}));
    EXPECT_EQ(frameAt(0)->marker, 6);
}

TEST_F(DesktopLayoutTest, LoadingStopsAtFirstBadItemKeepingEarlierWindowsOpen) {
    // Item 1 is type 1 and decodes to tag 6, length 4 and value 7, the marker checked below. Item
    // 2 is not Base64 and ends the load, so item 3 with marker 8 never opens.
    writeXml(dataFile("wndData.xml"), "<VQXML><Main>"
                                      "<Window><Index>0</Index><Type>21</Type><Value>6AMAAA==</Value></Window>"
                                      "<Window><Index>1</Index><Type>1</Type><Value>BgAAAAQAAAAHAAAA</Value></Window>"
                                      "<Window><Index>2</Index><Type>2</Type><Value>***</Value></Window>"
                                      "<Window><Index>3</Index><Type>3</Type><Value>BgAAAAQAAAAIAAAA</Value></Window>"
                                      "</Main></VQXML>");
    // Stopping at a bad item still counts as a successful load, since the earlier items were
    // applied.
    ASSERT_EQ(layout->LoadDesktop({}), 1);
    ASSERT_EQ(openTypes(), (std::vector<uint32_t>{WT_PRICEDEPTH}));
    EXPECT_EQ(frameAt(0)->marker, 7);
}

TEST_F(DesktopLayoutTest, FailedSaveLeavesOldFileByteIdentical) {
    open(WT_MARKETPRICE, 1);
    ASSERT_EQ(layout->SaveDesktop({}), 1);
    const std::string before = readBytes(dataFile("wndData.xml"));
    // The second window makes the new content differ from the old, so an overwritten file could
    // not pass as unchanged.
    open(WT_ORDER, 3);
    FailingProvider provider;
    provider.failClose = true;
    ProviderScope scope(&provider);
    EXPECT_EQ(layout->SaveDesktop({}), 0);
    EXPECT_EQ(readBytes(dataFile("wndData.xml")), before);
}

TEST_F(DesktopLayoutTest, NoWindowOpenSavesAndRestoresTheSettingsOnly) {
    ASSERT_EQ(layout->SaveDesktop({}), 1);
    ASSERT_EQ(layout->LoadDesktop({}), 1);
    EXPECT_EQ(restoredSettings, settingsBlob);
    EXPECT_EQ(windows.OpenWindowCount(), 0u);
}

TEST_F(DesktopLayoutTest, WindowWithEmptyStateIsLeftOut) {
    open(WT_ORDER, 3)->emptyState = true;
    open(WT_TICKER, 6);
    // Two windows are open and only the ticker has a state to save.
    EXPECT_EQ(layout->CollectWindowStates().size(), 1u);
}

TEST_F(DesktopLayoutTest, ChosenPathIsSavedAndLoaded) {
    open(WT_ACCOUNTINFO, 9);
    const fs::path chosen = root / "my layout.xml";
    ASSERT_EQ(windows.SaveDesktop(chosen), 1);
    windows.CloseAllWindows();
    ASSERT_EQ(windows.LoadDesktop(chosen), 1);
    EXPECT_EQ(openTypes(), (std::vector<uint32_t>{WT_ACCOUNTINFO}));
    // Neither the save nor the load of a chosen path may touch the default file.
    EXPECT_FALSE(fs::exists(dataFile("wndData.xml")));
}

TEST_F(DesktopLayoutTest, MissingDesktopFileOpensNothing) {
    EXPECT_EQ(layout->LoadDesktop(root / "none.xml"), 0);
    EXPECT_FALSE(fs::exists(root / "none.xml"));
    EXPECT_EQ(windows.OpenWindowCount(), 0u);
}

// --- the main frame's settings ---

struct AppSettings {
    tagGENERALSETTINGS general = DefaultGeneralSettings();
    LOGFONTW gridFont{};
    LOGFONTW tickerFont{};
    COLORREF colours[kDisplayColourCount] = {1, 2, 3, 4, 5, 6};
    // A restore writes through these references straight into this object, so it must outlive
    // every call that gets them.
    DisplaySettingsRefs refs() { return {general, gridFont, tickerFont, colours}; }
};

class MainFrameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.setGeometry(40, 50, 640, 480);
        frame.show();
    }
    QMainWindow frame;
};

TEST_F(MainFrameSettingsTest, SavedSettingsComeBackWithTheFramePlace) {
    AppSettings saved;
    saved.general.maxAmount = 12345;
    saved.gridFont.lfHeight = -15;
    saved.colours[5] = 0xC0FFEE;
    const std::vector<uint8_t> blob = SaveMainFrameSettings(frame, saved.refs());
    // Taken before the frame is moved below, since it is the place that the restore has to bring
    // back.
    const FramePlacement placement = MainFramePlacement(frame);

    frame.setGeometry(0, 0, 300, 200);
    AppSettings restored;
    EXPECT_EQ(RestoreMainFrameSettings(frame, restored.refs(), blob.data(), blob.size()),
              GlobalSettingsRestore::Everything);
    // Compares the whole structure at once, so a field added to it later is covered without a
    // change here.
    EXPECT_EQ(std::memcmp(&restored.general, &saved.general, sizeof saved.general), 0);
    EXPECT_EQ(restored.gridFont.lfHeight, -15);
    EXPECT_EQ(restored.colours[5], 0xC0FFEEu);
    EXPECT_EQ(MainFramePlacement(frame).width, placement.width);
    EXPECT_EQ(MainFramePlacement(frame).height, placement.height);
    // The saved left and top are those of the outer frame with its title bar, so they are compared
    // with frameGeometry and not with geometry.
    EXPECT_EQ(frame.frameGeometry().topLeft(), QPoint(placement.left, placement.top));
}

TEST_F(MainFrameSettingsTest, MinimisedFrameReopensMaximised) {
    AppSettings settings;
    GlobalSettingsState state{};
    state.general = settings.general;
    // A frame saved while minimised would otherwise come back as an icon, so this state must
    // reopen it maximised.
    state.placement = {10, 10, 500, 400, SW_SHOWMINIMIZED};
    const std::vector<uint8_t> blob = BuildGlobalSettingsBlob(state);
    RestoreMainFrameSettings(frame, settings.refs(), blob.data(), blob.size());
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_FALSE(frame.isMinimized());
}

// Without a place in the blob only the general settings are taken over. The grid font is present
// with height -30 and is still not applied, so it keeps the 0 it started with.
TEST_F(MainFrameSettingsTest, BlobWithoutGeometryRestoresSettingsButLeavesFrameAndFonts) {
    AppSettings settings;
    tagGENERALSETTINGS general = DefaultGeneralSettings();
    general.reloginSeconds = 5;
    CTagValueStore store;
    store.Add(WST_GENERAL_SETTINGS, &general, sizeof general);
    LOGFONTW font{};
    font.lfHeight = -30;
    store.Add(WST_GRID_FONT, &font, sizeof font);
    const QRect before = frame.geometry();
    EXPECT_EQ(RestoreMainFrameSettings(frame, settings.refs(), store.WriteBlob(), store.WriteSize()),
              GlobalSettingsRestore::SettingsOnly);
    EXPECT_EQ(settings.general.reloginSeconds, 5);
    EXPECT_EQ(settings.gridFont.lfHeight, 0);
    EXPECT_EQ(frame.geometry(), before);
}

// The general settings decide whether a blob is used at all. This one has a left position of 99
// but no general settings, so neither the frame nor the settings may change.
TEST_F(MainFrameSettingsTest, BlobWithoutGeneralSettingsIsIgnored) {
    AppSettings settings;
    const int32_t left = 99;
    CTagValueStore store;
    store.Add(WST_LEFT, &left, 4);
    const QRect before = frame.geometry();
    EXPECT_EQ(RestoreMainFrameSettings(frame, settings.refs(), store.WriteBlob(), store.WriteSize()),
              GlobalSettingsRestore::Nothing);
    EXPECT_EQ(settings.general.reloginSeconds, DefaultGeneralSettings().reloginSeconds);
    EXPECT_EQ(frame.geometry(), before);
}

} // namespace
