/*
 * Carries playlist tracks to and from variant maps and lists, so that they can travel as generic
 * values. Both ways of filling a track, the constructor and fromVMap, let the URL stand in for an
 * empty text.
 */
#include "TrackInfo.h"

TrackInfo::TrackInfo(const QUrl& url, const QUuid& list, const QUuid& item, const QString& text, double length,
                     double position)
    : url(url), list(list), item(item), text(text.isEmpty() ? url.toString() : text), length(length),
      position(position)
{}

QVariantMap TrackInfo::toVMap() const
{
    return QVariantMap{{QStringLiteral("url"), url},           {QStringLiteral("list"), list},
                       {QStringLiteral("item"), item},         {QStringLiteral("text"), text},
                       {QStringLiteral("length"), length},     {QStringLiteral("position"), position}};
}

void TrackInfo::fromVMap(const QVariantMap& map)
{
    // A missing key gives the type's default: an empty URL, a null id or 0.
    url = map.value(QStringLiteral("url")).toUrl();
    list = map.value(QStringLiteral("list")).toUuid();
    item = map.value(QStringLiteral("item")).toUuid();
    text = map.value(QStringLiteral("text")).toString();
    length = map.value(QStringLiteral("length")).toDouble();
    position = map.value(QStringLiteral("position")).toDouble();
    // Runs after url is read, since the new url supplies the text.
    if (text.isEmpty())
        text = url.toString();
}

bool TrackInfo::operator==(const TrackInfo& other) const
{
    // Tracks with the same URL are equal even if their list, item or position differs.
    return url == other.url;
}

QVariantList TrackInfo::tracksToVList(const QList<TrackInfo>& tracks)
{
    QVariantList result;
    result.reserve(tracks.size());
    for (const TrackInfo& track : tracks)
        result.append(track.toVMap());
    return result;
}

QList<TrackInfo> TrackInfo::tracksFromVList(const QVariantList& list)
{
    QList<TrackInfo> result;
    result.reserve(list.size());
    for (const QVariant& entry : list) {
        TrackInfo track;
        // An entry that holds no map reads as an empty one, so the result keeps the length and
        // order of the input.
        track.fromVMap(entry.toMap());
        result.append(track);
    }
    return result;
}
