// A template's up-down control (a QSpinBox the builder makes) as a pair of arrows that report
// steps: the owner keeps the value in its own edit and is told +1 for the up arrow and -1 for the
// down arrow (the platform's negative delta for up, with the control's default range).
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace platform::ui {

// Makes control `id` of `host` report its steps to `step`; false when there is no such spin box.
bool onSpinStep(QWidget *host, uint32_t id, std::function<void(int direction)> step);

} // namespace platform::ui
