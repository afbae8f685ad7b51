#ifndef KESPITAGID_H
#define KESPITAGID_H

class kespITagId
{
public:
    // Tag elements own their id and free it through this interface.
    virtual ~kespITagId() = default;
    virtual int getId() = 0;
    virtual void setId(int id) = 0;
};

#endif // KESPITAGID_H
