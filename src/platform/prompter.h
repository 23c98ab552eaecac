#pragma once

#include <QString>

// The one way the logic talks to the person: message boxes in the program, a script in the
// tests, stderr and flags in the command-line tool.
class Prompter {
public:
    enum class Kind { Information, Warning, Error, Confirmation };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };
    // The button Enter presses: the affirmative one (OK, Yes) unless a question whose Yes
    // destroys data or adds something by mistake asks for the other one (No, Cancel).
    enum class DefaultButton { Affirmative, Negative };

    // Bits of the five-button question box; "Cancel" is always offered.
    enum QuestionButton { QbYes = 1, QbNo = 2, QbYesToAll = 4, QbNoToAll = 8 };
    // Results of the question box.
    enum QuestionResult { QrYes = 0, QrNo = 1, QrYesToAll = 2, QrNoToAll = 3, QrCancel = 4 };

    virtual ~Prompter() = default;

    // Shows a message with the given buttons and returns the button chosen.
    virtual Answer show(Kind kind, const QString& text, Buttons buttons,
                        const QString& title = QString()) = 0;
    // The question box: a message, the wanted buttons (QuestionButton bits) and "Cancel".
    virtual int question(const QString& text, int buttons) = 0;

    // An error of the database engine; `message` may hold several lines, one per entry. The
    // program shows it in the Database Error Browser; by default it is shown as an error.
    virtual void engineError(const QString& message, const QString& nativeCode) {
        (void)nativeCode;
        error(message);
    }

    void information(const QString& text, const QString& title = QString()) {
        show(Kind::Information, text, Buttons::Ok, title);
    }
    void warning(const QString& text, const QString& title = QString()) {
        show(Kind::Warning, text, Buttons::Ok, title);
    }
    void error(const QString& text, const QString& title = QString()) {
        show(Kind::Error, text, Buttons::Ok, title);
    }
    // An information with a second button beside OK that does something with what the message
    // names ("&Open" the file just saved); true when that button was chosen. Without one, the
    // information alone.
    virtual bool informationWithAction(const QString& text, const QString& actionCaption) {
        (void)actionCaption;
        information(text);
        return false;
    }
    // True when the person answers Yes (or OK for an OK/Cancel question).
    bool confirm(const QString& text, Buttons buttons = Buttons::YesNo,
                 Kind kind = Kind::Confirmation, const QString& title = QString()) {
        const Answer a = show(kind, text, buttons, title);
        return a == Answer::Yes || a == Answer::Ok;
    }
    // The same question with No (or Cancel) as the default button, for questions whose Yes
    // destroys data: a reflex Enter keeps it.
    bool confirmDefaultNo(const QString& text, Buttons buttons = Buttons::YesNo,
                          Kind kind = Kind::Confirmation, const QString& title = QString()) {
        defaultButton_ = DefaultButton::Negative;
        struct Reset {
            DefaultButton& d;
            ~Reset() { d = DefaultButton::Affirmative; }
        } reset{defaultButton_};
        return confirm(text, buttons, kind, title);
    }

protected:
    // The default button of the question being shown; implementations of show() honour it.
    DefaultButton defaultButton() const { return defaultButton_; }

private:
    DefaultButton defaultButton_ = DefaultButton::Affirmative;
};
