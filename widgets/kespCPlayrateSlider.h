#ifndef KESPCPLAYRATESLIDER_H
#define KESPCPLAYRATESLIDER_H

#include <QSlider>

// The transport bar's slider for nine playback rates around normal speed.
// The value indexes the rate table; the handle picture shows the rate.
class kespCPlayrateSlider : public QSlider
{
    Q_OBJECT
public:
    explicit kespCPlayrateSlider(QWidget* parent = nullptr);
    ~kespCPlayrateSlider() override;

    void init();
    double getCurrentPlaybackRate();

    void setStylesheet0125times();
    void setStylesheet025times();
    void setStylesheetHalf();
    void setStylesheet3_4();
    void setStylesheetNormal();
    void setStyleSheet1_5();
    void setStylesheetDouble();
    void setStylesheet4times();
    void setStylesheet8times();

    // The handle picture of a slider value (empty outside 0 to 8).
    static QString handlePicture(int value);

private slots:
    void updateSliderIcon(int value);

private:
    void applyHandle(const QString& picture);
};

#endif // KESPCPLAYRATESLIDER_H
