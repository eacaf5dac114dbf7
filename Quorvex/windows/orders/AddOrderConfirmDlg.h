// The confirmation of a new order: the order's text on the buy or the sell colour, "是" to send it,
// "否" or Escape not to.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

class CAddOrderConfirmDlg : public QDialog {
public:
    explicit CAddOrderConfirmDlg(QWidget *parent = nullptr);

    // The background colour and the text font; called once, before the dialog shows.
    void SetColour(uint32_t colour);
    void SetText(std::u16string_view text);
    const QString &Text() const { return m_text; }
    // IDOK or IDCANCEL.
    int DoModal();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<uint32_t> m_colour;
    QFont m_textFont;
};
