/*
 * Sends an error message to the first reporter available: the one passed in, else the process-wide
 * default, else the dialog facade.
 */
#include "workspace/WorkspaceReporter.h"

#include "foundation/QynDialog.h"

namespace {
// A function-local static is built on first use, so SetDefault and ReportError can run before any
// other setup.
IWorkspaceReporterPtr &DefaultReporter()
{
    static IWorkspaceReporterPtr reporter;
    return reporter;
}
} // namespace

namespace WorkspaceReporter {

void SetDefault(IWorkspaceReporterPtr i_Reporter)
{
    DefaultReporter() = std::move(i_Reporter);
}

IWorkspaceReporterPtr Default()
{
    return DefaultReporter();
}

void ReportError(const IWorkspaceReporterPtr &i_Reporter, const QString &i_StrMessage)
{
    // The default is copied into a local shared pointer, which holds that reporter for the whole
    // call.
    if (i_Reporter)
        i_Reporter->Error(i_StrMessage);
    else if (const IWorkspaceReporterPtr reporter = DefaultReporter())
        reporter->Error(i_StrMessage);
    else
        TqynDialog::Error(i_StrMessage); // traces "DIALOG ..." and shows the installed box
}

} // namespace WorkspaceReporter
