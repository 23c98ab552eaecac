/*
 * Helpers shared by the entry windows: an upper-casing validator, width and label helpers, a grid
 * line builder, year combo conversion, and an application-wide filter. On a left-button release
 * over an empty masked line edit, the filter moves the cursor to the place that MaskedFieldEmpty
 * and FirstOpenPosition find from the mask and the displayed text.
 */
#include "ui/base/entry_fields_ui.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVariant>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

QValidator::State UpperCaseValidator::validate(QString& input, int&) const {
    // Rewrites the input in place and never rejects, so any text is accepted once in capitals.
    input = input.toUpper();
    return Acceptable;
}

void FixWidthFor(QWidget* w, const QString& sample) {
    w->setFixedWidth(w->fontMetrics().horizontalAdvance(sample) + 24);
}

QLabel* BuddyLabel(const QString& text, QWidget* field) {
    auto* l = new QLabel(text);
    l->setBuddy(field);
    return l;
}

void AddFieldLine(QGridLayout* grid, int row, const QList<std::pair<QString, QWidget*>>& items,
                  QWidget* after, int spacing) {
    auto* line = new QHBoxLayout;
    bool stretches = false;
    for (int i = 0; i < items.size(); ++i) {
        const auto& [label, field] = items[i];
        if (i == 0)
            grid->addWidget(BuddyLabel(label, field), row, 0);
        else {
            line->addSpacing(spacing);
            line->addWidget(BuddyLabel(label, field));
        }
        // A field counts as fixed when its maximum width is below Qt's unset limit (as FixWidthFor
        // sets it); it gets stretch 0, any other field stretch 1.
        const bool fixed = field->maximumWidth() < QWIDGETSIZE_MAX;
        line->addWidget(field, fixed ? 0 : 1);
        stretches = stretches || !fixed;
    }
    if (after) line->addWidget(after);
    if (!stretches) line->addStretch(1);
    grid->addLayout(line, row, 1);
}

void ShowYear(QComboBox* combo, const QVariant& year) {
    const QString s = year.isNull() ? QString() : QString::number(year.toInt());
    const int i = combo->findText(s);
    if (i >= 0)
        combo->setCurrentIndex(i);
    else {
        // Index -1 clears the choice before the edit text is set, so a year missing from the list
        // is shown as typed text.
        combo->setCurrentIndex(-1);
        combo->setEditText(s);
    }
}

QVariant YearOf(const QComboBox* combo) {
    bool ok = false;
    const int year = combo->currentText().trimmed().toInt(&ok);
    return ok ? QVariant(year) : QVariant();
}

bool MaskedFieldEmpty(const QLineEdit* edit) {
    // A field without a mask is never reported empty, so the click rule leaves plain line edits
    // alone.
    if (edit->inputMask().isEmpty()) return false;
    for (const QChar c : edit->text())
        if (c.isLetterOrNumber()) return false;
    return true;
}

int FirstOpenPosition(const QLineEdit* edit) {
    const QString mask = edit->inputMask();
    const qsizetype semicolon = mask.lastIndexOf(QLatin1Char(';'));
    // The blank is the character after the last ';' of the mask, or a space when none is given.
    // For "99/99/9999;_" it is '_', and an empty date shows "__/__/____", giving position 0.
    const QChar blank = semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QLatin1Char(' ');
    const QString shown = edit->displayText();
    const qsizetype i = shown.indexOf(blank);
    return i >= 0 ? int(i) : 0;
}

namespace {
class MaskedFieldClickRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && MaskedFieldEmpty(edit)) {
                // The line edit places the cursor under the mouse when the button goes down; this
                // comes after that.
                edit->deselect();
                edit->setCursorPosition(FirstOpenPosition(edit));
            }
        }
        return false;
    }
};
}  // namespace

void InstallMaskedFieldClickRule(QCoreApplication* app) {
    static const char* const kInstalled = "ledraMaskedFieldClickRule";
    // The flag on the application keeps a second call from adding a second filter.
    if (app->property(kInstalled).toBool()) return;
    app->setProperty(kInstalled, true);
    app->installEventFilter(new MaskedFieldClickRule(app));
}
