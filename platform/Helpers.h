#ifndef HELPERS_H
#define HELPERS_H

// Media helper enumerations shared by the playback core and its callers.
// The numbers travel between objects and must not change. Both have int as
// their fixed type, so that a number outside the list (answered with the
// default) is still a valid value.
class Helpers
{
public:
    enum MpvWidgetType : int {
        NoMpvWidget = 0,          // no render widget
        GlMpvWidget = 1,          // GL render widget without parent
        GlHostedMpvWidget = 2,    // GL render widget inside the host widget
        GlDetachedMpvWidget = 3,  // GL render widget without parent
        CustomMpvWidget = 4       // the render widget the caller passes in
    };

    enum ScreenshotRender : int {
        VideoRender = 0,      // "video"
        SubtitlesRender = 1,  // "subtitles"
        WindowRender = 2      // "window": a grab of the render widget
    };
};

#endif // HELPERS_H
