#include "foundation/qynFile.h"
qint64 TqynFile::GetSize(const QString &)
{
    return -1;
}
void TqynFile::GetListFromPath(QStringList &, const QString &, const QStringList *, bool) {}
void TqynFile::GetListFromPath(QStringList &, const QString &, const QString &, bool) {}
void TqynFile::GetFoldersFromPath(QStringList &, const QString &) {}
QString TqynFile::GetRealFileType(const QString &)
{
    return {};
}
bool TqynFile::RemoveDirWithContent(const QString &)
{
    return false;
}
void TqynFile::RecurseDeleteDirectoryContent(const QString &, const QDateTime &, bool) {}
bool TqynFile::IsDirectoryEmpty(const QString &)
{
    return false;
}
bool TqynFile::WriteFileAtomic(const QString &, const QByteArray &, QFileDevice::Permissions)
{
    return false;
}
QString TqynMisc::ExtractFileNameWithoutExt(const QString &)
{
    return {};
}
namespace qynSystem {
bool ForceDeleteFile(const QString &)
{
    return false;
}
bool ShellExecuteFile(const QString &)
{
    return false;
}
void OpenUrlThreaded(const QUrl &) {}
bool StartProgram(const QString &, const QStringList &)
{
    return false;
}
void SetUrlOpener(TFuncOpenUrl) {}
} // namespace qynSystem
