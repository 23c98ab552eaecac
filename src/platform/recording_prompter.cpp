/*
 * Records each message shown and answers it from queued answers, taking the first button when none
 * is queued.
 */
#include "platform/recording_prompter.h"

#include <QStringList>

Prompter::Answer RecordingPrompter::show(Kind kind, const QString& text, Buttons buttons,
                                         const QString& title) {
    messages_.append({kind, text, buttons, title, defaultButton()});
    // The hook runs before an answer is taken from the queue, so it sees the message while it is
    // still unanswered.
    if (whenShown_) whenShown_(messages_.last());
    if (!answers_.empty()) {
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // With nothing queued, Ok and OkCancel give Ok, and YesNo and YesNoCancel give Yes.
    return (buttons == Buttons::Ok || buttons == Buttons::OkCancel) ? Answer::Ok : Answer::Yes;
}

bool RecordingPrompter::informationWithAction(const QString& text, const QString& actionCaption) {
    // The action caption is stored in the title field. This path does not call the whenShown hook.
    messages_.append({Kind::Information, text, Buttons::Ok, actionCaption, defaultButton()});
    if (answers_.empty()) return false;
    const Answer a = answers_.front();
    answers_.pop_front();
    return a == Answer::Yes;
}

int RecordingPrompter::question(const QString& text, int buttons) {
    // Every question is recorded as a YesNoCancel confirmation titled "Question", whatever buttons
    // were asked for. Unless a result was queued, the answer is QrYes.
    messages_.append({Kind::Confirmation, text, Buttons::YesNoCancel, QStringLiteral("Question")});
    Q_UNUSED(buttons);
    if (!questionResults_.empty()) {
        const int r = questionResults_.front();
        questionResults_.pop_front();
        return r;
    }
    return QrYes;
}

QStringList RecordingPrompter::texts() const {
    QStringList out;
    for (const auto& m : messages_) out << m.text;
    return out;
}
