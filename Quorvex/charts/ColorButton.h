// A push button that shows a colour and, when clicked, opens the colour popup under itself. It
// passes what the popup reports on to its parent as signals carrying the colour and its own
// control id, in the order the chart settings dialog relies on.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <cstdint>

#include "Quorvex/charts/ColourPopupLayout.h"

#include "Quorvex/charts/ColourPopup.h"

class CColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget *parent = nullptr);

    // 0xFF000000 is the automatic colour: the button then shows its default colour.
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour);
    COLORREF GetDefaultColour() const { return m_defaultColour; }
    void SetDefaultColour(COLORREF colour);
    // The colour the button shows: its own, or the default one for the automatic colour.
    COLORREF ShownColour() const;

    bool IsPopupOpen() const { return m_popupOpen != 0; }
    CColourPopup *Popup() const { return m_popup; }
    int ControlId() const;

    QString m_defaultText;
    QString m_customText;
    int32_t m_trackSelection = 0; // nothing sets it: the colour changes only when a choice ends

signals:
    void highlightChanged(COLORREF colour, int controlId); // WM_USER+1001
    void popupOpening(COLORREF colour, int controlId);     // WM_USER+1002
    void popupClosed(COLORREF colour, int controlId);      // WM_USER+1003
    void colourChosen(COLORREF colour, int controlId);     // WM_USER+1004
    void choiceCancelled(COLORREF colour, int controlId);  // WM_USER+1005

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void OpenPopup();
    void OnPopupHighlight(COLORREF colour);
    void OnPopupChosen(COLORREF colour);
    void OnPopupCancelled(COLORREF colour);

    COLORREF m_colour = colourpopup::kAutomatic;
    COLORREF m_defaultColour;
    int32_t m_popupOpen = 0;
    QPointer<CColourPopup> m_popup; // deletes itself when its selection ends
};
