#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/frame_wiring.h"
#include "platform/document_opener.h"
#include "platform/signal_watcher.h"
#include "platform/sounds.h"
#include "core/shell/frame_logic.h"
#include "ui/shell/ledra_application_ui.h"
#include "ui/shell/main_form.h"
#include "store/db_error.h"
#include "store/tdm.h"
#include "ui/base/message_box_prompter.h"
#include "ui/base/system_printer_list.h"

#include <unistd.h>


namespace {
// Set once main() ends the program itself; every other exit (Qt's on a lost display connection)
// ends the process at once, see main().
std::atomic<bool> orderlyEnd{false};

void endAtOnceUnlessOrderly() {
    if (!orderlyEnd.load()) ::_exit(1);
}

// Answers every open question as Escape would, the innermost first, so that their event loops end.
void rejectOpenDialogs() {
    for (int i = 0; i < 20; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
        if (QApplication::activeModalWidget() == modal) modal->hide();
    }
}
}  // namespace

int main(int argc, char** argv) {
    LedraApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    Sounds::setSystemBeep(&QApplication::beep);
    MessageBoxPrompter prompter;
    auto dm = std::make_unique<Tdm>(prompter);
    app.setErrorHandler([&dm](const QString& message) {
        if (dm) dm->reportAppException(message);
    });
    // The handlers go in when the data module has attached the database (see SignalWatcher).
    SignalWatcher* signals_ = SignalWatcher::create(&app);
    if (!dm->open()) return 1;
    // The engine is loaded and has registered its exit handler; this one runs before it. Qt ends
    // the process with exit() when the display connection is lost, from inside the event loop: the
    // engine's own shutdown would then run under the windows' feet in an exit handler (and could
    // spin there). Ending at once leaves the database as the engine's careful writes keep it: the
    // program holds no transaction open while it waits for the person.
    std::atexit(endAtOnceUnlessOrderly);

    // INT and TERM (Ctrl+C, the desktop's logout): close as File > Exit without questions. A
    // question open now, or one asked while the program ends, is answered as Escape would.
    TMainForm* frame = nullptr;
    QTimer ending;
    ending.setInterval(50);
    QObject::connect(&ending, &QTimer::timeout, &app, [] { rejectOpenDialogs(); });
    QObject::connect(signals_, &SignalWatcher::signalled, &app, [&ending, &frame] {
        if (ending.isActive()) return;
        ending.start();
        rejectOpenDialogs();
        if (frame) QTimer::singleShot(0, frame, [frame] { frame->closeWithoutQuestions(); });
    });

    // The orderly end: the data module goes last (the main window's closing steps still use it),
    // then the engine's exit handler may run.
    const auto end = [&dm](int status) {
        dm.reset();
        orderlyEnd = true;
        return status;
    };

    SystemPrinterList printers;
    SystemDocumentOpener opener;
    int result = 0;
    {
        std::unique_ptr<TMainForm> form;
        try {
            form = std::make_unique<TMainForm>(*dm, printers, opener);
        } catch (const DbError& e) {
            dm->reportAppException(e.message());
            return end(1);
        } catch (const std::exception& e) {
            dm->reportAppException(QString::fromUtf8(e.what()));
            return end(1);
        }
        if (form->startupFailed() || form->endRequested()) {
            form.reset();
            return end(1);
        }
        prompter.setMainWindow(form.get());
        WireFrame(*form, *dm);
        frame = form.get();
        // A signal that came while the main window was being made ends the program before it shows.
        SignalWatcher::poll();
        if (SignalWatcher::caught() != 0) {
            form.reset();
            return end(128 + SignalWatcher::caught());
        }
        form->show();
        // A window that found the program cannot go on ends the event loop with 1; the main
        // window's closing steps do not run then (nothing more is written after such an error).
        result = app.exec();
        frame = nullptr;
    }
    ending.stop();
    return end(result);
}
