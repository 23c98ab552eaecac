#pragma once

#include <QString>

#include "platform/system_proxy.h"

struct ProxyLookupResult {
    QString host;  // empty: none found
    QString port;  // as written; the caller reads a port that is not a number as 80
    bool useProxy = false;
};

// The proxy for a protocol ("HTTP") from the desktop's proxy values: nothing unless switched on;
// from a "protocol=host:port" list the entry of that protocol; the default port when none is
// written; "localhost" and "127.0.0.1" are returned but not to be used.
ProxyLookupResult LookupProxy(const SystemProxyValues& values, const QString& protocol, int defaultPort);
