/*
 * Ties the fields of one record to widgets. bind stores each column's show and take functions with
 * its widget, and connects the widget's change signal to changed() with the field's position in
 * fields_. load pushes read_ values through every show with loading_ set, so the signals this
 * raises write nothing back. After that, each edit goes through changed, which refuses text the
 * code page cannot hold by showing the stored value again, and otherwise writes the widget's value
 * through write_.
 */
#include "ui/base/field_binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>

#include "store/code_page.h"

#include "store/entry_rules.h"
#include "ui/base/entry_fields_ui.h"

FieldBinder::FieldBinder(ReadField read, WriteField write) : read_(std::move(read)), write_(std::move(write)) {}

void FieldBinder::bind(const QString& column, QWidget* widget, Show show, Take take) {
    widget->setObjectName(column);
    const int index = int(fields_.size());
    // The index captured below is this field's position; fields are only ever appended, so it
    // stays valid.
    fields_.append({column, widget, std::move(show), std::move(take)});
    editors_.insert(column.toUpper(), widget);
    const auto onChange = [this, index] { changed(index); };
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        // The widget is the connection's context, so the connection ends when the widget is
        // destroyed.
        QObject::connect(e, &QLineEdit::textChanged, e, onChange);
    } else if (auto* c = qobject_cast<QComboBox*>(widget)) {
        if (c->isEditable()) QObject::connect(c, &QComboBox::currentTextChanged, c, onChange);
        else QObject::connect(c, &QComboBox::currentIndexChanged, c, onChange);
    } else if (auto* b = qobject_cast<QCheckBox*>(widget)) {
        QObject::connect(b, &QCheckBox::toggled, b, onChange);
    }
}

void FieldBinder::bindText(const QString& column, QLineEdit* edit) {
    bind(column, edit, [edit](const QVariant& v) { edit->setText(v.toString()); }, [edit] { return QVariant(edit->text()); });
}

void FieldBinder::bindDigits(const QString& column, QLineEdit* edit) {
    bind(column, edit, [edit](const QVariant& v) { edit->setText(v.toString()); },
         [edit] { return QVariant(DigitsOf(edit->text())); });
}

void FieldBinder::bindCode(const QString& column, QComboBox* combo) {
    bind(
        column, combo,
        [combo](const QVariant& v) {
            const QString code = v.toString();
            int i = combo->findText(code);
            // A code missing from the list is appended and picked; an empty code the list does not
            // hold gives index -1, which shows no choice.
            if (i < 0 && !code.isEmpty()) {
                combo->addItem(code);
                i = combo->count() - 1;
            }
            combo->setCurrentIndex(i);
        },
        [combo] { return QVariant(combo->currentText()); });
}

void FieldBinder::bindLookup(const QString& column, QComboBox* combo, bool unknownShowsEmptyEntry) {
    bind(
        column, combo,
        [combo, unknownShowsEmptyEntry](const QVariant& v) {
            // Item 0 counts as the empty entry only when it carries no data; otherwise -1 stands
            // in for it and shows no choice.
            const int empty = combo->count() > 0 && !combo->itemData(0).isValid() ? 0 : -1;
            if (v.isNull()) {
                combo->setCurrentIndex(empty);
                return;
            }
            const int i = combo->findData(v.toInt());
            combo->setCurrentIndex(i >= 0 || !unknownShowsEmptyEntry ? i : empty);
        },
        [combo] { return combo->currentData(); });
}

void FieldBinder::bindYear(const QString& column, QComboBox* combo) {
    bind(column, combo, [combo](const QVariant& v) { ShowYear(combo, v); }, [combo] { return YearOf(combo); });
}

void FieldBinder::bindFlag(const QString& column, QCheckBox* box, const QString& on, const QString& off) {
    bind(
        column, box,
        [box](const QVariant& v) {
            const QString s = v.toString();
            // Anything other than "Y" or "T", null included, leaves the box unchecked.
            box->setChecked(s == QLatin1String("Y") || s == QLatin1String("T"));
        },
        [box, on, off] { return QVariant(box->isChecked() ? on : off); });
}

bool FieldBinder::holds(const QWidget* widget) const {
    for (const Field& f : fields_)
        if (f.widget == widget) return true;
    return false;
}

void FieldBinder::load() {
    loading_ = true;
    for (const Field& f : std::as_const(fields_)) f.show(read_(f.column));
    loading_ = false;
}

void FieldBinder::storeAll() {
    for (const Field& f : std::as_const(fields_)) write(f);
}

void FieldBinder::changed(int field) {
    if (loading_) return;
    const Field& f = fields_.at(field);
    QString text;
    // Only line edits and editable combos have text to check; for any other widget an empty text
    // is checked.
    if (auto* e = qobject_cast<QLineEdit*>(f.widget)) text = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(f.widget); c && c->isEditable()) text = c->currentText();
    const QString refusal = CodePage::UnwritableTextMessage(f.column, text);
    if (!refusal.isEmpty()) {
        // Typed or pasted, the character would reach the backup and the reports as "?".
        lastRefusal_ = refusal;
        // loading_ is set while the stored value is shown again, so the signal this raises neither
        // checks nor writes.
        loading_ = true;
        f.show(read_(f.column));
        loading_ = false;
        if (refused_)
            refused_(f.widget, refusal);
        else
            QToolTip::showText(f.widget->mapToGlobal(QPoint(0, f.widget->height())), refusal, f.widget);
        return;
    }
    write(f);
}

void FieldBinder::write(const Field& field) { write_(field.column, field.take()); }
