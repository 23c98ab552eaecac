#pragma once

#include <QString>
#include <functional>

#include "core/committee/book.h"

class QMdiSubWindow;
class QWidget;

// Where a command finds, when it runs, the Book of the committee the frame has open (the frame's
// openBook()); the filer ID is empty when none is open.
using BookSource = std::function<Book()>;

// What a feature window needs from the main window: the Book of the open committee, its child
// windows, its menu entries, a parent for modal windows, and a way to end the program.
class ChildWindowHost {
public:
    static inline const QString kNamesListForm = QStringLiteral("TNamesListForm");
    static inline const QString kAccountsListForm = QStringLiteral("TAccountsListForm");
    static inline const QString kRegisterForm = QStringLiteral("TRegisterForm");

    using ChildWindowOpener = std::function<void(int number)>;

    virtual ~ChildWindowHost() = default;

    // The Book of the committee the frame has open, for the windows a command opens; its filer
    // ID is empty when no committee is open.
    virtual Book openBook() const = 0;

    // How a window saved in section "Restore" is opened again: a saved key containing
    // `className` calls `opener` with the saved number (`defaultNumber` when the value is not a
    // number).
    virtual void registerChildWindow(const QString& className, ChildWindowOpener opener, int defaultNumber = 0) = 0;
    // Puts a form into the frame as a child window, with its saved placement; `number` is the
    // item of windows that exist once per item (a register's account). The class name defaults
    // to the form's own.
    virtual QMdiSubWindow* addChildWindow(QWidget* form, int number = -1, const QString& className = QString()) = 0;
    virtual QMdiSubWindow* findChildWindow(const QString& className, int number = -1) const = 0;
    // Brings a child window to the front, out of its minimised state.
    virtual void activateChildWindow(QMdiSubWindow* window) = 0;
    // Attaches the work of a menu entry; replaces what was attached before.
    virtual void setCommandHandler(const QString& id, std::function<void()> handler) = 0;
    // The parent of the modal windows a command opens.
    virtual QWidget* frameWidget() = 0;
    // The program cannot go on (an engine error has been shown): the main window ends the event
    // loop with a failure code and main() ends the program without the closing steps.
    virtual void requestProgramEnd() = 0;
};
