// What a password edit holds, for a test to compare: the edit itself shows only stand-ins.
#pragma once

#include <QLineEdit>
#include <QString>

#include "platform/core/SecureMemory.h"
#include "platform/ui/SecretEdit.h"

namespace test_support {

inline QString secretText(const QLineEdit *edit) {
    platform::SecretText secret;
    platform::ui::readSecret(edit, secret);
    return QString::fromUtf16(secret.view().data(), static_cast<qsizetype>(secret.size()));
}

} // namespace test_support
