#pragma once

// The pages of the open document, bound to its file. A page is either one of the file's own
// pages, kept as a reference to its position in the file (nothing decoded, copied as stored
// when saved), or an edited image (rotated, replaced, added). The page references (.docref)
// of the document travel with the pages, so that an edit turns image and reference together.
//
// What callers may rely on:
// - Memory holds only the edited images: an unchanged page costs a few bytes.
// - Save() writes only to the bound file, only when it is a TIFF file (".tif", ".tiff"), into
//   a temporary file renamed over it at the end: a failed save leaves the file and the pending
//   edits as they were. After a good save every page is again a reference to the new file.
// - Rotate() turns by multiples of 90 degrees, positive counter-clockwise, and turns the page
//   reference by the same angle when there is one.

#include "foundation/Outcome.h"
#include "platform/imaging/TiffWriter.h"
#include "workspace/DSM.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

class TDocumentPages
{
public:
    // Binds to i_File with i_PageCount unchanged pages and the document's references (may be
    // nullptr: a document without references).
    void Bind(const QString &i_File, int i_PageCount, IDocumentRefPtr i_DocRef);
    void Clear();
    bool IsBound() const { return !m_File.isEmpty(); }
    const QString &File() const { return m_File; }
    const IDocumentRefPtr &DocRef() const { return m_DocRef; }
    // The page reference at i_Index, nullptr without references or outside the list.
    IPageRefPtr PageRef(int i_Index) const;

    int Count() const { return static_cast<int>(m_Pages.size()); }
    bool IsEdited(int i_Index) const;
    // The file page an unchanged page stands for; -1 for an edited page or a bad index.
    int SourcePage(int i_Index) const;
    bool IsModified() const { return m_bModified; }

    // The full page: the edited image or the file's page decoded (a picture's one page for a
    // JPEG or PNG file); null on failure, with the cause in o_Error and, when the page is
    // refused for what it would cost, the reason for the user (French) in o_Reason.
    QImage Image(int i_Index, QString *o_Error = nullptr, QString *o_Reason = nullptr) const;

    bool Rotate(int i_Index, int i_Angle_deg, QString *o_Error);
    // Replaces, inserts (-1 appends) or removes one page (references follow).
    bool SetImage(int i_Index, const QImage &i_Image);
    void Insert(int i_Index, const QImage &i_Image, const IPageRefPtr &i_Ref = nullptr);
    bool Remove(int i_Index);
    // False, and nothing moved, when the page or its reference cannot move.
    [[nodiscard]] bool Move(int i_From, int i_To);

    // Writes the pages into i_File (see the header comment); edited pages take i_Params when
    // given, else parameters that keep their kind (1-bit G4, grey and colour LZW).
    TOutcome Save(const QString &i_File, const std::optional<imaging::TiffPageParams> &i_Params);

    static bool IsTiffFileName(const QString &i_File);
    // The writer's parameters for an edited image without preset.
    static imaging::TiffPageParams ParamsFor(const QImage &i_Image);

private:
    struct Page
    {
        int Source = -1; // file page of an unchanged page
        QImage Edited;   // the page's image once edited
    };
    QString m_File;
    IDocumentRefPtr m_DocRef;
    QList<Page> m_Pages;
    bool m_bModified = false;
};
