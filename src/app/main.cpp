#include <QApplication>
#include <QTimer>
#include <QWidget>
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

    SystemPrinterList printers;
    SystemDocumentOpener opener;
    int result = 0;
    {
        std::unique_ptr<TMainForm> form;
        try {
            form = std::make_unique<TMainForm>(*dm, printers, opener);
        } catch (const DbError& e) {
            dm->reportAppException(e.message());
            return 1;
        } catch (const std::exception& e) {
            dm->reportAppException(QString::fromUtf8(e.what()));
            return 1;
        }
        if (form->startupFailed() || form->endRequested()) return 1;
        prompter.setMainWindow(form.get());
        WireFrame(*form, *dm);
        // INT and TERM (Ctrl+C, the desktop's logout): close as File > Exit without questions.
        TMainForm* frame = form.get();
        QObject::connect(signals_, &SignalWatcher::signalled, frame, [frame] {
            // Open dialogs first, so that their event loops end; then the frame, from the main loop.
            for (int i = 0; i < 20 && QApplication::activeModalWidget(); ++i) QApplication::activeModalWidget()->close();
            QTimer::singleShot(0, frame, [frame] { frame->closeWithoutQuestions(); });
        });
        form->show();
        // A window that found the program cannot go on ends the event loop with 1; the main
        // window's closing steps do not run then (nothing more is written after such an error).
        result = app.exec();
    }
    // The data module goes last: the main window's closing steps still use it.
    dm.reset();
    return result;
}
