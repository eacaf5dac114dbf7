#include "platform/ui/SpinButtons.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include "platform/ui/DialogBuilder.h"

namespace platform::ui {

bool onSpinStep(QWidget *host, uint32_t id, std::function<void(int direction)> step) {
    auto *spin = control<QSpinBox>(host, id);
    if (!spin)
        return false;
    // The box rests at 0 between steps, so every arrow press moves it off 0 and back.
    spin->setRange(-1, 1);
    spin->setValue(0);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setFocusPolicy(Qt::NoFocus);
    // An up-down control is its arrows: the resting 0 is no value of the owner's and stays unseen.
    if (auto *rest = spin->findChild<QLineEdit *>())
        rest->hide();
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [spin, step = std::move(step)](int value) {
        if (value == 0)
            return;
        {
            const QSignalBlocker quiet(spin);
            spin->setValue(0);
        }
        step(value > 0 ? 1 : -1);
    });
    return true;
}

} // namespace platform::ui
