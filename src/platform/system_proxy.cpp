/*
 * Reduces http_proxy (else HTTP_PROXY) to host or host:port; unset leaves the proxy off,
 * unparsable marks the values unreadable.
 */
#include "platform/system_proxy.h"

#include <QUrl>

SystemProxyValues ReadSystemProxyValues() {
    SystemProxyValues v;
    QString text = qEnvironmentVariable("http_proxy");
    if (text.isEmpty()) text = qEnvironmentVariable("HTTP_PROXY");
    text = text.trimmed();
    if (text.isEmpty()) return v;
    if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("http://"));
    const QUrl url(text);
    if (!url.isValid() || url.host().isEmpty()) {
        v.readable = false;
        return v;
    }
    v.proxyEnable = 1;
    v.proxyServer = url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
    return v;
}
