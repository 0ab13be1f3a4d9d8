/*
 * Shared base of the converters. It stores the progress, cancellation and error callbacks, treats
 * an empty one as absent, and turns a whole-file job into one DoJob call over every page.
 */
#include "scanning/QynVoodooXConverter.h"

#include "foundation/QynFileTracer.h"

#include <QUuid>

TQynVoodooXConverter::TQynVoodooXConverter(TFuncParameterizedProcessMessage i_FuncProcessMessage,
                                           TFuncAppClosing i_FuncAppClosing)
    : FFuncProcessMessage(std::move(i_FuncProcessMessage))
    , FFuncAppClosing(std::move(i_FuncAppClosing))
{}

bool TQynVoodooXConverter::DoCompleteJob(const QString &i_SourceFilename,
                                         const QString &i_DestinationFilename, int i_Resolution_dpi,
                                         bool i_Monochrome, int i_BWThreshold)
{
    // Page index -1 asks DoJob for every page; the job succeeds when at least one page was
    // written.
    return DoJob(i_SourceFilename, i_DestinationFilename, -1, i_Resolution_dpi, i_Monochrome,
                 i_BWThreshold) > 0;
}

QString TQynVoodooXConverter::GetTemporaryFilename(const QString &i_Folder,
                                                   const QString &i_Extension)
{
    QString folder = i_Folder;
    // The separator is added only when missing, so "/tmp" and "/tmp/" give the same folder, and an
    // empty folder becomes "/".
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + QUuid::createUuid().toString(QUuid::Id128).toUpper() + i_Extension;
}

bool TQynVoodooXConverter::IsAppClosing() const
{
    // Without a cancellation callback, the application is never seen as closing.
    return FFuncAppClosing && FFuncAppClosing();
}

void TQynVoodooXConverter::ProcessMessage(const TQynProcessMessage *i_Message) const
{
    if (FFuncProcessMessage) {
        FFuncProcessMessage(i_Message);
    }
}

void TQynVoodooXConverter::ReportError(const QString &i_Text) const
{
    QynTrace(i_Text);
    if (FFuncOnError) {
        FFuncOnError(i_Text);
    }
}

int TQynVoodooXConverter::TargetResolution(int i_Resolution_dpi) const
{
    // For example, 0 or -5 gives GetResolutionByDefault_dpi(), which is 300 unless a subclass
    // overrides it.
    return i_Resolution_dpi > 0 ? i_Resolution_dpi : GetResolutionByDefault_dpi();
}
