/*
 * Interface to a category's integer id, which can be replaced later.
 */
#ifndef KESPICATEGORYID_H
#define KESPICATEGORYID_H

class kespICategoryId
{
public:
    virtual ~kespICategoryId() = default;
    virtual int getId() = 0;
    virtual void setId(int id) = 0;
};

#endif // KESPICATEGORYID_H
