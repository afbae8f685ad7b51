#ifndef KESPCFILTERENGINE_H
#define KESPCFILTERENGINE_H

#include <QList>
#include <QObject>

class kespICategory;
class kespITagElement;
class kespCPlaylist;

// Picks the tag elements that match every selected category and wraps them,
// ordered by start, in a playlist; or picks out of a category list those of
// one main category.
class kespCFilterEngine : public QObject
{
    Q_OBJECT
public:
    enum FILTERTYPE {
        FILTER_EXACT = 0,
        FILTER_WITH_CHILDREN = 1
    };

    kespCFilterEngine(QList<kespITagElement *> *tags, QList<kespICategory *> *selected);
    kespCFilterEngine(FILTERTYPE type, QList<kespITagElement *> *tags, QList<kespICategory *> *selected);
    kespCFilterEngine(QList<kespITagElement *> *tags, QList<kespICategory *> *selected, bool hotScenesOnly);
    kespCFilterEngine(kespICategory *mainCategory, QList<kespICategory *> *categories);
    ~kespCFilterEngine() override;

    // Filters, sorts and builds the playlist, which then owns the result
    // list; the playlist and its video record belong to the caller.
    void startProcess();
    void filter();
    void sortTagListByStartTime();
    bool childExistInTagElement(int id, kespITagElement *tag);
    bool existInTagElement(int id, kespITagElement *tag);

    // Until startProcess hands it to the playlist, the result list is the
    // engine's and goes with it.
    QList<kespITagElement *> *getResultList() { return m_resultList; }
    kespCPlaylist *getPlaylist() { return m_playlist; }
    QList<kespICategory *> *getResultCatList() { return m_resultCategories; }

signals:
    void filterStep();

private:
    bool matches(int id, kespITagElement *tag);
    void applyScientific(const QList<kespICategory *> &scientific);
    void removeTag(kespITagElement *tag);

    QList<kespITagElement *> *m_resultList;
    QList<kespICategory *> *m_filterCategories;
    QList<kespICategory *> *m_resultCategories;
    kespCPlaylist *m_playlist;
    FILTERTYPE m_filterType;
    bool m_hotScenesOnly;
};

#endif // KESPCFILTERENGINE_H
