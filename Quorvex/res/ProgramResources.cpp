// The program's own string table and pictures.
#include "Quorvex/res/ProgramResources.h"

namespace {
#include "Quorvex/res/Images.inc"

// Builds one constant resource table from these strings and the included pictures, and hands out
// its address, so callers own nothing.
const QxResString kStrings[] = {
    {IDP_OLE_INIT_FAILED, u"OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {IDS_UPDATE_INFO_ERROR, u"Get update infomation error."},
};

// Fields go by position; menus and dialogs are null with count 0.
const QxResourceTable kTable = {
    kQxResourceVersion,
    0,
    kStrings,
    sizeof(kStrings) / sizeof(kStrings[0]),
    nullptr,
    0,
    nullptr,
    0,
    kImages,
    sizeof(kImages) / sizeof(kImages[0]),
};
} // namespace

const QxResourceTable *ProgramResourceTable() {
    return &kTable;
}
