#pragma once

// A company's trash folder (<working>/Documents/<firm>/<company>/Trash) and the list of the
// trashes opened in this run. Freeing a trash deletes its folder with its content, but only a
// folder strictly inside the working folder (gWorkingDir).

#include <QString>
#include <memory>
#include <vector>

class TTrash
{
public:
    // Creates the folder (with its parents) when i_Dir is not empty and missing.
    TTrash(const QString &i_Dir, int i_FileCount);
    ~TTrash();
    TTrash(const TTrash &) = delete;
    TTrash &operator=(const TTrash &) = delete;

    const QString &Dir() const { return FDir; }
    int FileCount() const { return FFileCount; }
    void SetFileCount(int i_FileCount) { FFileCount = i_FileCount; }
    bool IsEgal(const TTrash *i_o) const;
    // Freeing this trash then leaves its folder and content in place.
    void KeepFolder() { m_bKeepFolder = true; }

    // True for a non-empty folder path strictly inside the non-empty working folder.
    static bool IsDeletableTrashDir(const QString &i_Dir, const QString &i_WorkingDir);

private:
    QString FDir;
    int FFileCount = 0;
    bool m_bKeepFolder = false;
};

class TTrashList
{
public:
    // The first trash of exactly that folder text; nullptr when none.
    TTrash *FindByDir(const QString &i_StrDir) const;
    // The listed trash (count unchanged), or a new one appended.
    TTrash *AddATrash(const QString &i_Dir, int i_FileCount);
    // True when no trash counts 1 document or more.
    bool IsEmpty() const;

    int Count() const { return static_cast<int>(m_Items.size()); }
    TTrash *Item(int i_Index) const;
    // Frees every trash (deleting its folder).
    void Clear();

private:
    std::vector<std::unique_ptr<TTrash>> m_Items;
};
