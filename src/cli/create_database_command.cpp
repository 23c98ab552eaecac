#include "cli/create_database_command.h"

#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace {

// Answers the start-up's question whether to create a database the server does not have with
// Yes (the command asks for exactly that; it is the only question of the start-up) and passes
// every message on.
class CreatingPrompter : public Prompter {
public:
    explicit CreatingPrompter(Prompter& inner) : inner_(inner) {}
    Answer show(Kind kind, const QString& text, Buttons buttons, const QString& title) override {
        if (kind == Kind::Confirmation) {
            asked_ = true;
            return buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
        }
        return inner_.show(kind, text, buttons, title);
    }
    int question(const QString& text, int buttons) override { return inner_.question(text, buttons); }
    void engineError(const QString& message, const QString& nativeCode) override {
        inner_.engineError(message, nativeCode);
    }
    bool asked() const { return asked_; }

private:
    Prompter& inner_;
    bool asked_ = false;
};

}  // namespace

QString CreateDatabaseCommand::usage() {
    return QStringLiteral(
        "  create-database\n"
        "              create the database named in section [db] of the settings file, also\n"
        "              on a Firebird server, with the user and password given there, as a\n"
        "              first start does (nothing changes when it exists)\n");
}

int CreateDatabaseCommand::run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    if (args.size() != 1) {
        prompter.error(QStringLiteral("Usage: ledra-cli create-database"));
        return 2;
    }
    CreatingPrompter creating(prompter);
    Tdm dm(creating);
    // A local database is made by the start-up without asking, one on a server after the question.
    if (!dm.open()) return 1;
    int revision = 0;
    try {
        revision = dm.queryValue(QStringLiteral("SELECT DATABASEREVISION FROM GLOBALCONTROL")).toInt();
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 1;
    }
    if (creating.asked()) out << "created: " << dm.databaseFile() << "\n";
    out << "database: " << dm.databaseFile() << "\n"
        << "revision: " << revision << "\n";
    return 0;
}
