// The on-screen keyboard: 10 digit and 26 letter keys whose captions take a new random order at
// each opening; a key types the first character of its caption into the target field without
// taking the focus from it.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "Quorvex/windows/account/BankTransferRules.h"

class QLineEdit;
class QPushButton;

class CSoftkeyBoardDlg : public QDialog {
public:
    // The digit keys 0 to 9 and the letter keys a to z, by control id.
    static constexpr std::array<uint32_t, 10> kDigitKeys = {1058, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057};
    static constexpr std::array<uint32_t, 26> kLetterKeys = {1059, 1060, 1061, 1062, 1063, 1064, 1065, 1076, 1077,
                                                             1078, 1069, 1070, 1071, 1072, 1073, 1074, 1075, 1066,
                                                             1067, 1068, 1079, 1080, 1081, 1082, 1083, 1084};
    static constexpr uint32_t IDC_CAPITALS = 1085;

    explicit CSoftkeyBoardDlg(QLineEdit *target, RandomBelow random = SystemRandomBelow, QWidget *parent = nullptr);

    // At the mouse cursor, the keys in a new order.
    void OnInitDialog();
    void ToggleCapitals();
    bool Capitals() const { return m_capitals; }
    QPushButton *Key(uint32_t id) const;

private:
    void shuffle(std::span<const uint32_t> ids);
    void type(uint32_t id);

    QLineEdit *m_target;
    RandomBelow m_random;
    bool m_capitals = false;
};
