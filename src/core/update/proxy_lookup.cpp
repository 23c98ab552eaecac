/*
 * Turns the desktop's proxy values into a host and port for one protocol. Values that are
 * unreadable or switched off give an empty result, a per-protocol list is narrowed to the matching
 * entry, and the text is then split at its first colon.
 */
#include "core/update/proxy_lookup.h"

#include <QStringList>

ProxyLookupResult LookupProxy(const SystemProxyValues& values, const QString& protocol, int defaultPort) {
    ProxyLookupResult r;
    if (!values.readable || values.proxyEnable != 1) return r;
    QString server = values.proxyServer;
    // An "=" marks a list such as "http=a:8080;ftp=b:21", where "HTTP" picks "a:8080". With no
    // matching entry the server becomes empty, which gives an empty host and useProxy false.
    if (server.contains(QLatin1Char('='))) {
        QString found;
        for (const QString& entry : server.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            if (entry.left(eq).trimmed().compare(protocol, Qt::CaseInsensitive) == 0) {
                found = entry.mid(eq + 1);
                break;
            }
        }
        server = found;
    }
    // "a:8080" gives host "a" and port "8080". A bare "a" takes defaultPort.
    const qsizetype colon = server.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        r.host = server.left(colon);
        r.port = server.mid(colon + 1);
    } else {
        r.host = server;
        r.port = QString::number(defaultPort);
    }
    r.useProxy = !r.host.isEmpty() && r.host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0 &&
                 r.host.compare(QStringLiteral("127.0.0.1"), Qt::CaseInsensitive) != 0;
    return r;
}
