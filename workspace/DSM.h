#pragma once

// The interfaces of the document model: a page reference, a stored source file, a document
// (ordered page references) and the per-company repository of source files (IDSM).
//
// Ownership: documents and page lists hold their repository (IDSM) through a shared pointer;
// a repository never holds documents. A repository writes its index when its last reference
// goes. Everything here runs on the user-interface thread.

#include "foundation/Outcome.h"
#include "workspace/qynRefList.h"

#include <QString>
#include <memory>

class IPageRef;
class IDocumentSource;
class IDocumentRef;
class IDSM;

using IPageRefPtr = std::shared_ptr<IPageRef>;
using IDocumentSourcePtr = std::shared_ptr<IDocumentSource>;
using IDocumentRefPtr = std::shared_ptr<IDocumentRef>;
using IDSMPtr = std::shared_ptr<IDSM>;

// One page of a document: where it came from (source GUID and 0-based page index in that
// source), its rotation and the black-and-white threshold it was rendered with. The empty
// reference (GUID "", index -1, rotation 0, threshold -1) is a page without source (scanned).
class IPageRef
{
public:
    virtual ~IPageRef() = default;
    virtual IPageRefPtr Clone() const = 0;
    // True when the GUID is not empty (its form is not checked).
    virtual bool IsValidSourceGUID() const = 0;
    virtual QString GetSourceGUID() const = 0;
    virtual int GetSourceIndex() const = 0;
    virtual int GetRotation_deg() const = 0;
    virtual void SetRotation_deg(int i_Value) = 0;
    virtual int GetThreshold() const = 0;
    virtual void SetThreshold(int i_Value) = 0;
    // rotation := (rotation + angle) truncated-mod 360: keeps the sign of the sum.
    virtual void Rotate(int i_Angle_deg) = 0;
};

// One stored source file of a repository: <repository>/<GUID><extension>.
class IDocumentSource
{
public:
    virtual ~IDocumentSource() = default;
    virtual QString GetGUID() const = 0;
    virtual QString GetFileExtension() const = 0;
    virtual int GetPageCount() const = 0;
    virtual int GetRefCount() const = 0;
    virtual void IncRefCount() = 0;
    // Subtracts 1 only while the count is above 0.
    virtual void DecRefCount() = 0;
};

using TPageRefListBase = TQynRefList<IPageRefPtr>;

// One document: page i of its rendering is item i of its page list. Pages added to a document
// bound to a repository count one reference on their source; pages removed release one.
class IDocumentRef
{
public:
    virtual ~IDocumentRef() = default;
    virtual int GetPageCount() const = 0;
    // The page list itself; read it with MyGetItem.
    virtual TPageRefListBase &GetPageRefList() = 0;
    // True when a page exists at i_IndexPage and names a source.
    virtual bool CheckAvailabilityFor(int i_IndexPage) const = 0;
    // Appends (i_Index = -1) or inserts at i_Index (0..PageCount) a copy of i_PageRefFrom (the
    // empty reference for nullptr) and returns it. Throws std::out_of_range for another index.
    virtual IPageRefPtr AddPageFrom(const IPageRefPtr &i_PageRefFrom, int i_Index) = 0;
    // False, with nothing changed, unless both indexes lie in 0..PageCount-1.
    [[nodiscard]] virtual bool MovePage(int i_IndexPageOld, int i_IndexPageNew) = 0;
    virtual void DeleteAllPages() = 0;
    // Throws std::out_of_range for an index outside 0..PageCount-1.
    virtual void DeletePage(int i_Index) = 0;
    // Writes the .docref of the document file i_DocumentFilename (full path of the rendering);
    // with no page the .docref is deleted.
    virtual TOutcome Save(const QString &i_DocumentFilename) = 0;
    // Deletes the .docref only (rendering and metadata are the caller's).
    virtual TOutcome Remove(const QString &i_DocumentFilename) = 0;
};

// The repository of the source files of one company (a folder with "_Index.dsms").
class IDSM
{
public:
    virtual ~IDSM() = default;
    // Counts one more reference on a held GUID; unknown GUIDs (the empty one too) are ignored.
    virtual void AddRef(const QString &i_GUID) = 0;
    // Releases one reference; a source left below 1 is deleted from the disk and forgotten.
    virtual void DeleteRef(const QString &i_GUID) = 0;
    virtual QString GetRepository() const = 0;
    virtual IDocumentSourcePtr GetDocument(const IPageRefPtr &i_PageRef) const = 0;
    virtual QString GetSourceFilename(const IPageRefPtr &i_PageRef) const = 0;
    virtual QString GetSourceFilename(const IDocumentSourcePtr &i_DocumentSource) const = 0;
    virtual QString GetSourceFilename(const QString &i_GUID) const = 0;
    // The stored imported file of a document: the source of the first page of its .docref.
    virtual QString GetSourceFilenameByRenderFilename(const QString &i_RenderFilename) const = 0;
    // The document read from its .docref (or a new empty one), padded with empty page
    // references up to i_PageCountIfNilReference pages.
    virtual IDocumentRefPtr LoadDocumentRef(const QString &i_DocumentFilename,
                                            int i_PageCountIfNilReference) = 0;
    virtual IDocumentRefPtr CreateDocumentRef() = 0;
    // Stores a copy of i_SourceFilename under a new GUID and makes the document of its
    // i_PageCount pages, saved as the .docref of i_DestinationFilename. nullptr on failure.
    virtual IDocumentRefPtr AddAFile(const QString &i_SourceFilename, int i_PageCount,
                                     int i_Threshold, const QString &i_DestinationFilename) = 0;
    virtual void DeletePageRef(const IDocumentRefPtr &i_DocumentRef, int i_Index) = 0;
    // Deletes the document's .docref, then releases its pages. A .docref that cannot be deleted
    // keeps its pages counted (the failure says why); a document without one is no failure.
    virtual TOutcome DeleteDocumentRef(const QString &i_DocumentFilename) = 0;
    // Releases every page of the document; no document file is touched (the index is written).
    virtual void DeleteDocumentRef(const IDocumentRefPtr &i_DocumentRef) = 0;
    // Writes the index.
    virtual TOutcome Save() = 0;
};
