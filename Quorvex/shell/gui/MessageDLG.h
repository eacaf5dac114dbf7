// The notice popup on template 168: one plain text on a coloured background with an OK
// button. Modeless; it deletes itself when closed, so an owner's list of QPointers loses it
// at that moment and nothing is ever deleted twice.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>

class CMessageDLG : public QDialog {
    Q_OBJECT
public:
    explicit CMessageDLG(QWidget *parent = nullptr);

    // A copy of the text, drawn as it stands (no markup, no mnemonics).
    void SetText(const QString &text);
    // The background colour (0x00BBGGRR).
    void SetBackColor(uint32_t colour);

    const QString &Text() const { return m_text; }
    std::optional<QColor> BackColor() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_background;
    QString m_text;
    QFont m_font;
};
