#include "ProgressCircle.h"

#include "kespIConstants.h"

#include <QPainter>
#include <QPixmapCache>

namespace {
QRectF squared(QRectF rect)
{
    if (rect.width() > rect.height()) {
        const double diff = rect.width() - rect.height();
        return rect.adjusted(diff / 2, 0, -diff / 2, 0);
    }
    const double diff = rect.height() - rect.width();
    return rect.adjusted(0, diff / 2, 0, -diff / 2);
}
} // namespace

ProgressCircle::ProgressCircle(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
    , m_value(0)
    , m_maximum(0)
    , m_innerRadius(0.6)
    , m_outerRadius(1.0)
    , m_color(110, 190, 235)
    , m_showText(true)
    , m_showSpinner(true)
    , m_visibleValue(0)
    , m_valueAnimation(new QPropertyAnimation(this, "visibleValue", nullptr))
    , m_infiniteAnimation(new QPropertyAnimation(this, "infiniteAnimationValue", nullptr))
    , m_infiniteAnimationValue(-1.0)
{
    m_infiniteAnimation->setLoopCount(-1);
    m_infiniteAnimation->setDuration(1500);
    m_infiniteAnimation->setStartValue(0.0);
    m_infiniteAnimation->setEndValue(1.0);
    m_infiniteAnimation->start();
    setMinimumSize(100, 100);
}

ProgressCircle::~ProgressCircle()
{
    // A property animation deleted while running stays registered for its
    // target and property; a later circle at the same address would then
    // stop a dead animation when its own one starts. Qt ignores stop() at a
    // loop count of 0, hence the reset.
    for (QPropertyAnimation* animation : {m_infiniteAnimation, m_valueAnimation}) {
        if (animation->loopCount() == 0)
            animation->setLoopCount(1);
        animation->stop();
    }
    delete m_infiniteAnimation;
    delete m_valueAnimation;
}

int ProgressCircle::value() const { return m_value; }
int ProgressCircle::maximum() const { return m_maximum; }
double ProgressCircle::innerRadius() const { return m_innerRadius; }
double ProgressCircle::outerRadius() const { return m_outerRadius; }
QColor ProgressCircle::color() const { return m_color; }
double ProgressCircle::infiniteAnimationValue() const { return m_infiniteAnimationValue; }
int ProgressCircle::visibleValue() const { return m_visibleValue; }

int ProgressCircle::stepInterval() const
{
    return m_stepTimer.isActive() ? m_stepTimer.interval() : -1;
}

void ProgressCircle::setValue(int value)
{
    if (!m_stepClock.isValid())
        m_stepClock.start();
    if (value < 0)
        value = 0;
    if (value == m_value)
        return;

    m_valueAnimation->stop();
    m_valueAnimation->setEndValue(value);
    m_valueAnimation->setDuration(0);
    m_valueAnimation->start();
    // A zero-length animation ends at once; make sure the picture follows
    // even if the animation framework defers its first update.
    setVisibleValue(value);

    m_value = value;
    emit valueChanged(value);
}

void ProgressCircle::setMaximum(int maximum)
{
    if (maximum < 0)
        maximum = 0;
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    update();
    emit maximumChanged(maximum);
    m_infiniteAnimation->start();
}

void ProgressCircle::setInnerRadius(double innerRadius)
{
    innerRadius = qBound(0.0, innerRadius, 1.0);
    if (innerRadius != m_innerRadius) {
        m_innerRadius = innerRadius;
        update();
    }
}

void ProgressCircle::setOuterRadius(double outerRadius)
{
    outerRadius = qBound(0.0, outerRadius, 1.0);
    if (outerRadius != m_outerRadius) {
        m_outerRadius = outerRadius;
        update();
    }
}

void ProgressCircle::setColor(QColor color)
{
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void ProgressCircle::setInfiniteAnimationValue(double value)
{
    m_infiniteAnimationValue = value;
    update();
}

void ProgressCircle::setVisibleValue(int value)
{
    if (m_visibleValue != value) {
        m_visibleValue = value;
        update();
    }
}

void ProgressCircle::startStepTimer(int interval, Qt::TimerType type, void (ProgressCircle::*step)())
{
    // One mode at a time: a new start replaces the step of an earlier one
    // instead of running both on every tick.
    disconnect(m_stepConnection);
    m_stepConnection = connect(&m_stepTimer, &QTimer::timeout, this, step);
    m_stepTimer.setSingleShot(false);
    m_stepTimer.setTimerType(type);
    m_stepTimer.start(interval);
}

void ProgressCircle::stopSpinner()
{
    // Stop before the loop count drops to 0: Qt refuses state changes of an
    // animation without loops, which would leave it running.
    m_infiniteAnimation->stop();
    m_infiniteAnimation->setLoopCount(0);
}

void ProgressCircle::startAutomode()
{
    // Without a single step there is no pace to continue at.
    if (m_value <= 0 || !m_stepClock.isValid())
        return;
    const double meanStep = static_cast<double>(m_stepClock.elapsed()) / m_value;
    startStepTimer(static_cast<int>(meanStep * 2), Qt::CoarseTimer, &ProgressCircle::incrementValue);
}

void ProgressCircle::startAutoIncrementation(int duration)
{
    m_infiniteAnimation->setDuration(1000);
    setMaximum(200);
    startStepTimer(qMax(0, duration / 200), Qt::PreciseTimer, &ProgressCircle::incrementValue);
}

void ProgressCircle::startInfiniteMode()
{
    m_showText = false;
    m_showSpinner = false;
    stopSpinner();
    m_rising = true;
    setMaximum(100);
    startStepTimer(25, Qt::PreciseTimer, &ProgressCircle::incrementDecrementValue);
}

void ProgressCircle::startFixedIncrementation(int duration)
{
    // A restart while counting rewinds without a signal; the next step
    // shows the new count.
    if (m_value != 0)
        m_value = 0;
    m_infiniteAnimation->setDuration(1000);
    m_infiniteAnimation->setLoopCount(-1);
    setMaximum(100);
    startStepTimer(qMax(0, duration / 100), Qt::PreciseTimer, &ProgressCircle::fixedIncrementValue);
}

void ProgressCircle::incrementValue()
{
    if (m_value < m_maximum - 1)
        setValue(m_value + 1);
}

void ProgressCircle::fixedIncrementValue()
{
    if (m_value < m_maximum) {
        setValue(m_value + 1);
    } else {
        m_stepTimer.stop();
        stopSpinner();
    }
}

void ProgressCircle::incrementDecrementValue()
{
    if (m_rising) {
        if (m_value < m_maximum) {
            setValue(m_value + 1);
        } else if (m_value == m_maximum) {
            m_rising = false;
            setValue(m_value - 1);
        }
    } else {
        if (m_value > 0) {
            setValue(m_value - 1);
        } else {
            m_rising = true;
            setValue(1);
        }
    }
}

QString ProgressCircle::key() const
{
    // The cache is shared by the whole application, so the key must hold
    // every input of the picture, the text and segment switches included:
    // without them a circle in infinite mode could be shown another
    // circle's picture with percentage and segment.
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
               .arg(m_infiniteAnimationValue)
               .arg(m_visibleValue)
               .arg(m_maximum)
               .arg(m_innerRadius)
               .arg(m_outerRadius)
               .arg(width())
               .arg(height())
               .arg(m_color.rgb())
        + QStringLiteral(",%1%2").arg(m_showText ? 't' : '-').arg(m_showSpinner ? 's' : '-');
}

QPixmap ProgressCircle::generatePixmap() const
{
    const QRectF square = squared(QRectF(rect()));
    const int side = qRound(qMin(square.width(), square.height()));
    QPixmap pixmap(qMax(side, 1), qMax(side, 1));
    pixmap.fill(QColor(0, 0, 0, 0));
    if (side < 3)
        return pixmap;

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const QRectF base(1, 1, side - 2, side - 2);
    const double margin = (1.0 - m_outerRadius) * (side - 2) * 0.5;
    const QRectF outer = base.adjusted(margin, margin, -margin, -margin);
    const double innerDiameter = outer.width() * m_innerRadius;

    painter.setBrush(COLOR_KESPLIGHTGRAY);
    painter.setPen(COLOR_KESPLIGHTGRAY);
    painter.drawPie(outer, 0, 5760);

    double percent = -1.0;
    if (m_maximum > 0) {
        painter.setBrush(COLOR_KESPDARKBLUE);
        painter.setPen(COLOR_KESPDARKBLUE);
        const int span = static_cast<int>(qMin(m_visibleValue, m_maximum) * -360.0 * 16.0 / m_maximum);
        // An empty pie would still stroke its two radii as a line at twelve.
        if (span != 0)
            painter.drawPie(outer, 1440, span);
        percent = static_cast<double>(m_value) / m_maximum * 100.0;
    }

    const QColor veil(255, 255, 255, 80);
    painter.setBrush(veil);
    painter.setPen(veil);
    if (m_showSpinner)
        painter.drawPie(outer, static_cast<int>(m_infiniteAnimationValue * -360 * 16), 576);

    painter.setPen(COLOR_KESPDARKGRAY);
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(outer.center(), innerDiameter / 2, innerDiameter / 2);
    painter.drawArc(outer, 0, 5760);

    if (percent >= 0 && m_showText) {
        QFont font = painter.font();
        font.setPixelSize(percent >= 100 ? 14 : 20);
        painter.setFont(font);
        painter.setPen(COLOR_KESPDARKGRAY);
        painter.drawText(outer, Qt::AlignCenter, QString::number(static_cast<int>(percent)) + QStringLiteral("%"));
    }
    return pixmap;
}

void ProgressCircle::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPixmap pixmap;
    if (!QPixmapCache::find(key(), &pixmap)) {
        pixmap = generatePixmap();
        QPixmapCache::insert(key(), pixmap);
    }
    QPainter painter(this);
    painter.drawPixmap(static_cast<int>((width() - pixmap.width()) * 0.5),
                       static_cast<int>((height() - pixmap.height()) * 0.5), pixmap);
}
