/*
 * Read-only interface to a league, identified by the same id type as categories.
 */
#ifndef KESPILEAGUE_H
#define KESPILEAGUE_H

#include <QString>

class kespICategoryId;

class kespILeague
{
public:
    virtual ~kespILeague() = default;
    virtual QString getLeagueName() = 0;
    virtual kespICategoryId *getLeagueId() = 0;
};

#endif // KESPILEAGUE_H
