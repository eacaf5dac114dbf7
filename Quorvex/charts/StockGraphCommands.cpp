// The chart engines' menus, dialogs and output: the context menus with their indicator items and
// check marks, hiding a pane, the parameter and settings dialogs, the BMP file of the chart and
// the clipboard copy of the records.
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <array>
#include <string_view>

#include "Quorvex/charts/BmpFile.h"
#include "Quorvex/charts/GraphMemDC.h"
#include "Quorvex/charts/RecordText.h"
#include "Quorvex/charts/SetParamDlg.h"
#include "Quorvex/charts/SetParamStockGraph.h"
#include <QCoreApplication>

#include "Quorvex/charts/StockGraph.h"
#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueCatalogue.h"
#include "platform/core/ReplaceFile.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {

// Menu resources handed to createPopupMenu. CStockGraph picks between the first two by mode, and
// CSimpleStockGraph uses the third.
enum ChartMenu : uint32_t {
    IDR_CHART_MENU = 19007,
    IDR_RECORD_MENU = 40120,
    IDR_INTRADAY_MENU = 19018,
};
// Command ids compared with commandOf(action). ID_TECHNIQUE_FIRST is the base of a range:
// technique 11 gets command 33280 + 11 = 33291, so no other command may be placed where base plus
// id can fall.
enum ChartCommand : uint32_t {
    ID_HIDE_TECHNIQUE = 22771,
    ID_TECHNIQUE_PARAMS = 22772,
    ID_CUSTOM_PERIOD = 22799,
    ID_SAVE_BITMAP = 32846,
    ID_COPY_RECORDS = 40118,
    ID_LEGEND = 32842,
    ID_TECHNIQUE_FIRST = 33280, // + TechniqueId
};
// The save's question before replacing a file and its failure.
enum ChartText : uint32_t {
    IDS_REPLACE_BITMAP = 3401,
    IDS_BITMAP_NOT_WRITTEN = 3402,
};

// The technique the parameter dialog opens on when no pane counts as clicked.
constexpr uint32_t kVolumeTechnique = 11;
// Both ends are allowed: OpenSettingsDialog accepts 2 and 60 and drops 1 and 61.
constexpr int kMinCustomPeriod = 2;
constexpr int kMaxCustomPeriod = 60;
// Used by WriteBmpFile only when there is neither a depth callback nor a primary screen to ask.
constexpr int kFallbackDepth = 24;

// A menu item of the resource that FillTechniqueMenu replaces by one carrying the technique's full
// name and a command made from its id.
struct Placeholder {
    uint32_t command;
    uint32_t techniqueId;
};
constexpr std::array<Placeholder, 11> kPlaceholders = {{{22801, 11},
                                                        {22803, 1},
                                                        {22804, 28},
                                                        {22805, 31},
                                                        {22806, 3},
                                                        {22807, 8},
                                                        {22808, 26},
                                                        {22809, 16},
                                                        {22811, 27},
                                                        {22812, 30},
                                                        {22813, 37}}};

// A check mark item and the value it stands for.
struct Mark {
    uint32_t command;
    int value;
};
// Period items and their minutes per bar. A value missing from this table, such as 7, counts as a
// custom period and puts the mark on ID_CUSTOM_PERIOD instead.
constexpr std::array<Mark, 6> kPeriodMarks = {
    {{22802, 1}, {22781, 5}, {22798, 10}, {22782, 15}, {22783, 30}, {22784, 60}}};
constexpr std::array<Mark, 3> kStyleMarks = {
    {{22793, CHART_STYLE_CANDLE}, {22794, CHART_STYLE_BAR_LINE}, {22795, CHART_STYLE_TOWER}}};
constexpr std::array<Mark, 3> kIntradayPeriodMarks = {{{22802, 1}, {22781, 5}, {22782, 15}}};

// The result points into the array passed in, so that array must outlive it; the callers pass the
// constant tables above. An unknown command gives nullptr, which callers take as "not an item of
// this table".
template <size_t N> const Mark *findMark(const std::array<Mark, N> &marks, uint32_t command) {
    const auto found =
        std::find_if(marks.begin(), marks.end(), [command](const Mark &m) { return m.command == command; });
    return found == marks.end() ? nullptr : &*found;
}

// An action must be checkable before setChecked has any effect, hence the order.
void setChecked(QAction *action, bool checked) {
    action->setCheckable(true);
    action->setChecked(checked);
}

// Sets or clears the mark of every item of the table found in the menu.
template <size_t N> void markItems(QMenu &menu, const std::array<Mark, N> &marks, int value) {
    // Items outside the table are left untouched, so several tables can be applied to the same
    // menu in turn. With the period table and value 5, item 22781 gets the mark and the other
    // period items lose theirs.
    for (QAction *action : menu.actions())
        if (const Mark *mark = findMark(marks, platform::ui::commandOf(action)))
            setChecked(action, mark->value == value);
}

// A missing string becomes an empty text, so callers need no null check.
QString resourceText(uint32_t id) {
    const char16_t *text = platform::ui::resources().string(id);
    return text ? QString::fromUtf16(text) : QString();
}

// No demand that the file exist (a new file could never be saved); replacing one is asked by the
// engine itself, so that the question is the program's own.
QString askBitmapFile(QWidget *parent) {
    // A name typed without an extension gets "bmp" from the default suffix. An empty result means
    // the dialog was cancelled, and SaveBitmap then stops.
    QFileDialog dialog(parent, QString(), QStringLiteral("*.bmp"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilters({QStringLiteral("BMP   file   List(*.bmp)"), QStringLiteral("All   Files   (*.*)")});
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// ---- menus ----

int CStockGraph::ShowContextMenu(platform::Point screen) {
    // The menu is built anew for each call, so marks and enabled states follow the current state.
    // It is owned here and destroyed on return. The result is 1 whether or not a menu was shown.
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    if (menu && m_pOwner)
        m_pOwner->ShowMenu(*menu, screen);
    return 1;
}

std::unique_ptr<QMenu> CStockGraph::BuildContextMenu() {
    // In record mode the menu is used as the resource gives it, with no technique items or marks
    // to fill in.
    if (m_nMode == CHART_MODE_RECORD)
        return platform::ui::createPopupMenu(IDR_RECORD_MENU, 0);
    std::unique_ptr<QMenu> menu = platform::ui::createPopupMenu(IDR_CHART_MENU, 0);
    if (!menu)
        return menu;
    for (QAction *action : menu->actions()) {
        const uint32_t command = platform::ui::commandOf(action);
        // Both commands act on m_nClickedPane, which holds the technique id of the pane last hit
        // (see HitTestPane) and not a pane index; -1 means none, and the items are greyed.
        if (command == ID_HIDE_TECHNIQUE || command == ID_TECHNIQUE_PARAMS)
            action->setEnabled(m_nClickedPane != -1);
        else if (action->menu())
            FillTechniqueMenu(*action->menu());
    }
    return menu;
}

void CStockGraph::FillTechniqueMenu(QMenu &menu) {
    CStProfile &profile = GetStProfile();
    // actions() returns a list by value, so the loop runs over a snapshot and may insert into and
    // delete from the menu meanwhile.
    for (QAction *action : menu.actions()) {
        const uint32_t command = platform::ui::commandOf(action);
        const auto placeholder = std::find_if(kPlaceholders.begin(), kPlaceholders.end(),
                                              [command](const Placeholder &p) { return p.command == command; });
        if (placeholder == kPlaceholders.end())
            continue;
        const uint32_t id = placeholder->techniqueId;
        // The new item goes in before the placeholder, which is then removed, so the order of the
        // menu is kept. For example, 22801 becomes technique 11 with command 33291, checked when
        // the profile shows that technique. The menu is the new item's parent and frees it.
        auto *item = new QAction(QString::fromStdU16String(TechniqueFullName(static_cast<int>(id))), &menu);
        platform::ui::setCommand(item, ID_TECHNIQUE_FIRST + id);
        setChecked(item, profile.IsTechShown(id) != 0);
        menu.insertAction(action, item);
        menu.removeAction(action);
        // removeAction only detaches the action; it must be deleted separately or it would live on
        // until its parent goes.
        delete action;
    }
    // A one-minute chart is the one-minute period whatever minutes per bar the defaults left.
    const int minutes = m_nKType == KTYPE_MIN1 ? 1 : m_nMinutesPerBar;
    markItems(menu, kPeriodMarks, minutes);
    markItems(menu, kStyleMarks, m_geometry.chartStyle);
    if (QAction *custom = platform::ui::findCommand(menu, ID_CUSTOM_PERIOD))
        setChecked(custom, std::none_of(kPeriodMarks.begin(), kPeriodMarks.end(),
                                        [minutes](const Mark &m) { return m.value == minutes; }));
}

// ---- commands and dialogs ----

// The pane goes: a second hide must not bring it back, so no pane counts as clicked any more.
void CStockGraph::ToggleClickedTechnique() {
    // m_nClickedPane is a technique id here, which is why it can go straight to the profile. The
    // layout is computed again from the stored rectangle because the number of panes changes.
    if (m_nClickedPane < 0)
        return;
    GetStProfile().ToggleTech(static_cast<uint32_t>(m_nClickedPane));
    m_nClickedPane = -1;
    RecalcLayout(m_rcLayout);
    RepaintOwner();
}

// Opens on the technique of the clicked pane, or on kVolumeTechnique when none is clicked.
void CStockGraph::OpenParamDialog() {
    CSetParamDlg dialog(m_pOwner ? m_pOwner->Window() : nullptr);
    dialog.m_selectTechniqueId = m_nClickedPane >= 0 ? m_nClickedPane : static_cast<int>(kVolumeTechnique);
    dialog.DoModal();
    // Whatever the result, the owner view has the indicators computed again with the parameters the
    // dialog leaves; without a window to tell, that is done at once.
    if (QWidget *window = m_pOwner ? m_pOwner->Window() : nullptr) {
        // The event queue takes ownership of the event and delivers it after this method has
        // returned, so the indicators are not yet reset when the caller goes on.
        QCoreApplication::postEvent(window, new QEvent(kChartResetTechniquesEvent));
        return;
    }
    m_techniques.ResetAll();
    RepaintOwner();
}

void CStockGraph::OpenSettingsDialog() {
    QWidget *window = m_pOwner ? m_pOwner->Window() : nullptr;
    CSetParamStockGraph dialog(window);
    dialog.m_owner = window;
    dialog.m_customPeriod = m_nMinutesPerBar;
    // Only OK applies the period: a cancelled dialog changes nothing.
    if (dialog.DoModal() != platform::ui::IDOK)
        return;
    const int period = dialog.m_customPeriod;
    // A period outside 2 to 60 is dropped without a message, and the chart keeps its type and
    // period.
    if (period < kMinCustomPeriod || period > kMaxCustomPeriod)
        return;
    // Type and period are set before PrepareData so that the series is prepared for the new
    // period. The old window and cursor are bar indices of the former series, so
    // SetVisibleRange(-1, -1, -1) discards them, and the selection with them, before the repaint.
    m_nKType = KTYPE_MINN;
    m_nMinutesPerBar = period;
    PrepareData();
    SetVisibleRange(-1, -1, -1);
    RepaintOwner();
}

// Commands other than these two are ignored.
void CStockGraph::OnExportCommand(uint32_t command) {
    if (command == ID_SAVE_BITMAP)
        SaveBitmap();
    else if (command == ID_COPY_RECORDS)
        CopyRecordsToClipboard();
}

// ---- the bitmap file ----

void CStockGraph::SaveBitmap() {
    QWidget *window = m_pOwner ? m_pOwner->Window() : nullptr;
    // The window is the parent of the dialogs and messages, and an empty client area would leave
    // no picture to write.
    if (!window || m_layout.client.isEmpty())
        return;
    // A callback set in m_askSaveFile takes the place of the file dialog; from either one an empty
    // path means "do not save".
    const QString path = m_askSaveFile ? m_askSaveFile(window) : askBitmapFile(window);
    if (path.isEmpty())
        return;
    // The file dialog was told not to confirm an overwrite, so this is the only question asked.
    // Any answer but Yes leaves the existing file as it is.
    if (QFileInfo::exists(path) &&
        platform::ui::messageBox(window, resourceText(IDS_REPLACE_BITMAP).arg(path),
                                 platform::ui::MB_YESNO | platform::ui::MB_ICONQUESTION) != platform::ui::IDYES)
        return;
    if (!WriteBmpFile(SavedPicture(), path))
        platform::ui::messageBox(window, resourceText(IDS_BITMAP_NOT_WRITTEN).arg(path),
                                 platform::ui::MB_OK | platform::ui::MB_ICONERROR);
}

// The chart as a paint draws it, off-screen and never shown; in record mode the table as it
// stands over it.
QImage CStockGraph::SavedPicture() {
    // The chart goes through PaintChart directly and not through PaintOverBody, so saving does not
    // depend on the kept body being valid.
    CStockGraphMemDC offscreen(nullptr, m_layout.client, 0);
    PaintChart(&offscreen);
    // The grid's picture is placed at the client's corner, over the chart already drawn.
    if (m_nMode == CHART_MODE_RECORD && m_pRecordGrid)
        offscreen.DrawImage(m_layout.client.left, m_layout.client.top, m_pRecordGrid->Picture());
    return CopyToBitmap(m_layout.client, offscreen);
}

// The rectangle is in the coordinates the chart draws in, so the window origin is subtracted to
// find the bitmap's pixels: with origin (10, 20), a rectangle starting at (10, 20) is copied from
// (0, 0). QImage::copy makes an independent image, so the result may outlive the DC, as
// SavedPicture needs.
QImage CStockGraph::CopyToBitmap(const platform::Rect &rect, const CStockGraphMemDC &dc) const {
    if (rect.isEmpty())
        return {};
    const platform::Point origin = dc.GetWindowOrg();
    return dc.Bitmap().copy(rect.left - origin.x, rect.top - origin.y, rect.width(), rect.height());
}

// Returns false for a null picture, an empty path, an empty encoding or a failed replacement;
// SaveBitmap shows one message for them all.
bool CStockGraph::WriteBmpFile(const QImage &bitmap, const QString &path) const {
    if (bitmap.isNull() || path.isEmpty())
        return false;
    // The depth comes from the callback if set, else from the primary screen, else from
    // kFallbackDepth. It decides only the bits per pixel of the file, as the source is always
    // converted to 32 bits first.
    int depth = kFallbackDepth;
    if (m_displayDepth)
        depth = m_displayDepth();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        depth = screen->depth();
    // RGB32 stores each pixel in four bytes, which lets the encoder read the image as uint32_t and
    // makes bytesPerLine() / 4 the row length in pixels: 404 bytes are 101 pixels.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    const std::vector<uint8_t> bytes =
        bmpfile::Encode(reinterpret_cast<const uint32_t *>(image.constBits()), image.width(), image.height(),
                        static_cast<int>(image.bytesPerLine() / 4), bmpfile::BitsForDepth(depth));
    if (bytes.empty())
        return false;
    // The view only refers to the bytes, so the vector must stay alive until replaceFile returns.
    return platform::replaceFile(path.toStdString(),
                                 std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// ---- the clipboard ----

int CStockGraph::CopyRecordsToClipboard() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The series shown in the record grid comes first; RecordSeries() serves when there is no grid
    // or the grid has no series. Returns 0 with nothing copied if neither gives one, else 1.
    const CKData *series = m_pRecordGrid && m_pRecordGrid->Series() ? m_pRecordGrid->Series() : RecordSeries();
    if (!clipboard || !series)
        return 0;
    clipboard->setText(QString::fromStdU16String(recordtext::RecordsClipboardText(*series)));
    return 1;
}

// ---- the intraday engine ----

std::unique_ptr<QMenu> CSimpleStockGraph::BuildContextMenu() {
    std::unique_ptr<QMenu> menu = platform::ui::createPopupMenu(IDR_INTRADAY_MENU, 0);
    if (menu)
        MarkContextMenu(*menu);
    return menu;
}

// Only sets marks and never clears one. That is enough because BuildContextMenu calls it on a
// newly created menu.
void CSimpleStockGraph::MarkContextMenu(QMenu &menu) {
    for (QAction *action : menu.actions()) {
        const uint32_t command = platform::ui::commandOf(action);
        // The item is marked only if its minutes equal the current period, so with 5 minutes per
        // bar it is 22781; a period missing from the table marks no period item.
        if (const Mark *mark = findMark(kIntradayPeriodMarks, command); mark && mark->value == GetMinutesPerBar())
            setChecked(action, true);
        else if (command == ID_LEGEND && GetLegendFlag())
            setChecked(action, true);
    }
}

void CSimpleStockGraph::OpenSettingsDialog() {
    QWidget *window = GetOwner() ? GetOwner()->Window() : nullptr;
    CSetParamStockGraph dialog(window);
    dialog.m_owner = window;
    dialog.m_customPeriod = GetMinutesPerBar();
    dialog.DoModal();
}

// Without a clicked pane nothing opens; there is no default technique as in CStockGraph.
void CSimpleStockGraph::OpenParamDialog() {
    if (GetClickedPane() < 0)
        return;
    CSetParamDlg dialog(GetOwner() ? GetOwner()->Window() : nullptr);
    dialog.m_selectTechniqueId = GetClickedPane();
    dialog.DoModal();
}
