// The resources compiled into the program itself: what is shown before any language module
// loads (start-up failures, the update check) and the pictures, in case no module loads.
#pragma once

#include <cstdint>

#include "platform/ui/ResourceFormat.h"

enum ProgramStringId : uint32_t {
    IDP_OLE_INIT_FAILED = 100,
    IDS_UPDATE_INFO_ERROR = 106,
};

const QxResourceTable *ProgramResourceTable();
