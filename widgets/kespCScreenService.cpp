/*
 * Reads the number, primary index and geometry of the screens, and from them picks a secondary
 * screen and computes pixel sizes. The three read functions are the gate to the desktop: while a
 * test layout is active they answer from it, otherwise from QDesktopWidget. The constructor takes
 * a snapshot; the getters refresh parts of it, while calculateSize works from the stored primary
 * geometry.
 */
#include "kespCScreenService.h"

#include <QApplication>
#include <QMainWindow>

// QDesktopWidget's screen queries are deprecated in Qt 5.15 but are the
// queries this service is defined by; they still answer from QScreen.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {
// Marks the absence of a secondary screen; its negative size makes isValid() false.
const QRect noScreen(-1, -1, -1, -1);

struct TestLayout
{
    bool active = false;
    QList<QRect> screens;
    int primary = 0;
};

// One layout is shared by the whole process, so a test setting also reaches services that widgets
// construct themselves.
TestLayout& testLayout()
{
    static TestLayout layout;
    return layout;
}
} // namespace

void kespCScreenService::setScreenLayoutForTesting(const QList<QRect>& screens, int primary)
{
    TestLayout& layout = testLayout();
    layout.active = !screens.isEmpty();
    layout.screens = screens;
    layout.primary = primary;
}

void kespCScreenService::clearScreenLayoutForTesting()
{
    setScreenLayoutForTesting({}, 0);
}

int kespCScreenService::readNumScreens() const
{
    if (testLayout().active)
        return testLayout().screens.size();
    return numScreens();
}

int kespCScreenService::readPrimaryScreen() const
{
    if (testLayout().active)
        return testLayout().primary;
    return primaryScreen();
}

QRect kespCScreenService::readScreenGeometry(int screen) const
{
    if (testLayout().active) {
        const QList<QRect>& screens = testLayout().screens;
        // An index outside the list falls back to the primary screen; value() yields a null QRect
        // if that index is out of range too.
        if (screen < 0 || screen >= screens.size())
            screen = testLayout().primary;
        return screens.value(screen);
    }
    return screenGeometry(screen);
}

kespCScreenService::kespCScreenService()
    : QDesktopWidget()
    , m_numberOfScreens(readNumScreens())
    , m_primaryScreenNumber(readPrimaryScreen())
    , m_secondaryScreenNumber(-1)
{
    m_primaryGeometry = readScreenGeometry(m_primaryScreenNumber);
    if (m_numberOfScreens >= 2) {
        // A first choice that ignores the main window: the lowest index that is not the primary.
        m_secondaryScreenNumber = (m_primaryScreenNumber == 0) ? 1 : 0;
        m_secondaryGeometry = readScreenGeometry(m_secondaryScreenNumber);
    } else {
        m_secondaryScreenNumber = -1;
        m_secondaryGeometry = noScreen;
    }
}

kespCScreenService::~kespCScreenService() = default;

int kespCScreenService::getNumberOfScreens()
{
    m_numberOfScreens = readNumScreens();
    return m_numberOfScreens;
}

QRect kespCScreenService::getPrimaryScreen()
{
    // Uses the stored primary number; getPrimaryScreenNumber is what refreshes it.
    m_primaryGeometry = readScreenGeometry(m_primaryScreenNumber);
    return m_primaryGeometry;
}

int kespCScreenService::getPrimaryScreenNumber()
{
    m_primaryScreenNumber = readPrimaryScreen();
    return m_primaryScreenNumber;
}

QRect kespCScreenService::getSecondaryScreen()
{
    const int n = readNumScreens();
    m_numberOfScreens = n;

    if (n == 1) {
        m_secondaryScreenNumber = -1;
        m_secondaryGeometry = noScreen;
        return m_secondaryGeometry;
    }

    QRect mainWindowRect;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevels) {
        if (qobject_cast<QMainWindow*>(widget)) {
            mainWindowRect = widget->geometry();
            break;
        }
    }

    // Without a main window of valid geometry, take the other of two screens, or with three or
    // more the one after the primary, stepping back at the end. With three screens, primary 0
    // gives 1 and primary 2 also gives 1.
    if (!mainWindowRect.isValid()) {
        const int primary = readPrimaryScreen();
        if (n == 2) {
            m_secondaryScreenNumber = (primary != 0) ? 0 : 1;
        } else if (n >= 3) {
            m_secondaryScreenNumber = (primary + 1 < n) ? primary + 1 : primary - 1;
        }
    } else if (n >= 2) {
        // The window must lie wholly on screen 0 for screen 1 to be chosen; a window straddling
        // both gives 0.
        m_secondaryScreenNumber = readScreenGeometry(0).contains(mainWindowRect, false) ? 1 : 0;
    }

    // Without any screen (or a stale number) there is no secondary screen;
    // asking the desktop for it would silently answer with the primary one.
    if (m_secondaryScreenNumber < 0 || m_secondaryScreenNumber >= n) {
        m_secondaryScreenNumber = -1;
        m_secondaryGeometry = noScreen;
        return m_secondaryGeometry;
    }

    m_secondaryGeometry = readScreenGeometry(m_secondaryScreenNumber);
    return m_secondaryGeometry;
}

int kespCScreenService::calculateSize(double factor, QString dimension)
{
    if (dimension == QLatin1String("width"))
        return static_cast<int>(m_primaryGeometry.width() * factor);
    if (dimension == QLatin1String("height"))
        return static_cast<int>(m_primaryGeometry.height() * factor);
    return -1;
}
