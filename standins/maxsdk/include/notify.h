// Host notifications: plug-ins register a function for a notification code
// and the host calls it, with the parameter given at registration, each
// time it broadcasts that code.
#pragma once

#include "coreexp.h"

struct NotifyInfo {
    int intcode;
    void* callParam;
};

typedef void (*NOTIFYPROC)(void* param, NotifyInfo* info);

// Nonzero on success. A pair (function, parameter) is registered once per
// code; unregistering removes that pair for the code.
CoreExport int RegisterNotification(NOTIFYPROC proc, void* param, int code);
CoreExport int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);
// Calls every function registered for the code, in registration order.
CoreExport void BroadcastNotification(int code);
