// Moving values between a dialog's members and its controls (found by id). Saving a text that
// is not a number shows the class library's box ("Please enter an integer." / "Please enter a
// number.", strings of the current resources), puts the focus on the control and fails the
// exchange; later steps of a failed exchange do nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

namespace platform::ui {

// The class library's parse and range texts, carried by every language module.
enum DataExchangeStringId : uint32_t {
    AFX_IDP_PARSE_INT = 0xF110,
    AFX_IDP_PARSE_REAL = 0xF111,
    AFX_IDP_PARSE_INT_RANGE = 0xF112,
    AFX_IDP_PARSE_REAL_RANGE = 0xF113,
    AFX_IDP_PARSE_STRING_SIZE = 0xF114,
};

class DataExchange {
public:
    // save = true: controls to members (the class library's "save and validate"). A quiet
    // exchange reports nothing: a text that does not parse leaves its member and the rest goes on.
    enum Reporting { Report, Quiet };
    DataExchange(QWidget *host, bool save, Reporting reporting = Report)
        : host_(host), save_(save), quiet_(reporting == Quiet) {}

    bool saving() const { return save_; }
    bool failed() const { return failed_; }

    void text(uint32_t id, QString &value);
    void text(uint32_t id, int32_t &value);
    void text(uint32_t id, double &value);
    // 0 or 1 (2 for a partly checked box).
    void check(uint32_t id, int32_t &value);
    // The index of the checked radio button of the group that starts at `firstId`, -1 for none.
    void radio(uint32_t firstId, int32_t &value);
    // The selected index of a combo box or list, -1 for none.
    void comboIndex(uint32_t id, int32_t &value);

    // Checks after a save; a value outside shows the range text and fails.
    void minMax(uint32_t id, int32_t value, int32_t low, int32_t high);
    void minMax(uint32_t id, double value, double low, double high);
    void maxChars(uint32_t id, const QString &value, int count);

private:
    void fail(uint32_t id, uint32_t stringId, const QString &fallback, const QStringList &args = {});
    QWidget *controlOf(uint32_t id) const;
    QString controlText(uint32_t id) const;
    void setControlText(uint32_t id, const QString &text);

    QWidget *host_;
    bool save_;
    bool quiet_;
    bool failed_ = false;
};

// Whole-text numbers as the exchange reads them (white space around is allowed).
bool parseInt(const QString &text, int32_t &value);
bool parseDouble(const QString &text, double &value);

} // namespace platform::ui
