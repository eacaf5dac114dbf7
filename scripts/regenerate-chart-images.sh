#!/bin/sh
# Rewrites the chart tests' expected images (tests/charts/expected/*.png) from what the code draws
# now. Run it only after a change that is meant to alter the pictures, and look at every changed
# image before committing it.
set -eu
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev -j3 --target chart_drawing_tests stock_tick_graph_tests stock_graph_tests
QT_QPA_PLATFORM=offscreen QUORVEX_REGENERATE_IMAGES=1 build/dev/bin/chart_drawing_tests
QT_QPA_PLATFORM=offscreen QUORVEX_REGENERATE_IMAGES=1 build/dev/bin/stock_tick_graph_tests
QT_QPA_PLATFORM=offscreen QUORVEX_REGENERATE_IMAGES=1 build/dev/bin/stock_graph_tests --gtest_filter="ChartImages.*"
git status --short tests/charts/expected
