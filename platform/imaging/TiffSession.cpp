/*
 * Opens a TIFF file through libtiff in a session that gathers libtiff's error messages and closes
 * the handle when destroyed. openAt serves the file's bytes through client callbacks that swap the
 * header's first-directory offset for a chosen one, so libtiff begins at that directory. open uses
 * libtiff's own file access instead. Both go through attach, which binds the error and warning
 * handlers to the session before the open call. Errors build up in m_Errors, and close reports
 * whether any arrived.
 */
#include "platform/imaging/TiffSession.h"

#include <QFile>
#include <cstdarg>
#include <cstdio>
#include <tiffio.h>

namespace imaging {

// The file as libtiff reads it through openAt: its own bytes, except the header's first
// directory offset.
struct TiffSession::Client
{
    QFile file;
    // Holds only the magic bytes and the patched offset, so exactly those leading bytes are
    // overlaid.
    QByteArray header; // the patched header, served in place of the file's first bytes

    // Reads the real bytes, then overwrites whatever part falls inside the header. For example,
    // reading 2 bytes at position 4 of a classic file returns header[4] and header[5].
    static tmsize_t read(thandle_t i_Self, void *o_Buffer, tmsize_t i_Size)
    {
        auto *self = static_cast<Client *>(i_Self);
        const qint64 at = self->file.pos();
        const qint64 got = self->file.read(static_cast<char *>(o_Buffer), i_Size);
        for (qint64 i = at; got > 0 && i < self->header.size() && i < at + got; ++i) {
            static_cast<char *>(o_Buffer)[i - at] = self->header[i];
        }
        return static_cast<tmsize_t>(got);
    }
    // The session is read-only, so every write fails.
    static tmsize_t write(thandle_t, void *, tmsize_t) { return -1; }
    static toff_t seek(thandle_t i_Self, toff_t i_Offset, int i_Whence)
    {
        auto *self = static_cast<Client *>(i_Self);
        qint64 target = static_cast<qint64>(i_Offset);
        if (i_Whence == SEEK_CUR) {
            target += self->file.pos();
        } else if (i_Whence == SEEK_END) {
            target += self->file.size();
        }
        // A negative target or a failed seek returns the all-ones offset.
        return target >= 0 && self->file.seek(target) ? static_cast<toff_t>(target)
                                                      : static_cast<toff_t>(-1);
    }
    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t i_Self)
    {
        return static_cast<toff_t>(static_cast<Client *>(i_Self)->file.size());
    }
    // Reporting no mapping makes libtiff read through read, where the header patch applies.
    static int map(thandle_t, void **, toff_t *) { return 0; }
    static void unmap(thandle_t, void *, toff_t) {}
};

TiffSession::TiffSession() = default;

std::unique_ptr<TiffSession> TiffSession::openAt(const QString &i_Path, quint64 i_Directory,
                                                 QString *o_Error, const char *i_Mode)
{
    std::unique_ptr<TiffSession> session(new TiffSession());
    session->m_Client = std::make_unique<Client>();
    Client &client = *session->m_Client;
    client.file.setFileName(i_Path);
    // Unbuffered: libtiff reads a directory here and a strip there, not the bytes around them.
    if (!client.file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (o_Error) {
            *o_Error = QStringLiteral("cannot open TIFF file %1").arg(i_Path);
        }
        return nullptr;
    }
    // Classic header: byte order, 42, 4-byte offset; BigTIFF: byte order, 43, 8, 0, 8 bytes.
    client.header = client.file.read(16);
    const bool little = client.header.startsWith("II");
    // The 42 or 43 sits in the low byte of a 16-bit value: byte 2 when the order is "II", byte 3
    // otherwise.
    const bool big = client.header.size() >= 4 && quint8(client.header[little ? 2 : 3]) == 43;
    const int width = big ? 8 : 4;
    const int at = big ? 8 : 4;
    // The open fails if the header is too short for its offset, or if a classic file is asked for
    // a directory beyond a 32-bit offset.
    if (client.header.size() < at + width || (!big && i_Directory > 0xffffffffu)) {
        if (o_Error) {
            *o_Error = QStringLiteral("%1 is no TIFF file").arg(i_Path);
        }
        return nullptr;
    }
    // The offset is written in the file's byte order. For example, a little-endian classic file at
    // 0x1234 gets 34 12 00 00 at bytes 4 to 7.
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (little ? i : width - 1 - i);
        client.header[at + i] = static_cast<char>((i_Directory >> shift) & 0xff);
    }
    client.header.truncate(at + width);
    // The header read moved the position, so it is reset; libtiff's reads then start at byte 0.
    client.file.seek(0);
    // The lambda holds client by reference. client is owned by the session, so it outlives the
    // open call.
    const bool opened = session->attach(
        i_Path,
        [&](TIFFOpenOptions *i_Options) {
            return TIFFClientOpenExt(QFile::encodeName(i_Path).constData(), i_Mode, &client,
                                     &Client::read, &Client::write, &Client::seek, &Client::close,
                                     &Client::size, &Client::map, &Client::unmap, i_Options);
        },
        o_Error);
    return opened ? std::move(session) : nullptr;
}

template<typename Open>
bool TiffSession::attach(const QString &i_Path, Open i_Open, QString *o_Error)
{
    // The options are needed only during the open and are freed whether or not it succeeds.
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    // The handlers get this as their context, which stays valid because every session is
    // heap-allocated.
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffSession::onError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffSession::onWarning, this);
    m_Tiff = i_Open(options);
    TIFFOpenOptionsFree(options);
    // The message is the reported libtiff errors when there are any, otherwise a generic one.
    if (!m_Tiff && o_Error) {
        *o_Error =
            m_Errors.isEmpty() ? QStringLiteral("cannot open TIFF file %1").arg(i_Path) : m_Errors;
    }
    return m_Tiff != nullptr;
}

std::unique_ptr<TiffSession> TiffSession::open(const QString &i_Path, const char *i_Mode,
                                               QString *o_Error)
{
    std::unique_ptr<TiffSession> session(new TiffSession());
    const bool opened = session->attach(
        i_Path,
        [&](TIFFOpenOptions *i_Options) {
            return TIFFOpenExt(QFile::encodeName(i_Path).constData(), i_Mode, i_Options);
        },
        o_Error);
    return opened ? std::move(session) : nullptr;
}

TiffSession::~TiffSession()
{
    close();
}

// Returns false if any error was reported during the session's life, not just during the close.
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
    // Longer messages are cut to fit the 512-byte buffer.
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
