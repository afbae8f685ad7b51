#ifndef KESPCFRAMEVIDEOOVERLAY_H
#define KESPCFRAMEVIDEOOVERLAY_H

#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>

// The still frame under the drawing view, letterboxed into its parent
// exactly as the drawing view places itself, so that the two cover the
// same rectangle.
class kespCFrameVideoOverlay : public QLabel
{
public:
    kespCFrameVideoOverlay(QPixmap frame, QSize frameSize, QWidget* parent);
    ~kespCFrameVideoOverlay() override;

    // Fits a label of the frame's aspect ratio into the parent, centred.
    void scaleAndPositionOverlay(QSize frameSize);
    // Where the frame lies in the parent; a snapshot grabs this region.
    QRect getFrameRect() const;
    // A new frame in the same place (the geometry is kept).
    void setPix(QPixmap frame);

    // The letterbox rule shared with the drawing overlay: size and position
    // of a w x h picture fitted into a parent of the given size.
    static QRect letterbox(QSize pictureSize, QSize parentSize);

private:
    QRect m_frameRect;
};

#endif // KESPCFRAMEVIDEOOVERLAY_H
