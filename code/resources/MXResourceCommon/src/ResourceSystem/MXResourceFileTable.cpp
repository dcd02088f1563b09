/*
 * Gives access to one shared file table, built on first use.
 */
#include "ResourceSystem/MXResourceFileTable.h"

MXResourceFileTable& MXGetResourceFileTable()
{
    static MXResourceFileTable s_Table;
    return s_Table;
}
