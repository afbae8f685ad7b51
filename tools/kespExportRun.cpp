// Runs the export of one marked scene from the command line, as the main
// view would start it, to read the result back by hand.
//
//   kesp_exportrun VIDEO START_MS END_MS TARGET [REPEAT SLOWCOPIES SLOWPARAM SLOWFIRST [TITLE TITLE_MS]]
// Prints the delivered file, or the failure's cause, and ends with 0 on
// success.

#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCStableExportService.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespIPathConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: kesp_exportrun VIDEO START_MS END_MS TARGET "
                             "[REPEAT SLOWCOPIES SLOWPARAM SLOWFIRST [TITLE TITLE_MS]]\n");
        return 2;
    }
    auto number = [&args](int i, int fallback) { return i < args.size() ? args.at(i).toInt() : fallback; };
    kespCStdTempFolderConfig::ensureFolder(kespCStdTempFolderConfig::getInstance()->getPath());

    kespCVideo video(QFileInfo(args.at(1)).absoluteFilePath());
    QList<kespITagElement*> tags{new kespCTagElement(&video, new kespCTagId(1), args.at(2).toLongLong(),
                                                     args.at(3).toLongLong(), nullptr, QString(), false)};
    kespCPlaylist playlist(1, QStringLiteral("Szene"), &video, new QList<kespITagElement*>(tags));
    playlist.setPlaylistExportParams(new kespCPlaylistExportParams(kespIConstants::EXPORTVIDEOFORMAT(0), 8, number(5, 0),
                                                                   number(6, 0), number(7, 0), number(8, 0) != 0));
    if (args.size() > 10)
        playlist.setPlaylistTitle(new kespCPlaylistTitle(args.at(9), QString(), args.at(10).toLongLong(),
                                                         QStringLiteral("white"), QStringLiteral("center"),
                                                         QStringLiteral("center"), QString()));

    kespCStableExportService service(&playlist, args.at(4), -1, -1, QString(), QString(), false);
    QElapsedTimer clock;
    clock.start();
    const bool ok = service.startExportProcess();
    if (ok)
        std::printf("%s\n%lld ms\n", qPrintable(service.getExportVideoFile()), static_cast<long long>(clock.elapsed()));
    else
        std::printf("failed: %s\n", qPrintable(kespCStableExportService::failureCauseText(service.failureCause())));
    qDeleteAll(tags);
    return ok ? 0 : 1;
}
