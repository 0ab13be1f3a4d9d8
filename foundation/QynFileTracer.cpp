#include "foundation/QynFileTracer.h"
TQynFileTracer *gFileTracer = nullptr;
TQynFileTracer::TQynFileTracer(QString i_Filename)
    : FFilename(std::move(i_Filename))
{}
void TQynFileTracer::Add(const QString &, bool, std::source_location) {}
void TQynFileTracer::Add(const QString &, const std::exception &, std::source_location) {}
void TQynFileTracer::Cleanup() {}
QString TQynFileTracer::CallerName(const std::source_location &)
{
    return {};
}
QString TQynFileTracer::ExceptionClassName(const std::exception &)
{
    return {};
}
void QynTrace(const QString &, bool, std::source_location) {}
void QynTraceExc(const QString &, const std::exception &, std::source_location) {}
