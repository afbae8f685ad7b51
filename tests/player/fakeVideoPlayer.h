#ifndef FAKEVIDEOPLAYER_H
#define FAKEVIDEOPLAYER_H

// A player without libmpv for the views above the state model: it answers
// with the length and rate the test sets, notes each request, and reports
// positions when the test says so (at()).
#include "kespCVideo.h"
#include "kespCVideoPlayerStateModel.h"
#include "nullVideoPlayer.h"

#include <QObject>
#include <QStringList>

#include <memory>

class FakeVideoPlayer : public NullVideoPlayer
{
    Q_OBJECT
public:
    explicit FakeVideoPlayer(kespCVideoPlayerStateModel* model) : m_model(model) {}

    QStringList calls;
    QList<qint64> seeks;
    QList<double> rates;
    double rate = 1.0;
    qint64 total = 0;

    void reset()
    {
        calls.clear();
        seeks.clear();
        rates.clear();
    }
    // The player reached a position.
    void at(qint64 t) { emit positionChanged(int(t)); }

signals:
    void positionChanged(int time);

public:
    void makeSnapShot(QString path) override { calls << QStringLiteral("makeSnapShot(%1)").arg(path); }
    void updateVideoPlayer() override { calls << QStringLiteral("updateVideoPlayer"); }
    void sound() override { calls << QStringLiteral("sound"); }
    void loadVideo(qint64 start) override { calls << QStringLiteral("loadVideo(%1)").arg(start); }
    void seekTo() override
    {
        calls << QStringLiteral("seekTo");
        seeks << m_model->getCurrentPlayBackTime();
    }
    void seekTo(qint64 t) override { seeks << t; }
    void stepFrameForward() override { calls << QStringLiteral("stepFrameForward"); }
    void stepFrameBackward() override { calls << QStringLiteral("stepFrameBackward"); }
    qint64 getCurrentPlayBackTime() override { return m_model->getCurrentPlayBackTime(); }
    qint64 getTotalPlaybackTime() override { return total; }
    void connectPlayerToStateModel() override
    {
        QObject::connect(this, &FakeVideoPlayer::positionChanged, m_model,
                         qOverload<int>(&kespCVideoPlayerStateModel::tickChanged));
    }
    void setPlaybackrate(double r) override
    {
        rate = r;
        rates << r;
    }
    double getPlaybackrate() override { return rate; }

private:
    kespCVideoPlayerStateModel* m_model;
};

// A state model with the fake attached, as the main view builds it.
struct FakePlayerRig
{
    std::unique_ptr<kespCVideoPlayerStateModel> model{
        new kespCVideoPlayerStateModel(kespCVideoPlayerStateModel::MAINPLAYER)};
    FakeVideoPlayer player{model.get()};

    explicit FakePlayerRig(qint64 total = 60000)
    {
        player.total = total;
        model->addVideoPlayer(player);
    }
};

#endif // FAKEVIDEOPLAYER_H
