#ifndef KESPCDRAWINGVIDEOOVERLAY_H
#define KESPCDRAWINGVIDEOOVERLAY_H

#include <QLabel>
#include <QMetaType>
#include <QSize>

#include "kespCDrawingAnimation.h"
#include "kespIDrawingObject.h"

class kespCPushButton;

// Shows a saved drawing (its picture) or the first picture of a drawing
// animation over the video, letterboxed like the frame, optionally with a
// delete button in its top right corner. Owns neither.
class kespCDrawingVideoOverlay : public QLabel
{
    Q_OBJECT
public:
    kespCDrawingVideoOverlay(kespIDrawingObject* drawing, QSize videoSize, bool withDeleteButton, QWidget* parent);
    kespCDrawingVideoOverlay(kespCDrawingAnimation* animation, QSize videoSize, bool withDeleteButton,
                             QWidget* parent);
    ~kespCDrawingVideoOverlay() override;

    void scaleAndPositionOverlay(QSize videoSize);
    void addDrawingPixmap();
    void addAnimationPixmap();
    void addDelBtn(bool showAnimationLabel);

    kespCPushButton* getDeleteButton() const { return m_deleteButton; }
    kespIDrawingObject* getDrawing() const { return m_drawing; }
    kespCDrawingAnimation* getAnimation() const { return m_animation; }

signals:
    void deleteDrawing_sig(kespIDrawingObject* drawing);
    void sig_deleteAnimation(kespCDrawingAnimation* animation);

private slots:
    void on_delObject();

private:
    void finishConstruction();

    kespCDrawingAnimation* m_animation = nullptr;
    kespIDrawingObject* m_drawing = nullptr;
    kespCPushButton* m_deleteButton = nullptr;
};

// The delete requests carry these, also queued.
Q_DECLARE_METATYPE(kespIDrawingObject*)
Q_DECLARE_METATYPE(kespCDrawingAnimation*)

#endif // KESPCDRAWINGVIDEOOVERLAY_H
