#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "platform/prompter.h"

// Records every message and answers questions from a script; used by the tests.
class RecordingPrompter : public Prompter {
public:
    struct Message {
        Kind kind;
        QString text;
        Buttons buttons;
        QString title;
        DefaultButton defaultButton = DefaultButton::Affirmative;
    };

    Answer show(Kind kind, const QString& text, Buttons buttons, const QString& title) override;
    int question(const QString& text, int buttons) override;
    // Recorded as an information whose title is the action's caption; a queued Yes chooses the
    // action, anything else (or nothing queued) OK.
    bool informationWithAction(const QString& text, const QString& actionCaption) override;
    void engineError(const QString& message, const QString& nativeCode) override {
        (void)nativeCode;
        engineErrors_ << message;
    }

    // Answers given in order to the next questions; when none is left the first button is taken
    // (OK or Yes).
    void queueAnswer(Answer a) { answers_.push_back(a); }
    void queueQuestionResult(int r) { questionResults_.push_back(r); }
    // Runs with each message as it is shown, before it is answered: what stands on the screen
    // beside a question can be looked at then.
    void whenShown(std::function<void(const Message&)> step) { whenShown_ = std::move(step); }

    const QList<Message>& messages() const { return messages_; }
    QStringList texts() const;
    bool saw(const QString& text) const { return texts().contains(text); }
    // The messages of the engine errors, in order.
    const QStringList& engineErrors() const { return engineErrors_; }
    void clear() {
        messages_.clear();
        engineErrors_.clear();
    }

private:
    QList<Message> messages_;
    QStringList engineErrors_;
    std::deque<Answer> answers_;
    std::deque<int> questionResults_;
    std::function<void(const Message&)> whenShown_;
};
