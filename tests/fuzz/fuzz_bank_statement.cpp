// The bank statement files: OFX/QFX and delimited files, with a map (the input's map text, a
// line "%%", then the file) or with the headings guessed (no such line). A refused file gives
// no lines; an accepted one gives lines that each move money on a real date, and the OFX reader
// gives the same lines whether it is handed the bytes or the file.

#include "core/exchange/bank_statement.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::StartApplication();
    QByteArray mapText, file;
    Fuzz::SplitAtMarker(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &mapText, &file);
    ImportMap::Map map;
    QString error;
    const bool mapped = !mapText.isEmpty();
    if (mapped && !ImportMap::Parse(mapText, &map, &error, &BankStatement::Fields())) return 0;
    const QString path = Fuzz::WriteInput(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()),
                                          QStringLiteral("statement"));
    const BankStatement::Result r = BankStatement::Read(path, mapped ? &map : nullptr);
    if (!r.ok()) {
        if (!r.lines.isEmpty()) Fuzz::Fail(QStringLiteral("a refused statement gave lines"), {r.error});
        return 0;
    }
    for (const Reconciliation::StatementLine& line : r.lines) {
        if (!line.date.isValid()) Fuzz::Fail(QStringLiteral("a statement line without a date"), {line.description});
        if (line.amount.isZero()) Fuzz::Fail(QStringLiteral("a statement line that moves no money"), {line.description});
    }
    if (BankStatement::LooksLikeOfx(file.left(4096))) {
        const BankStatement::Result direct = BankStatement::ParseOfx(file);
        if (direct.error != r.error || direct.lines.size() != r.lines.size())
            Fuzz::Fail(QStringLiteral("the OFX reader reads the bytes and the file otherwise"), {direct.error, r.error});
    }
    return 0;
}
