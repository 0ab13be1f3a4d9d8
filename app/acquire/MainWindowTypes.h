#pragma once

#include <QString>

// Small types shared by the flows of the main window (tree, trays, scanning, sending).

class TSupportedFile;

// What the view area of the main window shows.
enum class TeModeAffichage
{
    None,
    Classeur,
    Document,
    Page
};

// One document per scanned batch, or a new document every N pages.
enum class TModeDigitalisation
{
    mdMonoDocument,
    mdMultiDocuments
};

// What the selection popup lists.
enum class TeTypeItem
{
    Unknown = 0,
    Societe = 1,
    Cabinet = 2
};

// What still has to be written for the current document.
struct TSStatusDocument
{
    bool bContentModified = false;
    bool bMetadataModified = false;
    bool bFirstPageModified = false;
    bool FIsGedDoc = false;

    // Content or metadata changed; the first-page flag alone does not count.
    bool IsModified() const;
    void ClearContentAndMetadata();
};

// One file to send with the id of its journal.
struct TSMyInfoFile
{
    TSMyInfoFile(QString i_StrFullFileName, QString i_StrIdAffiliation);

    QString StrFullFileName;
    QString StrIdAffiliation;
};

// The data attached to each document node of the tree: its file type (not owned) and
// whether the document is a source file kept unchanged.
class TExtraData
{
public:
    TExtraData(const TSupportedFile *i_AssociatedSupportedFile, bool i_ReadOnlyDoc);

    const TSupportedFile *AssociatedSupportedFile() const { return FAssociatedSupportedFile; }
    bool ReadOnlyDoc() const { return FReadOnlyDoc; }
    void SetReadOnlyDoc(bool i_bReadOnly) { FReadOnlyDoc = i_bReadOnly; }

private:
    const TSupportedFile *FAssociatedSupportedFile;
    bool FReadOnlyDoc;
};
