#pragma once

#include <QString>

// The desktop's proxy settings as two raw values: whether a proxy is switched on and the server
// text, either "host:port" or a list "protocol=host:port;protocol=host:port".
struct SystemProxyValues {
    bool readable = true;  // false: the settings could not be read
    int proxyEnable = 0;   // 1: switched on
    QString proxyServer;
};

// On this platform the desktop's proxy is the "http_proxy" variable of the session ("HTTP_PROXY"
// when that is unset): switched on when it is set, its host and port as the server.
SystemProxyValues ReadSystemProxyValues();
