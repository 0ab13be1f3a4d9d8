#pragma once

// A new black-and-white threshold for pages of a tray document: each page is rendered again
// from its stored source (a PDF source in one Ghostscript run for all its pages, a TIFF source
// read directly), turned by its page reference's rotation, thresholded, and written over the
// page in the rendering with the black-and-white preset; the other pages are copied as stored.
// The page references record the new threshold; reference counts do not change. Pages without
// a source (scanned pages) cannot be rendered again and are left as they are; a source that is
// there but does not render fails the whole run, so that no page is silently left behind.

#include "foundation/FailureReason.h"
#include "foundation/QynCallbacks.h"
#include "workspace/DSM.h"

#include <QList>
#include <QString>

// What a threshold run did: the pages replaced, or why nothing was written.
struct [[nodiscard]] TThresholdOutcome
{
    QList<int> Replaced; // ascending; empty when nothing was written
    TFailure Failure;    // why nothing was written (for the user's box); meaningless on success
    bool bCancelled = false;

    bool IsDone() const { return !Replaced.isEmpty(); }
};

class TDocumentThreshold
{
public:
    // Progress: a TMessageProcessing (page n of the pages to render) before each page, and
    // nullptr while Ghostscript runs; the cancellation test stops the work with nothing written.
    TDocumentThreshold(IDSMPtr i_DSM, TFuncParameterizedProcessMessage i_FuncProcessMessage,
                       TFuncAppClosing i_FuncAppClosing);

    // The pages of the document whose reference names a source held by the repository.
    QList<int> PagesWithSource(const QString &i_StrFile) const;

    // Renders i_Pages of the rendering i_StrFile again at i_Threshold (0..255) and writes the
    // document at once. A page whose source cannot be rendered or written fails the whole run:
    // the document is unchanged unless every page asked for (that has a source) was replaced;
    // Failure says why, or bCancelled tells a cancelled run.
    TThresholdOutcome Apply(const QString &i_StrFile, const QList<int> &i_Pages, int i_Threshold);

private:
    struct TPageToRender;
    struct TPlan;
    class TRendered;

    // The pages of i_Pages to render, by source; false with the reason when there are none.
    bool Plan(const QString &i_StrFile, const QList<int> &i_Pages, TPlan &o_Plan,
              TFailure *o_Failure) const;
    // Renders the planned pages at i_Threshold into o_Rendered; false when cancelled or when a
    // rendered page could not be written (o_Failure).
    bool Render(const TPlan &i_Plan, int i_Threshold, TRendered &io_Rendered,
                TThresholdOutcome &o_Outcome) const;
    bool RenderPdf(const QString &i_Source, const QList<TPageToRender> &i_Pages, int i_Threshold,
                   TRendered &io_Rendered, TThresholdOutcome &o_Outcome) const;
    bool RenderTiff(const QString &i_Source, const QList<TPageToRender> &i_Pages, int i_Threshold,
                    TRendered &io_Rendered, TThresholdOutcome &o_Outcome) const;
    // The new rendering (rendered pages where there are some, the others as stored) and the
    // references with their new thresholds, over the old ones; false with the reason.
    static bool Write(const QString &i_StrFile, const TPlan &i_Plan, const TRendered &i_Rendered,
                      int i_Threshold, const QString &i_StrWorkFolder, TFailure *o_Failure);
    void Progress(int i_iPageNumber, int i_iToRender) const;
    bool IsClosing() const { return m_FuncAppClosing && m_FuncAppClosing(); }

    IDSMPtr m_DSM;
    TFuncParameterizedProcessMessage m_FuncProcessMessage;
    TFuncAppClosing m_FuncAppClosing;
};
