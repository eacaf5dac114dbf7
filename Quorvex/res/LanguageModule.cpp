// One language resource module: the shared layout compiled with this language's texts. The
// build compiles this file once per language (QX_LANGUAGE and QX_TEXTS name them) and exports
// only the table's entry point.
#include <cstdint>

#include "platform/ui/ResourceFormat.h"

namespace txt {
#define QX_TEXT(key, text) inline constexpr const char16_t *key = text;
#include QX_TEXTS
#undef QX_TEXT
} // namespace txt

#define TX(key) txt::key

namespace {
#include "Quorvex/res/Images.inc"
#include "Quorvex/res/Layout.inc"

const QxResourceTable kTable = {
    kQxResourceVersion, QX_LANGUAGE,        kStrings, QX_COUNT(kStrings), kMenus, QX_COUNT(kMenus),
    kDialogs,           QX_COUNT(kDialogs), kImages,  QX_COUNT(kImages),
};
} // namespace

extern "C" __attribute__((visibility("default"))) const QxResourceTable *QuorvexResourceTable(void) {
    return &kTable;
}
