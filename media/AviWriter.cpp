#include "media/AviWriter.h"

CAviWriter::~CAviWriter()
{
    Close();
}

void CAviWriter::Close()
{
    if (m_File) {
        std::fclose(m_File);
        m_File = nullptr;
    }
}
