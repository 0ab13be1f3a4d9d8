#pragma once

// The repositories opened in this run, one per folder (folders compared without ASCII case).

#include "workspace/DSM.h"

#include <vector>

class TDSMList
{
public:
    // nullptr for an empty text or a folder not listed.
    IDSMPtr Find(const QString &i_Repository) const;
    // The listed repository of that folder, or the one loaded from its index (or created
    // empty), appended. nullptr for an empty text. i_DocumentsRoot: see
    // TDocumentSourceManager::Load.
    IDSMPtr AddADSM(const QString &i_Repository, const QString &i_DocumentsRoot = QString());

    int Count() const { return static_cast<int>(m_Items.size()); }
    IDSMPtr Item(int i_Index) const;
    void Clear() { m_Items.clear(); }

private:
    std::vector<IDSMPtr> m_Items;
};
