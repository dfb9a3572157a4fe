#include "app/FileList.h"

CFileList::~CFileList()
{
    Clear();
}

void CFileList::Clear()
{
    m_Entries.clear();
}
