// The device context the chart code draws on, under the name the chart routines use.
#pragma once

#include "platform/ui/DeviceContext.h"

using CDC = platform::ui::DeviceContext;
using platform::ui::COLORREF;
