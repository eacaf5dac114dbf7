// The messages a chart view takes as Qt events: redraw (the chart settings dialog posts it after a
// change), recompute the indicators (the professional engine posts it after the indicator
// parameter dialog) and new data (the chart's data pump sends it on the GUI thread when it
// appended records to the engine's product, and once more when it stops).
#pragma once

#include <QEvent>

inline const QEvent::Type kChartRedrawEvent = static_cast<QEvent::Type>(QEvent::User + 2);
inline const QEvent::Type kChartResetTechniquesEvent = static_cast<QEvent::Type>(QEvent::User + 3);
inline const QEvent::Type kChartDataArrivedEvent = static_cast<QEvent::Type>(QEvent::User + 10);
