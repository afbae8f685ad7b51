#ifndef KESPCORBELCONFIG_H
#define KESPCORBELCONFIG_H

// Holds no values; kept because stored code of other variants names it.
class kespCOrbelConfig
{
public:
    kespCOrbelConfig() = default;
};

#endif // KESPCORBELCONFIG_H
