#ifndef KESPCSCREENSERVICE_H
#define KESPCSCREENSERVICE_H

#include <QDesktopWidget>
#include <QList>
#include <QRect>
#include <QString>

// The one place that asks how many screens there are, which is primary and
// which one a projector window should go to. Widgets derive their pixel
// sizes from the primary screen through calculateSize. Cheap: construct one
// where it is needed.
class kespCScreenService : public QDesktopWidget
{
public:
    kespCScreenService();
    ~kespCScreenService() override;

    int getNumberOfScreens();
    QRect getPrimaryScreen();
    QRect getSecondaryScreen();
    int getPrimaryScreenNumber();

    // factor times the primary width or height ("width" / "height"),
    // truncated toward zero; -1 for any other dimension text.
    int calculateSize(double factor, QString dimension);

    // Tests replace the desktop's screens by a fixed layout (geometries in
    // screen order and the primary index); an empty list returns to Qt's.
    static void setScreenLayoutForTesting(const QList<QRect>& screens, int primary);
    static void clearScreenLayoutForTesting();

private:
    int readNumScreens() const;
    int readPrimaryScreen() const;
    QRect readScreenGeometry(int screen) const;

    int m_numberOfScreens;
    int m_primaryScreenNumber;
    int m_secondaryScreenNumber;
    QRect m_primaryGeometry;
    QRect m_secondaryGeometry;
};

#endif // KESPCSCREENSERVICE_H
