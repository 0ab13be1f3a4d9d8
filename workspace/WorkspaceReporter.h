#pragma once

// How this library shows a failure to the user. Objects take a reporter at construction; without
// one they use the process-wide default, and without that the message dialog facade
// (TqynDialog::Error, which traces the box and shows it through the installed dialogs). Tests
// pass the recording reporter.

#include <QString>
#include <QStringList>
#include <memory>

class IWorkspaceReporter
{
public:
    virtual ~IWorkspaceReporter() = default;
    // A modal error box with that text.
    virtual void Error(const QString &i_StrMessage) = 0;
};

using IWorkspaceReporterPtr = std::shared_ptr<IWorkspaceReporter>;

// Keeps every message, for tests.
class TRecordingWorkspaceReporter : public IWorkspaceReporter
{
public:
    void Error(const QString &i_StrMessage) override { m_Errors.append(i_StrMessage); }
    const QStringList &Errors() const { return m_Errors; }
    void ClearMessages() { m_Errors.clear(); }

private:
    QStringList m_Errors;
};

namespace WorkspaceReporter {
// The process-wide reporter used by objects given none (UI thread only).
void SetDefault(IWorkspaceReporterPtr i_Reporter);
IWorkspaceReporterPtr Default();
// Traces the message and shows it through i_Reporter, or the default one when nullptr.
void ReportError(const IWorkspaceReporterPtr &i_Reporter, const QString &i_StrMessage);
} // namespace WorkspaceReporter
