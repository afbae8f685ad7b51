#ifndef PROGRESSCIRCLE_H
#define PROGRESSCIRCLE_H

#include <QColor>
#include <QElapsedTimer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

// Circular progress indicator: a dark-blue ring that grows clockwise from
// twelve o'clock, the percentage in the middle and a revolving segment that
// shows that work is going on. It can also advance by itself on a timer.
class ProgressCircle : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(double innerRadius READ innerRadius WRITE setInnerRadius)
    Q_PROPERTY(double outerRadius READ outerRadius WRITE setOuterRadius)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(double infiniteAnimationValue READ infiniteAnimationValue WRITE setInfiniteAnimationValue)
    Q_PROPERTY(int visibleValue READ visibleValue WRITE setVisibleValue)

public:
    explicit ProgressCircle(QWidget* parent = nullptr);
    ~ProgressCircle() override;

    int value() const;
    int maximum() const;
    double innerRadius() const;
    double outerRadius() const;
    QColor color() const;
    double infiniteAnimationValue() const;
    int visibleValue() const;

    // Milliseconds between timer steps of the running mode (-1 when stopped).
    int stepInterval() const;

public slots:
    void setValue(int value);
    void setMaximum(int maximum);
    void setInnerRadius(double innerRadius);
    void setOuterRadius(double outerRadius);
    void setColor(QColor color);
    void startAutomode();
    void startAutoIncrementation(int duration);
    void startInfiniteMode();
    void startFixedIncrementation(int duration);

signals:
    void valueChanged(int value);
    void maximumChanged(int maximum);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void setInfiniteAnimationValue(double value);
    void setVisibleValue(int value);
    void incrementValue();
    void incrementDecrementValue();
    void fixedIncrementValue();

private:
    QString key() const;
    QPixmap generatePixmap() const;
    void stopSpinner();
    void startStepTimer(int interval, Qt::TimerType type, void (ProgressCircle::*step)());

    int m_value;
    int m_maximum;
    double m_innerRadius;
    double m_outerRadius;
    QColor m_color;
    QTimer m_stepTimer;
    QMetaObject::Connection m_stepConnection;
    QElapsedTimer m_stepClock;
    bool m_rising = true;
    bool m_showText;
    bool m_showSpinner;
    int m_visibleValue;
    QPropertyAnimation* m_valueAnimation;
    QPropertyAnimation* m_infiniteAnimation;
    double m_infiniteAnimationValue;
};

#endif // PROGRESSCIRCLE_H
