// A push button painted in a colour of its owner's choice with bold text: the general settings'
// band colours and the order windows' buy and sell buttons.
#pragma once

#include <QFont>
#include <QPushButton>
#include <cstdint>

#include "Quorvex/shell/core/LogFont.h"

class CColorBtn : public QPushButton {
public:
    explicit CColorBtn(QWidget *parent = nullptr);

    // The face colour (the owner sets it; default 144, 200, 255).
    void SetFaceColour(COLORREF colour);
    COLORREF FaceColour() const { return m_faceColour; }
    // One centred line (default) or text centred in a rectangle inset by 3 pixels.
    void SetSingleLine(bool singleLine) { m_singleLine = singleLine ? 1 : 0; }

    // Where the text goes for a state: pressed moves it 1 pixel right and down.
    QRect TextRect(bool pressed) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    COLORREF m_faceColour;
    int32_t m_singleLine = 1;
    QFont m_font;
};
