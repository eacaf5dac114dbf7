// The computer-time alert (template 182): modeless, made once by the window manager and hidden
// by CloseAllWindows. It shows how far the computer's clock is from the server's; OK moves the
// clock by that offset (through shell::computerClock) and hides, Cancel only hides. A clock
// that cannot be set is reported with its reason.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class CTimeAlertDlg : public QDialog {
public:
    enum : uint32_t { IDC_TEXT = 1191 };
    static constexpr uint32_t kTemplate = 182;

    explicit CTimeAlertDlg(QWidget *parent = nullptr);

    // The text of static 1191 and the clock offset (server minus computer, 100-ns units);
    // the captions follow the current language.
    void SetAlert(const QString &text, int64_t offset100ns);
    int64_t Offset() const { return m_offset; }
    QString Text() const;

    // OK: move the clock, hide, report a failure.
    void accept() override;
    // Cancel: hide.
    void reject() override { hide(); }

private:
    void ApplyTemplateTexts();

    int64_t m_offset = 0;
};

// The strings of a clock that could not be set: the box and its reasons.
enum TimeAlertString : uint32_t {
    IDS_CLOCK_NOT_SET = 3302, // "...: %s" with the reason
    IDS_CLOCK_NOT_PERMITTED = 3303,
    IDS_CLOCK_NOT_AUTHORISED = 3304,
    IDS_CLOCK_TIME_SYNC_ON = 3305,
};
