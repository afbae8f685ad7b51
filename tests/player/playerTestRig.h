#ifndef PLAYERTESTRIG_H
#define PLAYERTESTRIG_H

// A main window holding the libmpv player as the main view sets it up:
// the state model, the player as the central widget, attached to the model.
// libmpv runs headless (no hardware decoding, no sound output).

#include "kespCVideo.h"
#include "kespCVideoPlayerStateModel.h"
#include "kespCmpvCore.h"
#include "kespCmpvPlayer.h"
#include "kespTestSupport.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <memory>

const int kPlayerWait = 20000; // software GL on a loaded machine

inline void kespHeadlessPlayer(kespCmpvPlayer* player)
{
    player->mpvObject()->blockingSetMpvOptionVariant(QStringLiteral("hwdec"), QStringLiteral("no"));
    player->mpvObject()->blockingSetMpvOptionVariant(QStringLiteral("ao"), QStringLiteral("null"));
}

struct PlayerRig
{
    kespCVideoPlayerStateModel model{kespCVideoPlayerStateModel::MAINPLAYER};
    std::unique_ptr<QMainWindow> main{new QMainWindow};
    kespCmpvPlayer* player = nullptr;
    std::unique_ptr<kespCVideo> video;

    explicit PlayerRig(bool secondary = false, QSize size = QSize(800, 600))
    {
        main->resize(size);
        player = new kespCmpvPlayer(model, main.get(), secondary, false);
        kespHeadlessPlayer(player);
        main->setCentralWidget(player);
        model.addVideoPlayer(*player);
        main->show();
    }
    ~PlayerRig() { main.reset(); }

    kespCmpvObject* mpv() const { return player->mpvObject(); }
    kespCmpvGlWidget* gl() const { return dynamic_cast<kespCmpvGlWidget*>(mpv()->getMpvGlWidget()); }
    bool mute() const { return mpv()->getMpvPropertyVariant(QStringLiteral("mute")).toBool(); }
    bool paused() const { return mpv()->getMpvPropertyVariant(QStringLiteral("pause")).toBool(); }
    qint64 now() const { return mpv()->getAccuratePlayBackTime(); }

    // Opens the file, paused (the state model's state after opening);
    // true once libmpv can seek in it.
    bool open(const QString& path)
    {
        video.reset(new kespCVideo(path));
        model.setCurrentVideo(video.get());
        model.setPPState(false);
        QElapsedTimer clock;
        clock.start();
        while (!(mpv()->isSeekable() && mpv()->getTotalPlaybackTime() > 0) && clock.elapsed() < kPlayerWait)
            QTest::qWait(20);
        return mpv()->isSeekable();
    }
    // The picture is up and playing: a render context, the video instead of
    // the logo, libmpv not paused and the position moving past a time. The
    // position seen then goes to seen: read again later, a loaded machine
    // may have played on for a while meanwhile.
    bool playingPast(qint64 t, qint64* seen = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kPlayerWait) {
            kespCmpvGlWidget* w = gl();
            if (w && w->hasRenderContext() && !w->drawsLogo() && !paused()) {
                const qint64 position = now();
                if (position > t) {
                    if (seen)
                        *seen = position;
                    return true;
                }
            }
            QTest::qWait(20);
        }
        return false;
    }
};

#endif // PLAYERTESTRIG_H
