#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

// Binds the entry widgets of a window to the fields of one record, as QDataWidgetMapper does for
// a model: `load` shows every field in its widget, and a change of a widget's contents writes its
// field at once (not while loading). Each field says how its widget shows a value and what value
// the widget holds; the common kinds have their own bind calls. Widgets are named after their
// columns and looked up by them in capitals.
class FieldBinder {
public:
    using ReadField = std::function<QVariant(const QString& column)>;
    using WriteField = std::function<void(const QString& column, const QVariant& value)>;
    using Show = std::function<void(const QVariant& value)>;
    using Take = std::function<QVariant()>;

    FieldBinder(ReadField read, WriteField write);
    FieldBinder(const FieldBinder&) = delete;
    FieldBinder& operator=(const FieldBinder&) = delete;

    // A line edit (its text), a combo box (its text when editable, else its choice) or a check
    // box; a change of what the widget holds writes the field.
    void bind(const QString& column, QWidget* widget, Show show, Take take);

    // The text as it stands.
    void bindText(const QString& column, QLineEdit* edit);
    // A masked field of which only the digits are stored.
    void bindDigits(const QString& column, QLineEdit* edit);
    // A code picked from the list by its text; a code the list does not hold is added to it, so
    // that it is still shown. Empty shows the list's empty entry, or nothing.
    void bindCode(const QString& column, QComboBox* combo);
    // The item data of a list whose texts stand for ids. Empty shows the list's empty first entry
    // (an entry without data), or nothing when it has none; an id the list does not hold shows
    // nothing, or with `unknownShowsEmptyEntry` the first entry.
    void bindLookup(const QString& column, QComboBox* combo, bool unknownShowsEmptyEntry);
    // An editable year list (ShowYear, YearOf).
    void bindYear(const QString& column, QComboBox* combo);
    // A one-letter flag: `on` or `off` is stored; either "Y" or "T" shows the box checked.
    void bindFlag(const QString& column, QCheckBox* box, const QString& on, const QString& off);

    // The widget of the column, or null.
    QWidget* editor(const QString& column) const { return editors_.value(column.toUpper()); }
    bool holds(const QWidget* widget) const;

    // Every widget shows its field's value; nothing is written meanwhile.
    void load();
    // Every field takes its widget's value.
    void storeAll();

    // Text that the stored files could not hold (CodePage::UnwritableTextMessage) is not taken:
    // the widget goes back to the field's value and the message is shown beside it, or given
    // to `handler` when one is set.
    void setRefusalHandler(std::function<void(QWidget* widget, const QString& message)> handler) {
        refused_ = std::move(handler);
    }
    // The last such message (empty when none came).
    const QString& lastRefusal() const { return lastRefusal_; }

private:
    struct Field {
        QString column;
        QWidget* widget;
        Show show;
        Take take;
    };
    void changed(int field);
    void write(const Field& field);

    ReadField read_;
    WriteField write_;
    QList<Field> fields_;
    QHash<QString, QWidget*> editors_;
    bool loading_ = false;
    std::function<void(QWidget*, const QString&)> refused_;
    QString lastRefusal_;
};
