// The choice of the price level a hit or join button of the quick order window works from: the
// current price or one of the five ask (A1-A5) or bid (B1-B5) levels of the book.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

// 0 the current price, 1-5 the asks A1-A5, 6-10 the bids B1-B5.
using HitJoinLevel = int32_t;

class CHitJoinSelectDlg : public QDialog {
public:
    explicit CHitJoinSelectDlg(QWidget *parent = nullptr);

    void Setup(HitJoinLevel level, const QString &caption, const QString &title);
    int OnInitDialog();
    // IDOK or IDCANCEL; after IDOK the caller reads m_level.
    int DoModal();

    HitJoinLevel m_level = 0;
    QString m_caption;
    QString m_title;
};

// The radio button of a level, and the level of a radio button (-1 for another control).
uint32_t HitJoinLevelButton(HitJoinLevel level);
HitJoinLevel HitJoinButtonLevel(uint32_t controlId);
