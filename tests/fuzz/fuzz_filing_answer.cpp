// The filing service's answers, through the exchange the program runs against a fake service on
// the loopback network. The first byte chooses whether the input answers the check of the filer
// ID (the upload then answered with a receipt) or the upload, and whether the answers are shown
// as in debug mode. The exchange either accepts with the receipt the answer parser finds, or
// refuses without one; a refused check never uploads; nothing it says holds a control character.

#include <QFile>

#include "core/filing/filing_exchange.h"
#include "fuzz_support.h"
#include "store/log.h"
#include "support/fake_http_server.h"

namespace {

bool printable(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::StartApplication();
    static Log* log = new Log;
    static const QString archive = Fuzz::WriteInput(reinterpret_cast<const uint8_t*>("PK\x05\x06"), 4,
                                                    QStringLiteral("filing.zip"));
    const uint8_t mode = size > 0 ? data[0] : 0;
    if (size > 0) ++data, --size;
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool answersCheck = mode & 1;

    // The parser on its own: lines without CR, entries split at "=", escaping that leaves no
    // control character.
    const FilingAnswer answer = ParseFilingAnswer(body);
    for (const QString& line : answer.lines) {
        if (line.contains(QLatin1Char('\r')) || line.isEmpty()) Fuzz::Fail(QStringLiteral("an answer line kept a CR or is empty"));
        if (!printable(EscapeControlCharacters(line))) Fuzz::Fail(QStringLiteral("an escaped line holds a control character"));
    }
    const QString parsedReceipt = AcceptedReceipt(answer);
    if (!parsedReceipt.isEmpty() && (!answer.wellFormed || parsedReceipt.size() > 64 || !printable(parsedReceipt)))
        Fuzz::Fail(QStringLiteral("a receipt accepted from an answer that does not allow one"));

    // A service of its own for each input, so that an answer left unasked never answers the next.
    FakeHttpServer service;
    FakeHttpServer* server = &service;
    const qsizetype requestsBefore = 0;
    if (answersCheck) {
        server->enqueue(FakeHttpServer::Reply::ok(body));
        server->enqueue(FakeHttpServer::Reply::ok("status=ok\r\nReceipt=R-42\r\n"));
    } else {
        server->enqueue(FakeHttpServer::Reply::ok("status=ok\r\n"));
        server->enqueue(FakeHttpServer::Reply::ok(body));
    }
    FilingExchangeSettings settings;
    settings.baseUrl = server->url(QStringLiteral("/filing/"));
    settings.filerId = Fuzz::kFilerId;
    settings.debugMode = mode & 2;
    FilingExchange exchange(*log, settings);
    FilingLimits limits;
    limits.connectMs = 2000;
    limits.readMs = 2000;
    limits.overallMs = 4000;
    exchange.setLimits(limits);
    QStringList said;
    QObject::connect(&exchange, &FilingExchange::status, [&said](const QString& line) { said << line; });
    const bool accepted = exchange.run(archive);
    const qsizetype requests = server->requests().size() - requestsBefore;

    for (const QString& line : said)
        if (!printable(line)) Fuzz::Fail(QStringLiteral("the exchange said a control character"), said);
    if (accepted != !exchange.receipt().isEmpty())
        Fuzz::Fail(QStringLiteral("accepted without a receipt, or a receipt without acceptance"), said);
    if (answersCheck) {
        const bool checkPassed = answer.wellFormed && answer.value(QStringLiteral("status")).value_or(QString()).toLower() ==
                                                          QLatin1String("ok");
        if (!checkPassed && (accepted || requests != 1))
            Fuzz::Fail(QStringLiteral("a refused filer-ID check went on to the upload"), said);
        if (checkPassed && (!accepted || exchange.receipt() != QLatin1String("R-42")))
            Fuzz::Fail(QStringLiteral("a passed filer-ID check did not lead to the receipt"), said);
    } else if (exchange.receipt() != parsedReceipt) {
        Fuzz::Fail(QStringLiteral("the exchange took another receipt than the answer holds: ") + exchange.receipt(), said);
    }
    return 0;
}
