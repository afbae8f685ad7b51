/*
 * Fills the export settings of a playlist, either with defaults or with the caller's values stored
 * as given, and maps the slow-motion index to the factor by which the export service multiplies a
 * clip's frames.
 */
#include "kespCPlaylistExportParams.h"

kespCPlaylistExportParams::kespCPlaylistExportParams()
    : slowMotionShowFirst(true),
      repeatNumber(0),
      slowMotionNumber(0),
      slowMotionParam(2),
      exportVideoFormat(kespIConstants::EXPORT_MP4),
      exportVideoQuality(0)
{
}

kespCPlaylistExportParams::kespCPlaylistExportParams(kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat,
                                                     int exportVideoQuality, int repeatNumber,
                                                     int slowMotionNumber, int slowMotionParam,
                                                     bool slowMotionShowFirst)
    : slowMotionShowFirst(slowMotionShowFirst),
      repeatNumber(repeatNumber),
      slowMotionNumber(slowMotionNumber),
      slowMotionParam(slowMotionParam),
      exportVideoFormat(exportVideoFormat),
      exportVideoQuality(exportVideoQuality)
{
}

int kespCPlaylistExportParams::slowMotionFactor(int slowMotionParam)
{
    // The default index 2 turns a 50-frame clip into 400 frames; 0, negative and larger indexes
    // take the default branch, so the factor is never zero.
    switch (slowMotionParam) {
    case 1:
        return 4;
    case 2:
        return 8;
    default:
        return 2;
    }
}
