// The clock window's view: the computer's local time in digits as large as the window allows,
// redrawn each second.
#pragma once

#include <QFont>
#include <QTimer>
#include <QWidget>
#include <optional>

class QPainter;

class CClockView : public QWidget {
public:
    explicit CClockView(QWidget *parent = nullptr);

    // Starts the one-second tick (timer 0).
    void OnInitialUpdate();
    // Makes the font for the client height when it changed, narrowed while the width does not
    // hold the time at that height, then draws the time centred.
    void DrawClock(QPainter &painter);
    // The client height the font was made for (0: none yet).
    int FontBasis() const { return m_fontBasis; }
    const std::optional<QFont> &DigitFont() const { return m_font; }
    QTimer &Tick() { return m_timer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitFont();

    QTimer m_timer;
    std::optional<QFont> m_font;
    int m_fontBasis = 0;
    int m_heightPixels = 0; // the digits' size for the basis height
    int m_textWidth = 0;    // the time's width at that size
};
