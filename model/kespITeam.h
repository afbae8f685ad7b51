#ifndef KESPITEAM_H
#define KESPITEAM_H

#include <QList>
#include <QString>

class kespICategoryId;

// A team with its member teams. Only the operations that identifier
// generation and sorting need are declared.
class kespITeam
{
public:
    virtual ~kespITeam() = default;
    virtual QList<kespITeam *> *getTeamMembers() = 0;
    virtual kespICategoryId *getTeamId() = 0;
    virtual QString getTeamName() = 0;
    virtual int getTeamNumber() = 0;
    virtual QString getTeamLabel() = 0;
};

#endif // KESPITEAM_H
