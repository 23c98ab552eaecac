#pragma once

#include <QDate>
#include <QLineEdit>

class Prompter;

// The one date field of the program: "mm/dd/yyyy" typed over a mask, as a treasurer types it on
// paper. A click into a filled field selects it, so that what is typed next replaces the date
// from its first digit; a text that is not a real date is kept as typed until it is checked.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);
    explicit DateField(const QDate& date, QWidget* parent = nullptr);

    // The date typed; invalid when the field is blank or holds no real date.
    QDate date() const;
    // Shows the date; an invalid one leaves the field blank.
    void setDate(const QDate& date);
    // Whether the field holds nothing typed.
    bool isBlank() const;
    // Whether what is typed is neither blank nor a real date.
    bool holdsNoDate() const;
    // When the text is not a real date: names it ("'02/30/2026' is not a valid date"), puts the
    // cursor in the field and answers false.
    bool checkReadable(Prompter& prompter);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool selectOnRelease_ = false;
};
