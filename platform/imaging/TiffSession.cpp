#include "platform/imaging/TiffSession.h"

#include <QFile>
#include <cstdarg>
#include <cstdio>
#include <tiffio.h>

namespace imaging {

std::unique_ptr<TiffSession> TiffSession::open(const QString &i_Path, const char *i_Mode,
                                               QString *o_Error)
{
    std::unique_ptr<TiffSession> session(new TiffSession());
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffSession::onError, session.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffSession::onWarning, session.get());
    session->m_Tiff = TIFFOpenExt(QFile::encodeName(i_Path).constData(), i_Mode, options);
    TIFFOpenOptionsFree(options);
    if (!session->m_Tiff) {
        if (o_Error) {
            *o_Error = session->m_Errors.isEmpty()
                           ? QStringLiteral("cannot open TIFF file %1").arg(i_Path)
                           : session->m_Errors;
        }
        return nullptr;
    }
    return session;
}

TiffSession::~TiffSession()
{
    close();
}

bool TiffSession::close()
{
    if (m_Tiff) {
        TIFFClose(m_Tiff);
        m_Tiff = nullptr;
    }
    return m_Errors.isEmpty();
}

int TiffSession::onError(tiff *, void *i_Self, const char *i_Module, const char *i_Format,
                         va_list i_Args)
{
    auto *self = static_cast<TiffSession *>(i_Self);
    char text[512];
    std::vsnprintf(text, sizeof text, i_Format, i_Args);
    if (!self->m_Errors.isEmpty()) {
        self->m_Errors += QStringLiteral("; ");
    }
    self->m_Errors += QString::fromUtf8(i_Module ? i_Module : "libtiff") + QStringLiteral(": ") +
                      QString::fromUtf8(text);
    return 1;
}

int TiffSession::onWarning(tiff *, void *, const char *, const char *, va_list)
{
    return 1; // unknown tags and the like: nothing the user can act on
}

} // namespace imaging
