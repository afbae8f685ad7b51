#ifndef SCREENSAVER_H
#define SCREENSAVER_H

#include <QObject>
#include <QSet>
#include <QString>

// Keeps the screen saver off, starts it, locks the screen, and suspends,
// hibernates, switches off or logs off. Every request answers later with
// its success signal or failed(what).
class ScreenSaver : public QObject
{
    Q_OBJECT
public:
    enum Ability {
        InhibitSaver = 0,
        UninhibitSaver = 1,
        LaunchSaver = 2,
        LockScreen = 3,
        HibernateSystem = 4,
        SuspendSystem = 5,
        ShutdownSystem = 6,
        LogOff = 7
    };
    Q_ENUM(Ability)

    explicit ScreenSaver(QObject* parent = nullptr);

    // The actions that can be offered now.
    virtual QSet<Ability> abilities() = 0;
    // True while this service holds an inhibition of the screen saver.
    virtual bool inhibiting();

public slots:
    virtual void inhibitSaver(const QString& reason) = 0;
    virtual void uninhibitSaver() = 0;
    virtual void launchSaver() = 0;
    virtual void lockScreen() = 0;
    virtual void hibernateSystem() = 0;
    virtual void suspendSystem() = 0;
    virtual void shutdownSystem() = 0;
    virtual void logOff() = 0;

signals:
    void inhibitedSaver();
    void uninhibitedSaver();
    void launchedSaver();
    void screenLocked();
    void systemHibernated();
    void systemSuspended();
    void systemShutdown();
    void loggedOff();
    void failed(ScreenSaver::Ability what);

protected:
    bool isInhibiting = false;
};

// The variant for systems without these services: every request fails at once.
class ScreenSaverMac : public ScreenSaver
{
    Q_OBJECT
public:
    explicit ScreenSaverMac(QObject* parent = nullptr);

    QSet<Ability> abilities() override;

public slots:
    void inhibitSaver(const QString& reason) override;
    void uninhibitSaver() override;
    void launchSaver() override;
    void lockScreen() override;
    void hibernateSystem() override;
    void suspendSystem() override;
    void shutdownSystem() override;
    void logOff() override;
};

#endif // SCREENSAVER_H
