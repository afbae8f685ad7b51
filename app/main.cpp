#include "kespCEndSignals.h"
#include "kespCFileNameCodec.h"
#include "kespCSingleApplication.h"
#include "kespCmpvCore.h"
#include "kespNimb.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdint>

int main(int argc, char* argv[])
{
    // Before anything else: a logout or Ctrl+C from the first moment on
    // ends the program with status 0 instead of killing it.
    kespCEndSignals::installHandlers();
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // UTF-8 that keeps the bytes of names that are not valid UTF-8.
    kespCFileNameCodec::install();

    kespCSingleApplication guard(kespCSingleApplication::applicationKey());
    if (!guard.tryToRun()) {
        // The running instance opens a file given to this start; either way
        // this start ends quietly.
        if (argc > 1 && argv[1]) {
            QCoreApplication messenger(argc, argv);
            kespNimb::handOverToRunningInstance(QFile::decodeName(argv[1]));
        }
        return 0;
    }
    kespNimb::setSoleInstance(guard.holdsGuard());

    qRegisterMetaType<kespCmpvController::PropertyList>("kespCmpvController::PropertyList");
    qRegisterMetaType<kespCmpvController::OptionList>("kespCmpvController::OptionList");
    qRegisterMetaType<kespCmpvErrorCode>("kespCmpvErrorCode");
    qRegisterMetaType<uint64_t>("uint64_t");

    kespNimb* application = new kespNimb(argc, argv);
    // A signal during start-up ends the program before the loop would run.
    const int status = application->isEnding() ? 0 : application->exec();
    application->closeDown();
    return status;
}
