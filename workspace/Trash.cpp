/*
 * Owns trash folders that are deleted with their content when the trash object is destroyed, and a
 * list that holds one trash per exact folder text. Deletion happens only when KeepFolder was not
 * called, the folder exists and it resolves to a path strictly inside the working folder. Clearing
 * the list destroys each trash and so may delete its folder.
 */
#include "workspace/Trash.h"

#include "foundation/Globals.h"
#include "foundation/QynFileTracer.h"
#include "foundation/qynFile.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Absolute, cleaned, and with symbolic links resolved when the path exists.
QString ResolvedPath(const QString &i_Path)
{
    const QFileInfo info(i_Path);
    // canonicalFilePath is empty for a path that does not exist, so such a path is only made
    // absolute and cleaned.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

TTrash::TTrash(const QString &i_Dir, int i_FileCount)
    : FDir(i_Dir)
    , FFileCount(i_FileCount)
{
    if (!FDir.isEmpty() && !QFileInfo::exists(FDir))
        QDir().mkpath(FDir);
}

TTrash::~TTrash()
{
    // KeepFolder or a folder already gone leaves nothing to do.
    if (m_bKeepFolder || !QFileInfo::exists(FDir))
        return;
    if (!IsDeletableTrashDir(FDir, gWorkingDir)) {
        QynTrace(QStringLiteral("Trash folder %1 is not inside the working folder %2: kept")
                     .arg(FDir, gWorkingDir));
        return;
    }
    // What stays is kept for the next run, which empties the trash again.
    if (TOutcome removed = TqynFile::RemoveDirWithContent(FDir); !removed)
        QynTrace(
            QStringLiteral("!!! trash folder %1 not removed: %2").arg(FDir, removed.TraceText()));
}

bool TTrash::IsEgal(const TTrash *i_o) const
{
    // Compares the exact folder text, so two spellings of one folder are not equal.
    return i_o && FDir == i_o->FDir;
}

bool TTrash::IsDeletableTrashDir(const QString &i_Dir, const QString &i_WorkingDir)
{
    if (i_Dir.trimmed().isEmpty() || i_WorkingDir.trimmed().isEmpty())
        return false;
    const QString dir = ResolvedPath(i_Dir);
    QString root = ResolvedPath(i_WorkingDir);
    // The trailing slash keeps "/w2/Trash" from matching a working folder "/w".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // The length test keeps the working folder itself from counting as inside it.
    return dir.startsWith(root) && dir.size() > root.size();
}

TTrash *TTrashList::FindByDir(const QString &i_StrDir) const
{
    for (const auto &trash : m_Items)
        if (trash->Dir() == i_StrDir)
            return trash.get();
    return nullptr;
}

TTrash *TTrashList::AddATrash(const QString &i_Dir, int i_FileCount)
{
    // An existing trash is returned with its count untouched, whatever i_FileCount says.
    if (TTrash *trash = FindByDir(i_Dir))
        return trash;
    m_Items.push_back(std::make_unique<TTrash>(i_Dir, i_FileCount));
    return m_Items.back().get();
}

bool TTrashList::IsEmpty() const
{
    // An empty list, or trashes that all count 0, give true.
    for (const auto &trash : m_Items)
        if (trash->FileCount() >= 1)
            return false;
    return true;
}

TTrash *TTrashList::Item(int i_Index) const
{
    if (i_Index < 0 || i_Index >= Count())
        return nullptr;
    return m_Items[static_cast<size_t>(i_Index)].get();
}

void TTrashList::Clear()
{
    // Destroying each trash may delete its folder, as the destructor decides.
    m_Items.clear();
}
