#pragma once

#include <QString>

#include <optional>

// The folders of one company under the working folder, each by firm id and company id:
//   Documents/<firm>/<company>  the tray folders ("Documents à classer", journals, "GED", "Trash")
//   Archivage/<firm>/<company>  the archive of sent documents
//   Temp/<firm>/<company>       the source repository and the temporary send files
// Ids come from the server and become folder names: only decimal ids are accepted.
struct CompanyFolders
{
    QString Documents;
    QString Archive;
    QString Temp;
};

class CompanyFolderLayout
{
public:
    static inline const QString kUnclassifiedFolder = QStringLiteral("Documents à classer");
    static inline const QString kGedFolder = QStringLiteral("GED");
    static inline const QString kTrashFolder = QStringLiteral("Trash");

    // nullopt when the working folder is empty or an id is not a decimal id.
    static std::optional<CompanyFolders> For(const QString &i_WorkingDir, const QString &i_FirmId,
                                             const QString &i_CompanyId);

    // Creates the three folders with their missing parents; false when one cannot be made.
    static bool Create(const CompanyFolders &i_Folders);

    // <documents>/<tray folder name>; empty when the name is empty.
    // The lock file a running copy of the program holds while a company is open in it.
    static QString LockFile(const QString &i_StrDocumentsFolder);
    static QString TrayFolder(const QString &i_Documents, const QString &i_FolderName);

    // The folder names that journal ids may never take.
    static bool IsReservedTrayName(const QString &i_FolderName);
};
