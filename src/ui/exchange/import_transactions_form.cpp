/*
 * Lets the user pair the columns of a delimited transactions file with import fields and the
 * values of its type column with transaction kinds, then check or run the import. Settings flow
 * both ways. currentMap builds an ImportMap::Map from the combo boxes, the choosers in the grid's
 * first row and the kinds table, starting from map_ for whatever the window does not show.
 * applyMap and loadFile push a map back into those widgets. loadFile reads a preview and rebuilds
 * the grid, and refreshKinds then rebuilds the kinds table from the map and the file's type
 * values. runImport passes currentMap to TransactionImport::Import with an ImportTransactionsSink
 * that updates the status and bar and pumps events so Cancel is taken.
 */
#include "ui/exchange/import_transactions_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/exchange/name_import.h"
#include "core/ledger/kinds.h"
#include "platform/prompter.h"
#include "store/helpers.h"
#include "store/tdm.h"
#include "ui/base/file_dialogs.h"

namespace {

const QString kMapFilter = QStringLiteral("Import Map (*.ini)|*.ini|All Files (*.*)|*.*");
// Its data is an empty string, which currentMap treats as no field for that column.
const QString kNotImported = QStringLiteral("(not imported)");

// The caption of a field in the choosers.
QString fieldCaption(const QString& field) {
    static const QHash<QString, QString> captions = {
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("amount"), QStringLiteral("Amount")},
        {QStringLiteral("type"), QStringLiteral("Type (kind)")},
        {QStringLiteral("last"), QStringLiteral("Last name")},
        {QStringLiteral("first"), QStringLiteral("First name")},
        {QStringLiteral("middle"), QStringLiteral("Middle name")},
        {QStringLiteral("suffix"), QStringLiteral("Suffix")},
        {QStringLiteral("organization"), QStringLiteral("Organization")},
        {QStringLiteral("name"), QStringLiteral("Whole name (LAST, FIRST MI)")},
        {QStringLiteral("address1"), QStringLiteral("Address")},
        {QStringLiteral("address2"), QStringLiteral("Address 2")},
        {QStringLiteral("city"), QStringLiteral("City")},
        {QStringLiteral("state"), QStringLiteral("State")},
        {QStringLiteral("zip"), QStringLiteral("ZIP")},
        {QStringLiteral("employer"), QStringLiteral("Employer")},
        {QStringLiteral("occupation"), QStringLiteral("Occupation")},
        {QStringLiteral("memo"), QStringLiteral("Memo")},
        {QStringLiteral("check"), QStringLiteral("Check number")},
        {QStringLiteral("nametype"), QStringLiteral("Name type")},
    };
    // A field without an entry here is shown under its own key.
    return captions.value(field, field);
}

// A choice of kinds: "(none)" first, then each kind that can be imported, by number.
void fillKinds(QComboBox* box, const QString& none) {
    // The "none" entry carries -1, and currentMap treats any negative kind as no kind.
    box->addItem(none, -1);
    for (const TransactionKind& k : TransactionKinds()) {
        // Kinds for which SettlesAnotherRow is true are never offered.
        if (TransactionImport::SettlesAnotherRow(k.number)) continue;
        box->addItem(QStringLiteral("%1 - %2").arg(k.number).arg(k.title), k.number);
    }
}

// A value the box does not list selects index 0. For example, a saved map naming a kind that is
// not offered shows the box's first ("none") entry.
void select(QComboBox* box, const QVariant& data) {
    const int i = box->findData(data);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

}  // namespace

// Shows the progress in the window and lets it repaint and take "Cancel" every few milliseconds.
class ImportTransactionsSink : public ProgressSink {
public:
    // Throttled like the names sink, but without log lines: the outcome and report come back in
    // the Result.
    explicit ImportTransactionsSink(TImportTransactionsForm& form) : form_(form) { clock_.start(); }
    void setStep(const QString& text) override { form_.lblStatus_->setText(text); }
    void setPosition(int percent) override {
        form_.bar_->setValue(qBound(0, percent, 100));
        letEventsRun();
    }
    bool cancelRequested() override {
        letEventsRun();
        return form_.cancelRequested_;
    }

private:
    void letEventsRun() {
        // Pumps events at most once every 40 ms, so the status, the bar and Cancel stay responsive
        // without repainting on every row.
        if (clock_.elapsed() < 40) return;
        QCoreApplication::processEvents();
        clock_.restart();
    }
    TImportTransactionsForm& form_;
    QElapsedTimer clock_;
};

TImportTransactionsForm::TImportTransactionsForm(const Book& book, std::function<bool()> backup, QWidget* parent)
    : QDialog(parent), book_(book), dm_(book.dm()), backup_(std::move(backup)) {
    setObjectName(QStringLiteral("ImportTransactionsForm"));
    setWindowTitle(QStringLiteral("Import Transactions"));

    edtFile_ = new QLineEdit(this);
    edtFile_->setMinimumWidth(360);
    btnBrowse_ = new QPushButton(QStringLiteral("&Browse..."), this);
    btnLoadMap_ = new QPushButton(QStringLiteral("&Load Map..."), this);
    btnSaveMap_ = new QPushButton(QStringLiteral("&Save Map..."), this);
    auto* fileLabel = new QLabel(QStringLiteral("&File to import (comma, semicolon or tab delimited):"), this);
    fileLabel->setBuddy(edtFile_);

    cboDelimiter_ = new QComboBox(this);
    // Empty data means "guess". currentMap turns it into a null QChar.
    cboDelimiter_->addItem(QStringLiteral("Guess from the headings"), QString());
    cboDelimiter_->addItem(QStringLiteral("Comma"), QStringLiteral(","));
    cboDelimiter_->addItem(QStringLiteral("Semicolon"), QStringLiteral(";"));
    cboDelimiter_->addItem(QStringLiteral("Tab"), QStringLiteral("\t"));
    cboEncoding_ = new QComboBox(this);
    // The enum is stored as an int, and currentMap casts it back.
    cboEncoding_->addItem(QStringLiteral("Automatic"), int(Delimited::Encoding::Auto));
    cboEncoding_->addItem(QStringLiteral("UTF-8"), int(Delimited::Encoding::Utf8));
    cboEncoding_->addItem(QStringLiteral("Windows-1252"), int(Delimited::Encoding::Windows1252));
    cboDateFormat_ = new QComboBox(this);
    for (const QString& f : ImportMap::DateFormats()) cboDateFormat_->addItem(f, f);
    cboDefaultKind_ = new QComboBox(this);
    fillKinds(cboDefaultKind_, QStringLiteral("(from the type column)"));
    cboDefaultNameType_ = new QComboBox(this);
    // currentMap takes only values above 0 as a name type, so this -1 entry becomes nullopt.
    cboDefaultNameType_->addItem(QStringLiteral("(Vendor where allowed)"), -1);
    for (int t = 1; t <= 11; ++t) cboDefaultNameType_->addItem(QStringLiteral("%1 - %2").arg(t).arg(NameTypeName(t)), t);

    grid_ = new QTableWidget(this);
    // Cells are read-only. Fields are chosen through the combo boxes placed in row 0.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setMinimumHeight(260);
    // Column 0 holds the type-column value as text, and column 1 holds its kind chooser.
    tblKinds_ = new QTableWidget(0, 2, this);
    tblKinds_->setHorizontalHeaderLabels({QStringLiteral("Value of the type column"), QStringLiteral("Kind")});
    tblKinds_->horizontalHeader()->setStretchLastSection(true);
    tblKinds_->verticalHeader()->hide();
    tblKinds_->setMinimumWidth(420);

    btnCheck_ = new QPushButton(QStringLiteral("C&heck"), this);
    btnImport_ = new QPushButton(QStringLiteral("&Import"), this);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
    lblStatus_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    lstResult_ = new QListWidget(this);
    lstResult_->setMinimumHeight(120);
    lstResult_->setToolTip(QStringLiteral("Double-click a refused line to see it"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile_, 1);
    fileRow->addWidget(btnBrowse_);
    fileRow->addSpacing(12);
    fileRow->addWidget(btnLoadMap_);
    fileRow->addWidget(btnSaveMap_);
    auto* options = new QHBoxLayout;
    auto* read = new QFormLayout;
    read->addRow(QStringLiteral("&Delimiter:"), cboDelimiter_);
    read->addRow(QStringLiteral("&Encoding:"), cboEncoding_);
    read->addRow(QStringLiteral("Date &format:"), cboDateFormat_);
    auto* defaults = new QFormLayout;
    defaults->addRow(QStringLiteral("Kind of every &row:"), cboDefaultKind_);
    defaults->addRow(QStringLiteral("&Name type where a kind allows several:"), cboDefaultNameType_);
    options->addLayout(read);
    options->addSpacing(24);
    options->addLayout(defaults, 1);
    auto* gridBox = new QGroupBox(QStringLiteral("First rows of the file: choose the field of each column"), this);
    auto* gridLayout = new QVBoxLayout(gridBox);
    gridLayout->addWidget(grid_);
    auto* kindsBox = new QGroupBox(QStringLiteral("Kinds of the type column's values"), this);
    auto* kindsLayout = new QVBoxLayout(kindsBox);
    kindsLayout->addWidget(tblKinds_);
    auto* middle = new QHBoxLayout;
    middle->addWidget(gridBox, 3);
    middle->addWidget(kindsBox, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus_, 1);
    buttons->addWidget(btnCheck_);
    buttons->addWidget(btnImport_);
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addLayout(fileRow);
    layout->addLayout(options);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    layout->addWidget(bar_);
    layout->addWidget(lstResult_);
    resize(1100, 760);

    connect(btnBrowse_, &QPushButton::clicked, this, &TImportTransactionsForm::btnBrowseClick);
    connect(btnLoadMap_, &QPushButton::clicked, this, &TImportTransactionsForm::btnLoadMapClick);
    connect(btnSaveMap_, &QPushButton::clicked, this, &TImportTransactionsForm::btnSaveMapClick);
    connect(btnCheck_, &QPushButton::clicked, this, &TImportTransactionsForm::btnCheckClick);
    connect(btnImport_, &QPushButton::clicked, this, &TImportTransactionsForm::btnImportClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TImportTransactionsForm::btnCancelClick);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstResult_, &QListWidget::itemDoubleClicked, this, &TImportTransactionsForm::showLine);
    // editingFinished also fires when focus leaves. Comparing the normalized text with path_ keeps
    // an unchanged field from re-reading the file.
    connect(edtFile_, &QLineEdit::editingFinished, this, [this] {
        if (QDir::fromNativeSeparators(edtFile_->text().trimmed()) != path_) loadFile(edtFile_->text().trimmed());
    });
    // A different way of reading the file shows it again.
    for (QComboBox* box : {cboDelimiter_, cboEncoding_})
        connect(box, &QComboBox::activated, this, [this] {
            // A new delimiter or encoding changes the headings and rows. loadFile picks the new
            // choice up through currentMap.
            if (!path_.isEmpty()) loadFile(path_);
        });
    setRunning(false);
}

void TImportTransactionsForm::run(const Book& book, std::function<bool()> backup, QWidget* parent) {
    TImportTransactionsForm form(book, std::move(backup), parent);
    form.exec();
}

QString TImportTransactionsForm::statusText() const { return lblStatus_->text(); }
int TImportTransactionsForm::progress() const { return bar_->value(); }

QComboBox* TImportTransactionsForm::fieldChooser(int column) const {
    // Returns null when the column has no chooser, for example before a file is loaded or past the
    // last heading.
    return qobject_cast<QComboBox*>(grid_->cellWidget(0, column));
}

ImportMap::Map TImportTransactionsForm::currentMap() const {
    // Starting from map_ keeps settings the window has no control for.
    ImportMap::Map map = map_;
    const QString delimiter = cboDelimiter_->currentData().toString();
    // An empty data string becomes a null QChar ("guess"). Otherwise the first character is used,
    // e.g. "\t" for Tab.
    map.delimiter = delimiter.isEmpty() ? QChar() : delimiter.at(0);
    map.encoding = static_cast<Delimited::Encoding>(cboEncoding_->currentData().toInt());
    map.dateFormat = cboDateFormat_->currentData().toString();
    const int defaultKind = cboDefaultKind_->currentData().toInt();
    map.defaultKind = defaultKind >= 0 ? std::optional<int>(defaultKind) : std::nullopt;
    const int nameType = cboDefaultNameType_->currentData().toInt();
    map.defaultNameType = nameType > 0 ? std::optional<int>(nameType) : std::nullopt;
    // Until the widgets reflect a map (no file shown yet, or just after applyMap), the columns and
    // kinds of map_ are returned unchanged. Reading the empty or stale widgets would lose them.
    if (!widgetsHoldMap_) return map;
    if (!headings_.isEmpty()) {
        map.columns.clear();
        for (int c = 0; c < headings_.size(); ++c) {
            const QComboBox* box = fieldChooser(c);
            const QString field = box ? box->currentData().toString() : QString();
            // A field is taken from the first column that chooses it. If columns 2 and 5 both
            // choose "amount", column 2's heading is set and column 5 is ignored. "(not imported)"
            // gives an empty field and is skipped.
            if (!field.isEmpty() && map.heading(field).isEmpty()) map.setHeading(field, headings_.at(c));
        }
    }
    // Rows left on "(refused: no kind)" carry -1 and are dropped, so those values stay unmapped.
    map.kinds.clear();
    for (int r = 0; r < tblKinds_->rowCount(); ++r) {
        const auto* box = qobject_cast<QComboBox*>(tblKinds_->cellWidget(r, 1));
        const int kind = box ? box->currentData().toInt() : -1;
        if (kind >= 0) map.kinds.append({tblKinds_->item(r, 0)->text(), kind});
    }
    return map;
}

void TImportTransactionsForm::applyMap(const ImportMap::Map& map) {
    // Clearing widgetsHoldMap_ makes the loadFile below read the columns and kinds from the new
    // map rather than from the old choosers.
    map_ = map;
    widgetsHoldMap_ = false;
    // A null delimiter selects the empty-data "Guess from the headings" entry.
    select(cboDelimiter_, map.delimiter.isNull() ? QString() : QString(map.delimiter));
    select(cboEncoding_, int(map.encoding));
    select(cboDateFormat_, map.dateFormat);
    select(cboDefaultKind_, map.defaultKind.value_or(-1));
    select(cboDefaultNameType_, map.defaultNameType.value_or(-1));
    // Without a file, map_ holds the columns and kinds until one is loaded.
    if (!path_.isEmpty()) loadFile(path_);
}

void TImportTransactionsForm::loadFile(const QString& file) {
    const QString path = QDir::fromNativeSeparators(file);
    // Taken before the grid is cleared, so the choices made under the old grid carry over by
    // heading name.
    ImportMap::Map map = currentMap();
    const TransactionImport::Preview preview = TransactionImport::ReadPreview(path, map, kPreviewRows);
    grid_->clear();
    headings_.clear();
    // path_ is set even when reading fails, so the delimiter and encoding boxes can re-read the
    // file with other settings.
    path_ = path;
    edtFile_->setText(QDir::toNativeSeparators(path));
    // headings_ stays empty on error, so currentMap does not rebuild the columns from the emptied
    // grid.
    if (!preview.error.isEmpty()) {
        tblKinds_->setRowCount(0);
        grid_->setRowCount(0);
        grid_->setColumnCount(0);
        lblStatus_->setText(QStringLiteral("File error: ") + preview.error);
        return;
    }
    headings_ = preview.headings;
    grid_->setColumnCount(static_cast<int>(headings_.size()));
    // One extra row at the top holds the field choosers.
    grid_->setRowCount(static_cast<int>(preview.rows.size()) + 1);
    grid_->setHorizontalHeaderLabels(headings_);
    QStringList rowLabels = {QStringLiteral("Field")};
    for (int r = 0; r < preview.rows.size(); ++r) rowLabels << QString::number(r + 2);  // line numbers
    grid_->setVerticalHeaderLabels(rowLabels);
    for (int c = 0; c < headings_.size(); ++c) {
        auto* box = new QComboBox(grid_);
        box->addItem(kNotImported, QString());
        for (const QString& f : ImportMap::Fields()) box->addItem(fieldCaption(f), f);
        // The field the map gives this heading.
        for (const auto& m : map.columns)
            if (m.second.trimmed().compare(headings_.at(c).trimmed(), Qt::CaseInsensitive) == 0) select(box, m.first);
        grid_->setCellWidget(0, c, box);
        // A new field choice can change which column is the type column, so the kinds table is
        // rebuilt.
        connect(box, &QComboBox::activated, this, [this] { refreshKinds(); });
        for (int r = 0; r < preview.rows.size(); ++r) {
            const QStringList& fields = preview.rows.at(r);
            // Rows shorter than the headings get empty cells.
            grid_->setItem(r + 1, c, new QTableWidgetItem(c < fields.size() ? fields.at(c) : QString()));
        }
    }
    grid_->resizeColumnsToContents();
    lblStatus_->setText(QStringLiteral("%1 columns; the rows shown are the file's first %2.")
                            .arg(headings_.size())
                            .arg(preview.rows.size()));
    // Rebuilding the kinds table also marks the widgets as holding the map once a file is shown.
    refreshKinds();
}

void TImportTransactionsForm::refreshKinds() {
    // Reads the choosers first, including one that was just changed, so TypeValues uses the new
    // type column.
    const ImportMap::Map map = currentMap();
    const QStringList values = path_.isEmpty() ? QStringList() : TransactionImport::TypeValues(path_, map);
    // The values the map names come first, then those the file holds besides.
    QStringList shown;
    for (const auto& k : map.kinds) shown << k.first;
    // For example, a map that names "DON" and a file holding "DON" and "REF" give rows DON and
    // REF, with REF on "(refused: no kind)". Mapped values appear even when the file lacks them.
    for (const QString& v : values)
        if (!map.kindOf(v)) shown << v;
    // Removes every old row and its chooser before the new rows are built.
    tblKinds_->setRowCount(0);
    tblKinds_->setRowCount(static_cast<int>(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        auto* value = new QTableWidgetItem(shown.at(r));
        value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        tblKinds_->setItem(r, 0, value);
        auto* box = new QComboBox(tblKinds_);
        fillKinds(box, QStringLiteral("(refused: no kind)"));
        select(box, map.kindOf(shown.at(r)).value_or(-1));
        tblKinds_->setCellWidget(r, 1, box);
    }
    tblKinds_->resizeColumnToContents(0);
    // Once a file is shown, the choosers and table are the map's source. Without a file, map_
    // stays the source.
    if (!path_.isEmpty()) widgetsHoldMap_ = true;
}

void TImportTransactionsForm::setRunning(bool running) {
    running_ = running;
    // The field and kind choosers are locked along with the buttons while an import runs.
    for (QWidget* w : std::initializer_list<QWidget*>{btnImport_, btnCheck_, btnClose_, btnBrowse_, btnLoadMap_,
                                                      btnSaveMap_, grid_, tblKinds_})
        w->setEnabled(!running);
    btnCancel_->setEnabled(running);
}

void TImportTransactionsForm::reject() {
    // Closing while the rows are written would leave the person not knowing what happened;
    // "Cancel" stops the import, which then writes nothing.
    if (running_) {
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

void TImportTransactionsForm::btnBrowseClick() {
    const QString start = path_.isEmpty() ? QDir::homePath() : path_;
    const QString path = FileDialogs::getOpenFileName(
        this, QStringLiteral("Transactions to import"), start,
        QStringLiteral("Delimited files (*.csv;*.txt;*.tab)|*.csv;*.txt;*.tab|All Files (*.*)|*.*"));
    if (!path.isEmpty()) loadFile(path);
}

// Maps are looked for and saved beside the file being imported.
QString TImportTransactionsForm::mapStartName() const {
    // Uses the loaded file's folder, or the home folder when no file is loaded.
    const QString folder = path_.isEmpty() ? QDir::homePath() : QFileInfo(path_).absolutePath();
    return QDir(folder).filePath(QStringLiteral("transactions.ini"));
}

void TImportTransactionsForm::btnLoadMapClick() {
    const QString path = FileDialogs::getOpenFileName(this, QStringLiteral("Load Map"), mapStartName(), kMapFilter);
    if (path.isEmpty()) return;
    ImportMap::Map map;
    QString error;
    // On failure the current map and widgets are left untouched.
    if (!ImportMap::Read(path, &map, &error)) {
        dm_.prompter().error(QStringLiteral("The map could not be loaded.\n") + error);
        return;
    }
    applyMap(map);
}

void TImportTransactionsForm::btnSaveMapClick() {
    const QString path =
        FileDialogs::getSaveFileName(this, QStringLiteral("Save Map"), mapStartName(), kMapFilter, QStringLiteral("ini"));
    if (path.isEmpty()) return;
    // Declining the replace prompt returns without writing.
    if (QFileInfo::exists(path) &&
        !dm_.prompter().confirm(QDir::toNativeSeparators(path) + QStringLiteral(" already exists. Replace it?")))
        return;
    QString error;
    // Saves what the window shows, plus the parts of map_ it has no controls for.
    if (!ImportMap::Write(path, currentMap(), &error))
        dm_.prompter().error(QStringLiteral("The map could not be saved.\n") + error);
}

bool TImportTransactionsForm::runImport(bool dryRun) {
    // Guards against clicks delivered by the sink's event pumping during an import.
    if (running_) return false;
    const QString path = QDir::fromNativeSeparators(edtFile_->text().trimmed());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        dm_.prompter().error(NameImport::kFileMissing);
        return false;
    }
    // A path typed without leaving the field has not been loaded yet. Loading it first makes
    // currentMap reflect its headings.
    if (path != path_) loadFile(path);
    // The backup is offered only for a real import, since Check writes nothing.
    if (!dryRun && dm_.prompter().confirm(NameImport::kBackupOffer) && backup_) backup_();
    lstResult_->clear();
    bar_->setValue(0);
    cancelRequested_ = false;
    setRunning(true);
    TransactionImport::Result r;
    {
        ImportTransactionsSink sink(*this);
        // With dryRun true, a file whose every line passes ends as Checked.
        r = TransactionImport::Import(book_, path, currentMap(), dryRun, sink);
    }
    setRunning(false);
    // The report is listed whatever the outcome. Its "Line N:" entries can be opened with a
    // double-click through showLine.
    lstResult_->addItems(r.report());
    using Outcome = TransactionImport::Result::Outcome;
    switch (r.outcome) {
        case Outcome::Imported: lblStatus_->setText(QStringLiteral("Import Complete.")); break;
        case Outcome::Checked: lblStatus_->setText(QStringLiteral("Every line can be imported.")); break;
        case Outcome::Refused:
            // Uses the singular for exactly one refusal and the plural, e.g. "3 lines refused",
            // otherwise.
            lblStatus_->setText((r.refusals.size() == 1 ? QStringLiteral("1 line refused")
                                                        : QStringLiteral("%1 lines refused").arg(r.refusals.size())) +
                                QStringLiteral(": nothing written. Double-click one to see it."));
            break;
        case Outcome::Cancelled: lblStatus_->setText(QStringLiteral("Import Cancelled.")); break;
        case Outcome::Failed: lblStatus_->setText(QStringLiteral("Import in Error.")); break;
    }
    if (r.outcome == Outcome::Failed) dm_.prompter().error(r.error);
    else if (r.outcome == Outcome::Imported) dm_.prompter().information(r.report().mid(0, 6).join(QLatin1Char('\n')));
    // Both click handlers ignore this result.
    return r.outcome == Outcome::Imported || r.outcome == Outcome::Checked;
}

void TImportTransactionsForm::btnCheckClick() { runImport(true); }
void TImportTransactionsForm::btnImportClick() { runImport(false); }

void TImportTransactionsForm::showLine(QListWidgetItem* item) {
    static const QRegularExpression lineRef(QStringLiteral("^Line (\\d+): "));
    const QRegularExpressionMatch m = lineRef.match(item ? item->text() : QString());
    if (!m.hasMatch() || path_.isEmpty()) return;
    // The line is read with the window's current map, not the map in force when the report was
    // made.
    const QStringList values = TransactionImport::ReadLine(path_, currentMap(), m.captured(1).toInt());
    dm_.prompter().information(item->text() + QStringLiteral("\n\n") + values.join(QLatin1Char('\n')));
}
