/*
 * Runs three name commands from the command line: import-names, export-names and
 * export-contributors. Each parses its words with parse, reports a wrong call with wrongCall as
 * status 2, and opens the committee with openCommittee. It then hands the file to NameImport or
 * NameExport together with an Interruptible sink, so INT or TERM stops the work at a point the
 * import or export chooses. Exports turn their result into a status through exportStatus, which
 * gives 128 plus the signal when one stopped them.
 */
#include "cli/names_exchange_command.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <optional>

#include "core/committee/book.h"
#include "core/exchange/name_export.h"
#include "core/exchange/name_import.h"
#include "core/names/filtered_export.h"
#include "platform/prompter.h"
#include "platform/signal_watcher.h"
#include "store/opt_data.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/tdm.h"

namespace NamesExchangeCommand {

namespace {

// FILERID FILE and the options after them ("--name value" or "--name=value").
struct Call {
    // Holds the words that do not start with "--", in order. A call is right only with exactly two
    // of them: the filer ID and the file.
    QStringList positional;
    // Maps each option name, without its dashes, to its value. A flag given without "=" maps to an
    // empty value, and a repeated option keeps its last value.
    QHash<QString, QString> options;
    // Empty when the call is right; otherwise it holds the first problem found, after which
    // parsing stopped.
    QString problem;
};

// Reading starts at index 1 because the command's name is at 0. For ["export-contributors", "C1",
// "out.txt", "--city", "Tampa", "--with-totals"], the positional words are C1 and out.txt, and the
// options are city=Tampa plus with-totals with an empty value.
Call parse(const QStringList& args, const QSet<QString>& known, const QSet<QString>& flags = {}) {
    Call call;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            call.positional << a;
            continue;
        }
        QString name = a.mid(2);
        QString value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        } else if (!flags.contains(name)) {
            // A value option given as the last word has nothing to take, which is a problem.
            if (i + 1 >= args.size()) {
                call.problem = QStringLiteral("The option --%1 needs a value.").arg(name);
                return call;
            }
            value = args.at(++i);
        }
        // The name is checked only after its value was taken. So "--bogus x" is reported as an
        // unknown option rather than leaving x behind as a third positional word.
        if (!known.contains(name) && !flags.contains(name)) {
            call.problem = QStringLiteral("Unknown option --%1.").arg(name);
            return call;
        }
        call.options.insert(name, value);
    }
    // This check is reached only when no earlier problem stopped the parse.
    if (call.positional.size() != 2) call.problem = QStringLiteral("Give the filer ID and the file.");
    return call;
}

// Opens the data module and gives the committee's Book; none when that fails (the reason has been
// shown).
std::optional<Book> openCommittee(Tdm& dm, const QString& filerId) {
    // dm.open reports its own failure, so nothing more is shown here.
    if (!dm.open()) return std::nullopt;
    try {
        dm.readPreferences();
        if (!FilerIDExists(dm, filerId)) {
            dm.prompter().error(QStringLiteral("No committee with the filer ID %1.").arg(filerId));
            return std::nullopt;
        }
    } catch (const DbError& e) {
        dm.prompter().error(e.message());
        return std::nullopt;
    }
    // The Book is built only after the committee was found. A failed lookup and a store error both
    // give none, with the message already shown.
    return Book(dm, filerId);
}

// Stops the work at its next safe point once INT or TERM came.
class Interruptible : public ProgressSink {
public:
    // poll runs before caught is read, so a signal that arrived since the last check is seen at
    // this point.
    bool cancelRequested() override {
        SignalWatcher::poll();
        return SignalWatcher::caught() != 0;
    }
};

// The status of an export: 128 + the signal when one stopped it before the file was put in place.
int exportStatus(bool ok) {
    if (ok) return 0;
    // With INT (2) the status is 130. A failure with no signal caught gives 1.
    return SignalWatcher::caught() != 0 ? 128 + SignalWatcher::caught() : 1;
}

// Tries three forms on the trimmed text, and the first that fits wins: "07/01/2024", "7/1/2024"
// and "2024-07-01" all give July 1, 2024. The output is written only on success.
bool parseDate(const QString& text, QDate* date) {
    for (const QString& format : {QStringLiteral("MM/dd/yyyy"), QStringLiteral("M/d/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(text.trimmed(), format);
        if (d.isValid()) {
            *date = d;
            return true;
        }
    }
    return false;
}

int wrongCall(Prompter& prompter, const QString& problem, const QString& usageLine) {
    prompter.error(problem + QStringLiteral("\nUsage: ledra-cli ") + usageLine);
    return 2;
}

const QString kImportUsage = QStringLiteral("import-names FILERID FILE [--replace all|none]");
const QString kExportNamesUsage = QStringLiteral("export-names FILERID FILE");
const QString kExportContributorsUsage = QStringLiteral("export-contributors FILERID FILE [criteria] | --with-totals");

}  // namespace

QString usage() {
    return QStringLiteral(
        "  import-names FILERID FILE [--replace all|none]\n"
        "              import the names of the tab-delimited file FILE (first line: the column\n"
        "              headings) into the committee FILERID; a name that exists already is\n"
        "              replaced (all) or kept (none); without --replace the first one stops the\n"
        "              import. Prints the summary and where the import log was saved\n"
        "  export-names FILERID FILE\n"
        "              write every name of the committee to the tab-delimited file FILE\n"
        "  export-contributors FILERID FILE [--city X] [--state X] [--zip X]\n"
        "              [--affiliation X] [--occupation X] [--employer X] [--event X]\n"
        "              [--min AMOUNT] [--max AMOUNT] [--from DATE] [--to DATE]\n"
        "              [--entered-from DATE] [--entered-to DATE] [--sort FIELD[,FIELD[,FIELD]]]\n"
        "              write the committee's contributors (individual and in-kind contributions)\n"
        "              with their sums to FILE; texts are patterns with % as the wildcard, DATE is\n"
        "              mm/dd/yyyy (--to and --entered-to are not included), FIELD is NAME, CITY,\n"
        "              ZIP, CONTRIBUTION or AFFILIATION\n"
        "  export-contributors FILERID FILE --with-totals [--cycle YEAR]\n"
        "              write the contributors of the limit window of the current cycle (or YEAR)\n"
        "              with the net amount given and the date of the last contribution\n");
}

int importNames(const QStringList& args, QTextStream& out, Prompter& prompter) {
    const Call call = parse(args, {QStringLiteral("replace")});
    if (!call.problem.isEmpty()) return wrongCall(prompter, call.problem, kImportUsage);
    // Without --replace, Ask is passed. Per the usage, the first name that exists already then
    // stops the import, and that name comes back in cancelledAt.
    NameImport::Replace replace = NameImport::Replace::Ask;
    if (call.options.contains(QStringLiteral("replace"))) {
        const QString how = call.options.value(QStringLiteral("replace"));
        if (how == QLatin1String("all")) replace = NameImport::Replace::All;
        else if (how == QLatin1String("none")) replace = NameImport::Replace::None;
        else return wrongCall(prompter, QStringLiteral("--replace takes all or none."), kImportUsage);
    }
    const QString file = call.positional.at(1);
    Tdm dm(prompter);
    const std::optional<Book> book = openCommittee(dm, call.positional.at(0));
    if (!book) return 1;
    // INT or TERM stops the import before its next record; the names written so far are kept.
    Interruptible sink;
    const NameImport::Result r = NameImport::Import(*book, file, sink, replace);
    // Cancelled has two causes. A signal leaves cancelledAt empty, while an existing name under
    // Ask sets it. Only a signal returns 128 plus the signal number, and the count is grouped in
    // English style, so 12345 prints as "12,345".
    if (r.outcome == NameImport::Result::Outcome::Cancelled && r.cancelledAt.isEmpty() && SignalWatcher::caught() != 0) {
        out.flush();
        prompter.error(QStringLiteral("Interrupted: %1 names written, the rest not imported.")
                           .arg(QLocale(QLocale::English).toString(r.added + r.updated)));
        return 128 + SignalWatcher::caught();
    }
    // The summary is printed only for a run that neither failed nor stopped at an existing name.
    // The log path is printed whenever the import gave one, failures included.
    if (r.outcome != NameImport::Result::Outcome::Failed && r.cancelledAt.isEmpty())
        for (const QString& line : r.summary) out << line << "\n";
    if (!r.logPath.isEmpty()) out << "log: " << r.logPath << "\n";
    switch (r.outcome) {
        case NameImport::Result::Outcome::Complete: return 0;
        case NameImport::Result::Outcome::Cancelled:
            prompter.error(QStringLiteral("Import stopped at the name %1, which exists already: %2 names added, "
                                          "%3 updated. Run the import again with --replace all or --replace none.")
                               .arg(r.cancelledAt)
                               .arg(r.added)
                               .arg(r.updated));
            return 1;
        case NameImport::Result::Outcome::Failed: return 1;
    }
    // Reached only for an outcome outside the three handled in the switch.
    return 1;
}

int exportNames(const QStringList& args, QTextStream&, Prompter& prompter) {
    // No option is known here, so any "--" word is a wrong call.
    const Call call = parse(args, {});
    if (!call.problem.isEmpty()) return wrongCall(prompter, call.problem, kExportNamesUsage);
    Tdm dm(prompter);
    const std::optional<Book> book = openCommittee(dm, call.positional.at(0));
    if (!book) return 1;
    Interruptible sink;
    return exportStatus(NameExport::ExportNames(*book, call.positional.at(1), &sink));
}

int exportContributors(const QStringList& args, QTextStream&, Prompter& prompter) {
    // The text criteria are patterns with % as the wildcard and go into the criteria exactly as
    // given.
    const QSet<QString> texts = {QStringLiteral("city"),       QStringLiteral("state"),    QStringLiteral("zip"),
                                 QStringLiteral("affiliation"), QStringLiteral("occupation"), QStringLiteral("employer"),
                                 QStringLiteral("event")};
    const QSet<QString> dates = {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("entered-from"),
                                 QStringLiteral("entered-to")};
    // known lists the value options; with-totals is passed separately as the only flag.
    QSet<QString> known = texts + dates;
    known << QStringLiteral("min") << QStringLiteral("max") << QStringLiteral("sort") << QStringLiteral("cycle");
    const Call call = parse(args, known, {QStringLiteral("with-totals")});
    if (!call.problem.isEmpty()) return wrongCall(prompter, call.problem, kExportContributorsUsage);
    const bool totals = call.options.contains(QStringLiteral("with-totals"));

    FilteredExport::Criteria criteria;
    for (auto it = call.options.constBegin(); it != call.options.constEnd(); ++it) {
        const QString& name = it.key();
        const QString& value = it.value();
        // With --with-totals, any option other than --cycle is a wrong call. QHash order is not
        // fixed, so when several options are wrong, the one reported can differ between runs.
        if (totals && name != QLatin1String("with-totals") && name != QLatin1String("cycle"))
            return wrongCall(prompter, QStringLiteral("--with-totals takes no criteria."), kExportContributorsUsage);
        if (!totals && name == QLatin1String("cycle"))
            return wrongCall(prompter, QStringLiteral("--cycle goes with --with-totals."), kExportContributorsUsage);
        if (name == QLatin1String("city")) criteria.city = value;
        else if (name == QLatin1String("state")) criteria.state = value;
        else if (name == QLatin1String("zip")) criteria.zip = value;
        else if (name == QLatin1String("affiliation")) criteria.affiliation = value;
        else if (name == QLatin1String("occupation")) criteria.occupation = value;
        else if (name == QLatin1String("employer")) criteria.employer = value;
        else if (name == QLatin1String("event")) criteria.event = value;
        else if (name == QLatin1String("min") || name == QLatin1String("max")) {
            Currency amount;
            if (!Currency::parse(value, &amount))
                return wrongCall(prompter, QStringLiteral("--%1 takes an amount such as 100.00.").arg(name),
                                 kExportContributorsUsage);
            (name == QLatin1String("min") ? criteria.minimum : criteria.maximum) = amount;
        } else if (dates.contains(name)) {
            QDate date;
            if (!parseDate(value, &date))
                return wrongCall(prompter, QStringLiteral("--%1 takes a date such as 07/01/2024.").arg(name),
                                 kExportContributorsUsage);
            if (name == QLatin1String("from")) criteria.from = date;
            else if (name == QLatin1String("to")) criteria.to = date;
            else if (name == QLatin1String("entered-from")) criteria.enteredFrom = date;
            else criteria.enteredTo = date;
        } else if (name == QLatin1String("sort")) {
            // The value is upper-cased, split at commas without empty parts, and each part
            // trimmed, so "name, zip" gives NAME and ZIP.
            criteria.sort = value.toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString& f : criteria.sort) f = f.trimmed();
            // The count is checked before the field names, so four valid fields still fail here.
            if (criteria.sort.size() > 3)
                return wrongCall(prompter, QStringLiteral("--sort takes at most three fields."), kExportContributorsUsage);
            for (const QString& f : std::as_const(criteria.sort))
                if (!FilteredExport::SortFields().contains(f))
                    return wrongCall(prompter,
                                     QStringLiteral("Cannot sort by %1: use NAME, CITY, ZIP, CONTRIBUTION or AFFILIATION.")
                                         .arg(f),
                                     kExportContributorsUsage);
        }
    }

    Tdm dm(prompter);
    const std::optional<Book> book = openCommittee(dm, call.positional.at(0));
    if (!book) return 1;
    const QString file = call.positional.at(1);
    Interruptible sink;
    if (totals) {
        // --cycle is read only after the committee is open, so a bad cycle is a wrong call (status
        // 2) reported after the store was opened. Its value replaces CurrentCycle in dm.opt()
        // after openCommittee has read the preferences.
        if (call.options.contains(QStringLiteral("cycle"))) {
            bool ok = false;
            const int cycle = call.options.value(QStringLiteral("cycle")).toInt(&ok);
            if (!ok) return wrongCall(prompter, QStringLiteral("--cycle takes an election year."), kExportContributorsUsage);
            dm.opt().CurrentCycle = cycle;
        }
        return exportStatus(NameExport::ExportContributors(*book, file, &sink));
    }
    // Without --with-totals, the filtered export runs with the criteria, which hold only the
    // options given.
    return exportStatus(NameExport::ExportFiltered(*book, file, criteria, &sink));
}

}  // namespace NamesExchangeCommand
