/*
 * Builds, makes and checks the folder and lock paths of one company under the working folder.
 */
#include "app/acquire/CompanyFolderLayout.h"

#include "workspace/ServerId.h"

#include <QDir>

std::optional<CompanyFolders> CompanyFolderLayout::For(const QString &i_WorkingDir,
                                                       const QString &i_FirmId,
                                                       const QString &i_CompanyId)
{
    if (i_WorkingDir.isEmpty() || !TServerId::IsValidPathComponent(i_FirmId) ||
        !TServerId::IsValidPathComponent(i_CompanyId))
        return std::nullopt;
    const QString tail = u'/' + i_FirmId + u'/' + i_CompanyId;
    // With "/w/", firm "12" and company "345", cleanPath drops the trailing slash and the
    // documents folder is "/w/Documents/12/345".
    const QString root = QDir::cleanPath(i_WorkingDir);
    return CompanyFolders{root + QStringLiteral("/Documents") + tail,
                          root + QStringLiteral("/Archivage") + tail,
                          root + QStringLiteral("/Temp") + tail};
}

bool CompanyFolderLayout::Create(const CompanyFolders &i_Folders)
{
    bool ok = true;
    for (const QString &path : {i_Folders.Documents, i_Folders.Archive, i_Folders.Temp})
        ok = QDir().mkpath(path) && ok;
    return ok;
}

QString CompanyFolderLayout::LockFile(const QString &i_StrDocumentsFolder)
{
    return i_StrDocumentsFolder + QStringLiteral("/.folianta.lock");
}

QString CompanyFolderLayout::TrayFolder(const QString &i_Documents, const QString &i_FolderName)
{
    // An empty name would give the documents folder itself.
    if (i_FolderName.isEmpty())
        return {};
    return i_Documents + u'/' + i_FolderName;
}

bool CompanyFolderLayout::IsReservedTrayName(const QString &i_FolderName)
{
    // Compared without case, so a journal id "trash" or "Metadatas" is reserved too.
    for (const QString &reserved :
         {kUnclassifiedFolder, kGedFolder, kTrashFolder, QStringLiteral("metadatas")}) {
        if (i_FolderName.compare(reserved, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
