#ifndef TRACKINFO_H
#define TRACKINFO_H

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

// One playlist entry of a media player, with its variant-map form (keys
// named like the fields). The text is never empty: an empty one becomes the
// URL's text.
class TrackInfo
{
public:
    TrackInfo(const QUrl& url = QUrl(), const QUuid& list = QUuid(), const QUuid& item = QUuid(),
              const QString& text = QString(), double length = 0.0, double position = 0.0);

    QVariantMap toVMap() const;
    // Missing keys read as the empty URL, the null identifier, "" or 0.
    void fromVMap(const QVariantMap& map);
    // Tracks are the same when their URLs are.
    bool operator==(const TrackInfo& other) const;

    static QVariantList tracksToVList(const QList<TrackInfo>& tracks);
    static QList<TrackInfo> tracksFromVList(const QVariantList& list);

    QUrl url;
    QUuid list;
    QUuid item;
    QString text;
    double length = 0.0;
    double position = 0.0;
};

#endif // TRACKINFO_H
