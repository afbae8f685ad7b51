#ifndef KESPCMPVVIDEOPLAYER_H
#define KESPCMPVVIDEOPLAYER_H

#include <QOpenGLWidget>
#include <QPainter>
#include <QString>
#include <QVariant>

#include <cstdint>

#include "kespMpvOpenGLCb.h"
#include "kespMpvQt.h"

class kespCDrawingAnimation;
class kespCPushButton;

// The earlier self-contained player: one OpenGL widget that owns its own
// libmpv client, makes every libmpv call on the GUI thread and draws through
// the callback-shaped frame interface.
class kespCmpvVideoPlayer : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit kespCmpvVideoPlayer(QWidget* parent = nullptr, bool mutedPlayer = false,
                                 Qt::WindowFlags f = Qt::WindowFlags());
    ~kespCmpvVideoPlayer() override;

    // False when libmpv could not be created or initialised (logged as FATAL).
    bool isValid() const { return !m_mpv.isNull(); }

    void play();
    void pause();
    void stop();
    void hardStop();
    void loadVideo(const QString& path);
    QString getCurrentVideo();
    void seekTo(qint64 ms);
    void setTime(qint64 ms);
    void stepFrameForward();
    void stepFrameBackward();
    qint64 getCurrentPlayBackTime();
    qint64 getTotalPlaybackTime() const { return m_totalTime; }
    void setMuted(bool on);
    bool isMuted();
    void setPlaybackrate(double rate);
    double getPlaybackrate();
    bool isSeekable();
    int state() const { return m_state; }
    void setAnimation(kespCDrawingAnimation* animation);
    kespCPushButton* deleteButton() const { return m_deleteButton; }

    void command(const QVariant& params);
    void setProperty(const QString& name, const QVariant& value);
    QVariant getProperty(const QString& name) const;

signals:
    void durationChanged(int value);
    void positionChanged(int value);
    void sig_deleteAnimation(kespCDrawingAnimation* animation);

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;

private slots:
    void swapped();
    void on_mpv_events();
    void maybeUpdate();
    void on_deleteAnimation();
    void on_screenChanged();
    void releaseGL();

private:
    void handle_mpv_event(mpv_event* event);
    void beforeGL();
    void afterGL();
    void connectScreenChange();
    static void on_update(void* ctx);
    static void wakeup(void* ctx);

    kespMpv::Handle m_mpv;
    kesp_opengl_cb_context* m_mpvGl = nullptr;
    int m_state = 0;
    qint64 m_totalTime = 0;
    qint64 m_lastPosition = 0;
    bool m_loaded = false;
    bool m_mutedPlayer = false;
    bool m_screenConnected = false;
    // The file and position to take up again once the renderer is rebuilt
    // for a new OpenGL context; an empty path: nothing to take up.
    QString m_resumePath;
    qint64 m_resumeAt = 0;
    QPainter m_painter;
    kespCDrawingAnimation* m_animation = nullptr;
    kespCPushButton* m_deleteButton = nullptr;
    int m_fbWidth = 0;
    int m_fbHeight = 0;
    int m_width = 0;
    int m_height = 0;
};

#endif // KESPCMPVVIDEOPLAYER_H
