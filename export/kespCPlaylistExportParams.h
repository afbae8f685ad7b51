#ifndef KESPCPLAYLISTEXPORTPARAMS_H
#define KESPCPLAYLISTEXPORTPARAMS_H

#include "kespIConstants.h"

// How a playlist becomes a video: container, quality step, repetitions and
// slow-motion copies. A plain value; every playlist owns exactly one.
class kespCPlaylistExportParams
{
public:
    kespCPlaylistExportParams();
    // The argument order is the export dialog's, not the declaration order.
    kespCPlaylistExportParams(kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat, int exportVideoQuality,
                              int repeatNumber, int slowMotionNumber, int slowMotionParam,
                              bool slowMotionShowFirst);
    ~kespCPlaylistExportParams() = default;

    kespIConstants::EXPORTVIDEOFORMAT getExportVideoFormat() const { return exportVideoFormat; }
    void setExportVideoFormat(kespIConstants::EXPORTVIDEOFORMAT value) { exportVideoFormat = value; }
    int getExportQuality() const { return exportVideoQuality; }
    void setExportVideoQuality(int value) { exportVideoQuality = value; }
    int getRepeatNumber() const { return repeatNumber; }
    void setRepeatNumber(int value) { repeatNumber = value; }
    int getSlowMotionNumber() const { return slowMotionNumber; }
    void setSlowMotionNumber(int value) { slowMotionNumber = value; }
    int getSlowMotionParam() const { return slowMotionParam; }
    void setSlowMotionParam(int value) { slowMotionParam = value; }
    bool showSlowMotionFirst() const { return slowMotionShowFirst; }
    void setSlowMotionShowFirst(bool value) { slowMotionShowFirst = value; }

    // Picture-duration factor of the speed index: 2, 4 or 8; unknown indexes
    // play at half speed.
    static int slowMotionFactor(int slowMotionParam);

private:
    bool slowMotionShowFirst;
    int repeatNumber;
    int slowMotionNumber;
    int slowMotionParam;
    kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat;
    int exportVideoQuality;
};

#endif // KESPCPLAYLISTEXPORTPARAMS_H
