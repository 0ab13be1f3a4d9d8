/*
 * Keeps the repositories opened during a run and finds them by folder text, with only ASCII
 * letters upper-cased before comparing. AddADSM loads a repository only when none is listed for
 * that folder, so repeated requests for one folder share a single instance.
 */
#include "workspace/DSMList.h"

#include "workspace/DocumentSourceManager.h"

namespace {
// Folder texts compared with ASCII letters upper-cased only.
QString AsciiUpper(const QString &i_Text)
{
    QString result = i_Text;
    // Only a–z change. Example: "c:/data" and "C:/Data" match, but "é" and "É" stay different.
    for (QChar &c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}
} // namespace

IDSMPtr TDSMList::Find(const QString &i_Repository) const
{
    if (i_Repository.isEmpty())
        return nullptr;
    const QString wanted = AsciiUpper(i_Repository);
    // A linear scan; the first listed repository whose folder matches wins.
    for (const IDSMPtr &dsm : m_Items)
        if (AsciiUpper(dsm->GetRepository()) == wanted)
            return dsm;
    return nullptr;
}

IDSMPtr TDSMList::AddADSM(const QString &i_Repository, const QString &i_DocumentsRoot)
{
    if (i_Repository.isEmpty())
        return nullptr;
    if (IDSMPtr dsm = Find(i_Repository))
        return dsm;
    // A load that answers nullptr is not listed, so a later call for the same folder tries the
    // load again.
    IDSMPtr dsm = TDocumentSourceManager::Load(i_Repository, true, i_DocumentsRoot);
    if (dsm)
        m_Items.push_back(dsm);
    return dsm;
}

IDSMPtr TDSMList::Item(int i_Index) const
{
    // Out-of-range indexes give nullptr rather than throwing.
    if (i_Index < 0 || i_Index >= Count())
        return nullptr;
    return m_Items[static_cast<size_t>(i_Index)];
}
