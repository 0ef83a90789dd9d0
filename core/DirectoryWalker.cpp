/*
 * Walks one folder through a directory reader whose open state is also the iteration state, so no
 * separate end flag can disagree with it. GoToFirst must run before the first entry can be read.
 */
#include "core/DirectoryWalker.h"

namespace Tessik::System {

CDirectoryWalker::CDirectoryWalker(const char* folder) : m_folder(folder)
{
}

CDirectoryWalker::~CDirectoryWalker() = default;

bool CDirectoryWalker::IsEnd() const
{
    return !m_reader.IsOpen();
}

void CDirectoryWalker::GoToEnd()
{
    m_reader.Close();
}

void CDirectoryWalker::GoToFirst()
{
    GoToEnd();
    m_reader.Open(m_folder.GetCString());
}

void CDirectoryWalker::GoToNext()
{
    if (!IsEnd())
        m_reader.Next();
}

const char* CDirectoryWalker::GetValue() const
{
    return IsEnd() ? "" : m_reader.GetName();
}

bool CDirectoryWalker::IsDirectory() const
{
    return !IsEnd() && m_reader.IsDirectory();
}

} // namespace Tessik::System
