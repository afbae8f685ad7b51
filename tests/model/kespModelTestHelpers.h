/*
 * Builds small category trees and minimal teams and leagues for the model tests. kespMakeMain()
 * links parent and children in both directions, and kespSubOf() finds a child again by its id. The
 * team and league classes answer from plain members set in their constructors.
 */
#ifndef KESPMODELTESTHELPERS_H
#define KESPMODELTESTHELPERS_H

#include "kespCCategoryId.h"
#include "kespCMainCategory.h"
#include "kespCSubCategory.h"
#include "kespICategoryId.h"
#include "kespILeague.h"
#include "kespITeam.h"

// A main category with sub-categories of the given ids (names "S<id>").
inline kespCMainCategory *kespMakeMain(int id, const QString &name, const QList<int> &subIds = {},
                                        QColor color = QColor())
{
    auto *main = new kespCMainCategory(new kespCCategoryId(id), name);
    main->setColor(color);
    // Each child gets main as its parent and is also added to main's list; code that walks up and
    // code that walks down both need their link.
    for (int sub : subIds)
        main->addSubCategory(new kespCSubCategory(new kespCCategoryId(sub), QStringLiteral("S%1").arg(sub), main));
    return main;
}

inline kespICategory *kespSubOf(kespICategory *main, int id)
{
    for (kespICategory *sub : *main->getSubCategoryList()) {
        if (sub->getCategoryId()->getId() == id)
            return sub;
    }
    // No child has this id; callers must check before using the result.
    return nullptr;
}

// Teams and leagues are declared by the model but implemented elsewhere;
// these stand-ins give what id generation and sorting read.
class kespTestTeam : public kespITeam
{
public:
    kespTestTeam(int id, const QString &name, int number = 0, const QString &label = QString())
        : m_id(id), m_name(name), m_number(number), m_label(label)
    {
    }
    // Members put into the list belong to the team and are deleted with it, so they must be on the
    // heap and in one team only.
    ~kespTestTeam() override { qDeleteAll(m_members); }
    QList<kespITeam *> *getTeamMembers() override { return &m_members; }
    // Points into this object: do not delete it or keep it longer than the team.
    kespICategoryId *getTeamId() override { return &m_id; }
    QString getTeamName() override { return m_name; }
    int getTeamNumber() override { return m_number; }
    QString getTeamLabel() override { return m_label; }

private:
    kespCCategoryId m_id;
    QString m_name;
    int m_number;
    QString m_label;
    QList<kespITeam *> m_members;
};

class kespTestLeague : public kespILeague
{
public:
    kespTestLeague(int id, const QString &name) : m_id(id), m_name(name) {}
    QString getLeagueName() override { return m_name; }
    // Points into the league itself, so the same limit applies as for a team's id.
    kespICategoryId *getLeagueId() override { return &m_id; }

private:
    kespCCategoryId m_id;
    QString m_name;
};

#endif // KESPMODELTESTHELPERS_H
